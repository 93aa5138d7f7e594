/*
 * Reads the report windows' three text files into one ReportFilesLoad and parses report.cfg into
 * directions. LoadReportFiles goes file by file and returns at the first failure, so a load with
 * an error still holds whatever was read before it. Template lines are checked with CheckTemplate,
 * and any mismatch becomes a warning prefixed with the file name and line number while the text
 * stays in use. The Line accessors are 1-based and fall back to an empty string, and DirectionOf
 * picks the first matching direction, so the order of report.cfg decides which prefix wins.
 */
#include "reports/ReportFiles.h"

#include <fmt/format.h>

#include "common/Cp1251.h"
#include "common/RegularFile.h"
#include "common/SafeFormat.h"
#include "state/FixedLineFile.h"

namespace miradel {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next blank-separated word of the line from `pos`, which moves past it.
std::string_view NextWord(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && IsBlank(line[pos])) {
        ++pos;
    }
    const std::size_t begin = pos;
    while (pos < line.size() && !IsBlank(line[pos])) {
        ++pos;
    }
    return line.substr(begin, pos - begin);
}

void CheckOneString(std::string_view file, std::size_t line, const std::string& text,
                    std::vector<std::string>& warnings) {
    const TemplateCheck check = CheckTemplate(text, {FormatArgKind::kString});
    if (!check.ok) {
        warnings.push_back(fmt::format("{}, строка {}: {}", file, line, check.message));
    }
}

}  // namespace

const std::string& SummaryTexts::Line(std::size_t n) const {
    static const std::string empty;
    // A static empty string answers any n outside 1..3, so the returned reference stays valid; n =
    // 0 and n = 4 both get it.
    return n >= 1 && n <= lines.size() ? lines[n - 1] : empty;
}

const std::string& ReportTexts::Line(std::size_t n) const {
    static const std::string empty;
    return n >= 1 && n <= lines.size() ? lines[n - 1] : empty;
}

bool ReportDirection::Matches(std::string_view dialled) const {
    return prefix == "*" || dialled.starts_with(prefix);
}

std::vector<ReportDirection> ParseReportDirections(std::string_view bytes) {
    std::vector<ReportDirection> directions;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        // start always moves past the newline, so a file ending in '\n' ends the loop without an
        // extra empty line.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::size_t pos = 0;
        const std::string_view prefix = NextWord(line, pos);
        const std::string_view name = NextWord(line, pos);
        // Words after the second are ignored: "8 Межгород" gives prefix "8" and name "Межгород",
        // while a line holding only "8" is dropped.
        if (prefix.empty() || name.empty()) {
            continue;
        }
        directions.push_back({Cp1251ToUtf8(prefix), Cp1251ToUtf8(name)});
    }
    return directions;
}

std::optional<std::size_t> DirectionOf(const std::vector<ReportDirection>& directions,
                                       std::string_view dialled) {
    // The first match wins, so a "*" line placed early in report.cfg takes every number that comes
    // after it.
    for (std::size_t i = 0; i < directions.size(); ++i) {
        if (directions[i].Matches(dialled)) {
            return i;
        }
    }
    return std::nullopt;
}

ReportFilesLoad LoadReportFiles(const std::filesystem::path& folder) {
    ReportFilesLoad load;
    // The loaded lines are moved into the fixed slots by index, one per slot of summary.lines.
    FixedLines rkabin = LoadFixedLinesUpTo(folder / kRkabinCfgName, load.summary.lines.size(),
                                           "Error open rkabin.cfg");
    if (rkabin.error) {
        load.error = std::move(rkabin.error);
        return load;
    }
    for (std::size_t i = 0; i < load.summary.lines.size(); ++i) {
        load.summary.lines[i] = std::move(rkabin.lines[i]);
    }
    load.warnings = std::move(rkabin.warnings);
    CheckOneString(kRkabinCfgName, 3, load.summary.Line(3), load.warnings);

    const FileRead report = ReadRegularFile(folder / kReportCfgName, kReportCfgBound);
    if (!report.Ok()) {
        load.error = LoadError{"Error load Report.cfg", report.message};
        return load;
    }
    load.directions = ParseReportDirections(
        std::string_view(reinterpret_cast<const char*>(report.bytes.data()), report.bytes.size()));

    FixedLines repstr = LoadFixedLinesUpTo(folder / kRepstrCfgName, load.report.lines.size(),
                                           "Error load Repstr.cfg");
    if (repstr.error) {
        load.error = std::move(repstr.error);
        return load;
    }
    for (std::size_t i = 0; i < load.report.lines.size(); ++i) {
        load.report.lines[i] = std::move(repstr.lines[i]);
    }
    load.warnings.insert(load.warnings.end(), repstr.warnings.begin(), repstr.warnings.end());
    for (const std::size_t line : {2u, 5u}) {
        CheckOneString(kRepstrCfgName, line, load.report.Line(line), load.warnings);
    }
    const TemplateCheck dates =
        CheckTemplate(load.report.Line(1), {FormatArgKind::kString, FormatArgKind::kString});
    if (!dates.ok) {
        load.warnings.push_back(fmt::format("{}, строка 1: {}", kRepstrCfgName, dates.message));
    }
    return load;
}

}  // namespace miradel
