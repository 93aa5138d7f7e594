/*
 * Date-field parsing and the two window models over the fiscal protocol log.
 * FiscalProtocolViewerModel keeps the typed date range, turns each row FiscalProtocolLog::Select
 * returns into six text cells, and mirrors the print queue's set-aside list, refreshing it after
 * every retry or drop. FiscalProtocolPurgeModel parses one date, purges the log up to it, keeps a
 * status text and reports both purge and pack to the operator log.
 */
#include "printing/FiscalProtocolViewer.h"

#include <fmt/format.h>

#include <charconv>

#include "common/DateText.h"

namespace miradel {

namespace {

// The digit loop rejects a leading minus, which from_chars would accept for an int; the error and
// end checks reject a value too large for int.
bool Digits(std::string_view text, int& value) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 2100 is not; month must already be 1..12,
    // which ParseFieldDate checks before calling.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

LocalDateTime AsDateTime(const FiscalDate& date) {
    LocalDateTime t;
    t.year = date.year;
    t.month = date.month;
    t.day = date.day;
    return t;
}

}  // namespace

std::optional<FiscalDate> ParseFieldDate(std::string_view text) {
    // Only spaces are trimmed; an empty or all-space text has no date.
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, last - first + 1);
    const auto dot1 = text.find('.');
    const auto dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view yearText = text.substr(dot2 + 1);
    if (!yearText.empty() && yearText.back() == '.') {
        yearText.remove_suffix(1);
    }
    FiscalDate date;
    if (!Digits(text.substr(0, dot1), date.day) ||
        !Digits(text.substr(dot1 + 1, dot2 - dot1 - 1), date.month) ||
        !Digits(yearText, date.year)) {
        return std::nullopt;
    }
    // One- or two-digit years are 2000 plus the value, so "5" and "05" both give 2005; four digits
    // stand as they are, and three are refused.
    if (yearText.size() <= 2) {
        date.year += 2000;
    } else if (yearText.size() != 4) {
        return std::nullopt;
    }
    // Calendar check: "29.02.24" is 29 February 2024, while "29.02.23" fails because February 2023
    // has 28 days.
    if (date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month)) {
        return std::nullopt;
    }
    return date;
}

std::string FieldDateText(const FiscalDate& date) {
    // Two-digit year: 5 March 2024 gives "05.03.24", which ParseFieldDate reads back as the same
    // date.
    return fmt::format("{:02}.{:02}.{:02}", date.day, date.month, date.year % 100);
}

FiscalProtocolViewerModel::FiscalProtocolViewerModel(FiscalProtocolLog& log, const Clock& clock,
                                                     PrintQueue* queue)
    : log_(log), clock_(clock), queue_(queue) {}

void FiscalProtocolViewerModel::Open() {
    fromText_ = toText_ = FieldDateText(FiscalDateOf(clock_.Now()));
    Search();
    RefreshSetAside();
}

void FiscalProtocolViewerModel::RefreshSetAside() {
    setAside_.clear();
    if (queue_ == nullptr) {
        return;
    }
    for (const SetAsideEntry& entry : queue_->SetAsideList()) {
        SetAsideRow row;
        row.id = entry.id;
        row.cells = {std::to_string(entry.id), std::to_string(entry.receiptNumber),
                     miradel::DateText(entry.note.when), TimeText(entry.note.when),
                     entry.note.error};
        row.lines = entry.note.lines;
        setAside_.push_back(std::move(row));
    }
}

bool FiscalProtocolViewerModel::RetrySetAside(int64_t id) {
    // The list is refreshed even when the queue refused, so the window stops showing an id that is
    // already gone.
    const bool done = queue_ != nullptr && queue_->Retry(id);
    RefreshSetAside();
    return done;
}

bool FiscalProtocolViewerModel::DropSetAside(int64_t id) {
    const bool done = queue_ != nullptr && queue_->Drop(id);
    RefreshSetAside();
    return done;
}

std::string FiscalProtocolViewerModel::FilterText() const {
    // Built from the two texts as they stand in the fields, not from parsed dates.
    return fmt::format("_DATE >= {} AND _DATE <= {}", fromText_, toText_);
}

bool FiscalProtocolViewerModel::Search() {
    const auto from = ParseFieldDate(fromText_);
    const auto to = ParseFieldDate(toText_);
    // Either field failing leaves rows_ untouched, so the grid keeps the previous result.
    if (!from || !to) {
        return false;
    }
    rows_.clear();
    for (const FiscalProtocolRow& row : log_.Select(*from, *to)) {
        Row shown;
        shown.cells = {
            row.ticket ? std::to_string(*row.ticket) : std::string(),
            row.desr,
            miradel::DateText(row.when),
            TimeText(row.when),
            std::to_string(row.flag),
            row.exflag ? std::to_string(*row.exflag) : std::string(),
        };
        shown.red = row.flag != 0;
        rows_.push_back(std::move(shown));
    }
    return true;
}

FiscalProtocolPurgeModel::FiscalProtocolPurgeModel(FiscalProtocolLog& log, const Clock& clock,
                                                   OperatorLogSink& operatorLog)
    : table_(log), clock_(clock), operatorLog_(operatorLog) {}

void FiscalProtocolPurgeModel::Open() {
    dateText_ = FieldDateText(FiscalDateOf(clock_.Now()));
    status_ = kPurgeReady;
}

bool FiscalProtocolPurgeModel::Purge() {
    const auto limit = ParseFieldDate(dateText_);
    if (!limit) {
        return false;
    }
    status_ = kPurgeWait;
    // The typed text is replaced by the parsed date rendered in the common DateText form, and that
    // form is what the operator log entry carries.
    dateText_ = miradel::DateText(AsDateTime(*limit));
    table_.Purge(*limit);
    status_ = kPurgeDone;
    operatorLog_.LogEvent(OperatorLogEvent::kFiscalProtocolPurged, {dateText_});
    return true;
}

bool FiscalProtocolPurgeModel::Pack() {
    const bool packed = table_.Pack();
    status_ = packed ? kPackDone : kPackFailed;
    // The event carries whatever the date field holds at the time, whether packing worked or not.
    operatorLog_.LogEvent(OperatorLogEvent::kFiscalProtocolPacked, {dateText_});
    return packed;
}

}  // namespace miradel
