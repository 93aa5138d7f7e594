/*
 * Turns the words of the report and export commands into a ReportCommand: first the kind, then the
 * FROM and TO moments, then the file when exporting, then options in any order. Any bad word
 * leaves no command and puts either the usage text or a message naming the bad date in
 * parse.error. Dates may be given as today, yesterday or a typed date, each optionally followed by
 * a time after a slash.
 */
#include "reports/ReportCommandLine.h"

#include <chrono>

#include "app/channel/CommandWords.h"

namespace miradel {

namespace {

constexpr const char* kReportUsage =
    "report summary|office FROM TO [--receipts A B] [--operator N] [--booth N] "
    "[--number PREFIX]";
constexpr const char* kExportUsage =
    "export summary|office FROM TO FILE [--receipts A B] [--operator N] [--booth N] "
    "[--number PREFIX] [--utf8]";

// Uses chrono calendar arithmetic, so month and year ends roll over; 1 March 2024 gives 29
// February 2024.
CalendarDate DayBefore(const CalendarDate& day) {
    using namespace std::chrono;
    const sys_days before = sys_days(year_month_day(year(day.year), month(unsigned(day.month)),
                                                    std::chrono::day(unsigned(day.day)))) -
                            days(1);
    const year_month_day ymd(before);
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

// A FROM or TO word: the date and, when given, the time.
bool ReadMoment(std::string_view word, const CalendarDate& today, std::string& date,
                std::string& time) {
    // A word such as "today/08:30" splits at the slash; without a slash the whole word is the date
    // and time is left untouched.
    const std::size_t slash = word.find('/');
    const std::string_view day = word.substr(0, slash);
    if (day == "today") {
        date = DisplayText(today, DateStyle::Short);
    } else if (day == "yesterday") {
        date = DisplayText(DayBefore(today), DateStyle::Short);
    } else if (ParseDate(day)) {
        date = std::string(day);
    } else {
        return false;
    }
    if (slash != std::string_view::npos) {
        const std::string_view at = word.substr(slash + 1);
        // Exactly one colon is required, so "08:30:00" is refused even if ParseTime would accept
        // it.
        if (!ParseTime(at) || at.find(':') == std::string_view::npos ||
            at.find(':') != at.rfind(':')) {
            return false;
        }
        time = std::string(at);
    }
    return true;
}

bool IsNumber(const std::string& word) {
    return WordAsInt64(word).has_value();
}

}  // namespace

ReportCommandParse ParseReportCommand(const std::vector<std::string>& args, bool exporting,
                                      const CalendarDate& today) {
    ReportCommandParse parse;
    const char* usage = exporting ? kExportUsage : kReportUsage;
    // Export needs the kind, FROM, TO and FILE; report needs the first three.
    const std::size_t fixed = exporting ? 4 : 3;
    if (args.size() < fixed) {
        parse.error = usage;
        return parse;
    }
    ReportCommand command;
    if (args[0] == "summary") {
        command.kind = ReportKind::kSummary;
    } else if (args[0] == "office") {
        command.kind = ReportKind::kOffice;
    } else {
        parse.error = usage;
        return parse;
    }
    CallCriteria& c = command.criteria;
    if (!ReadMoment(args[1], today, c.beginDate, c.beginTime)) {
        parse.error = "not a date or date/HH:MM: " + args[1];
        return parse;
    }
    if (!ReadMoment(args[2], today, c.endDate, c.endTime)) {
        parse.error = "not a date or date/HH:MM: " + args[2];
        return parse;
    }
    if (exporting) {
        command.file = args[3];
    }
    for (std::size_t i = fixed; i < args.size(); ++i) {
        const std::string& option = args[i];
        const std::size_t left = args.size() - i - 1;
        // An option whose values are missing or not numbers falls through to the usage error; a
        // repeated option overrides the earlier one.
        if (option == "--receipts" && left >= 2 && IsNumber(args[i + 1]) && IsNumber(args[i + 2])) {
            c.byReceipts = true;
            c.receiptFrom = args[i + 1];
            c.receiptTo = args[i + 2];
            i += 2;
        } else if (option == "--operator" && left >= 1 && IsNumber(args[i + 1])) {
            c.byOperator = true;
            c.operatorNumber = args[++i];
        } else if (option == "--booth" && left >= 1 && IsNumber(args[i + 1])) {
            c.byBooth = true;
            c.boothNumber = args[++i];
        } else if (option == "--number" && left >= 1) {
            c.dialledPrefix = args[++i];
        } else if (option == "--utf8" && exporting) {
            command.encoding = ExportEncoding::kUtf8;
        } else {
            parse.error = usage;
            return parse;
        }
    }
    parse.command = std::move(command);
    return parse;
}

}  // namespace miradel
