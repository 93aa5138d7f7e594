/*
 * Backs the summary window. It keeps the date range and optional number as text, turns them into a
 * selection of round results from the store when Search runs, and builds the printer job from the
 * kept rows and the heading lines. Both dates start as today's date from the clock, and Print
 * sends the job to the plain printer queue when the office has one.
 */
#include "services/around/AroundReportModel.h"

#include "common/DateText.h"
#include "services/around/AroundSettingsModel.h"

namespace miradel {

AroundReportModel::AroundReportModel(TDMInfo& store, const Clock& clock,
                                     std::vector<std::string> heading, PrintJobQueue* printer,
                                     bool formFeed)
    : store_(store),
      clock_(clock),
      heading_(std::move(heading)),
      printer_(printer),
      formFeed_(formFeed) {
    const LocalDateTime now = clock.Now();
    fromText = DisplayText(DateOf(now), DateStyle::Short);
    toText = fromText;
}

// The two dates are parsed before the number, and the first unreadable field is reported. rows_
// changes only when every field is read, so a failed search keeps the previous view.
std::optional<PromptRequest> AroundReportModel::Search() {
    const auto bad = [](const std::string& text) {
        return PromptRequest{"'" + text + "' is not a valid date", "Ошибка", PromptButtons::Ok,
                             PromptIcon::Error};
    };
    const auto from = ParseDate(fromText);
    if (!from) {
        return bad(fromText);
    }
    const auto to = ParseDate(toText);
    if (!to) {
        return bad(toText);
    }
    std::optional<int32_t> number;
    if (byNumber) {
        number = WholeNumber(numberText);
        if (!number) {
            return NotAWholeNumber(numberText);
        }
    }
    rows_ = SelectRoundResults(store_, *from, *to, number);
    return std::nullopt;
}

// Turning the box on does not search. Only turning it off searches again, by the dates alone.
void AroundReportModel::SetByNumber(bool on) {
    byNumber = on;
    if (!on) {
        Search();
    }
}

std::vector<std::string> AroundReportModel::Cells(const RoundResultRow& row) {
    return {std::to_string(row.number), std::to_string(row.duration),
            DisplayText(row.time, DateStyle::Short), DisplayText(row.date, DateStyle::Short)};
}

std::vector<std::string> AroundReportModel::PrintLines() const {
    const std::string blanks(7, ' ');
    std::vector<std::string> lines;
    // The first heading line gets today's date appended. With no heading at all, the line is just
    // the date.
    lines.push_back((heading_.empty() ? std::string() : heading_[0]) +
                    DisplayText(DateOf(clock_.Now()), DateStyle::Short));
    for (std::size_t i = 1; i < heading_.size(); ++i) {
        lines.push_back(heading_[i]);
    }
    int running = 0;
    for (const RoundResultRow& row : rows_) {
        const auto cells = Cells(row);
        // Each row starts with a running count from 1. Each cell is followed by seven spaces,
        // including the last one.
        lines.push_back(std::to_string(++running) + blanks + cells[0] + blanks + cells[1] + blanks +
                        cells[2] + blanks + cells[3] + blanks);
    }
    lines.insert(lines.end(), 3, std::string());
    return lines;
}

bool AroundReportModel::Print() {
    // With no printer, nothing is queued and the caller gets false. The headless report turns that
    // into "no plain printer".
    if (printer_ == nullptr) {
        return false;
    }
    RawJob job;
    job.lines = PrintLines();
    job.settings.formFeed = formFeed_;
    printer_->Submit(std::move(job));
    return true;
}

void AroundReportModel::Close() {
    byNumber = false;
    numberText.clear();
}

}  // namespace miradel
