/*
 * Sums call rows per report direction and renders the sums as a printed listing, as lines for a
 * fiscal register and as export lines. TotalByDirection assigns each row to a direction with
 * DirectionOf and adds it both there and to the grand total. OfficeReportRows folds each direction
 * that carries over into the next row shown. The three renderers then take those rows and the
 * grand total, and AddCriteriaLines gives the listing and the register text the same booth and
 * operator lines.
 */
#include "reports/OfficeReport.h"

#include "common/SafeFormat.h"
#include "printing/raw/LineComposer.h"

namespace miradel {

namespace {

constexpr std::size_t kListingWidth = 80;

std::string ListingLine(const std::string& name, const CallTotals& totals) {
    // Each line starts from 80 blanks, with the name at column 0, the count at 19, the duration at
    // 36 and the money at 56.
    return ComposeLine(std::string(kListingWidth, ' '), {{0, name},
                                                         {19, std::to_string(totals.count)},
                                                         {36, TotalDurationText(totals.seconds)},
                                                         {56, TotalMoneyText(totals.hundredths)}});
}

void AddCriteriaLines(const ReportTexts& texts, const OfficeReportHeading& heading,
                      std::vector<std::string>& lines) {
    // The booth line comes before the operator line, and each appears only when its heading value
    // is set.
    if (heading.booth) {
        lines.push_back(FormatTemplate(texts.Line(2), {*heading.booth}));
    }
    if (heading.operatorNumber) {
        lines.push_back(FormatTemplate(texts.Line(5), {*heading.operatorNumber}));
    }
}

}  // namespace

DirectionTotals TotalByDirection(const std::vector<ReportDirection>& directions,
                                 const std::vector<CallRecord>& rows) {
    DirectionTotals totals;
    // There is one total per direction, so a direction with no calls still has a zero entry.
    totals.perDirection.resize(directions.size());
    for (const CallRecord& row : rows) {
        // A row whose dialled number matches no direction counts nowhere, so the grand total is
        // always the sum of perDirection.
        if (const std::optional<std::size_t> at = DirectionOf(directions, row.dialled)) {
            totals.perDirection[*at].Add(row);
            totals.grand.Add(row);
        }
    }
    return totals;
}

std::vector<OfficeReportRow> OfficeReportRows(const std::vector<ReportDirection>& directions,
                                              const DirectionTotals& totals) {
    std::vector<OfficeReportRow> rows;
    CallTotals running;
    // Example: for directions A (carries over), B and C, A's and B's sums form one row named B and
    // C stands alone. A carrying direction at the end is never emitted.
    for (std::size_t i = 0; i < directions.size(); ++i) {
        // The check lets perDirection be shorter than directions, and the missing entries add
        // nothing.
        if (i < totals.perDirection.size()) {
            running.Add(totals.perDirection[i]);
        }
        if (directions[i].CarriesOver()) {
            continue;
        }
        rows.push_back({directions[i].name, running});
        running = {};
    }
    return rows;
}

std::vector<std::string> OfficeReportListing(const ReportTexts& texts,
                                             const std::string& organisation,
                                             const OfficeReportHeading& heading,
                                             const std::vector<OfficeReportRow>& rows,
                                             const CallTotals& grand) {
    std::vector<std::string> lines;
    lines.push_back(FormatTemplate(texts.Line(1), {heading.beginDate, heading.endDate}));
    lines.push_back(organisation);
    AddCriteriaLines(texts, heading, lines);
    lines.push_back(texts.Line(3));
    lines.push_back(texts.Line(6));
    for (const OfficeReportRow& row : rows) {
        lines.push_back(ListingLine(row.name, row.totals));
    }
    lines.push_back(texts.Line(6));
    lines.push_back(ListingLine(texts.Line(4), grand));
    lines.emplace_back(kFeedLine);
    return lines;
}

std::vector<ReportFiscalLine> OfficeReportFiscalText(ReportRegister model, const ReportTexts& texts,
                                                     const OfficeReportHeading& heading,
                                                     const std::vector<OfficeReportRow>& rows,
                                                     const CallTotals& grand) {
    // Every plain text line carries kind 0. Only the opening and closing lines below use other
    // kinds, and only on models other than the one checked.
    constexpr int16_t kText = 0;
    std::vector<ReportFiscalLine> lines;
    auto text = [&lines](std::string line) { lines.push_back({kText, std::move(line)}); };
    // For the model checked here, the opening is a blank line and Line(7) as plain text. Other
    // models get Line(7) once as kind 9.
    if (model == ReportRegister::kMercury130F) {
        text("");
        text(texts.Line(7));
    } else {
        lines.push_back({9, texts.Line(7)});
    }
    text(texts.Line(9));
    text(heading.beginDate + " - " + heading.endDate);
    std::vector<std::string> criteria;
    AddCriteriaLines(texts, heading, criteria);
    for (std::string& line : criteria) {
        text(std::move(line));
    }
    text(texts.Line(8));
    auto figures = [&](const CallTotals& totals) {
        text(texts.Line(11) + std::to_string(totals.count));
        text(texts.Line(12) + TotalDurationText(totals.seconds));
        text(texts.Line(13) + TotalMoneyText(totals.hundredths));
    };
    for (const OfficeReportRow& row : rows) {
        text(row.name);
        figures(row.totals);
        text(texts.Line(8));
    }
    text(texts.Line(4));
    figures(grand);
    if (model == ReportRegister::kMercury130F) {
        text(texts.Line(7));
        // That model also ends with seven lines of one space each after the closing Line(7). Other
        // models close with Line(7) as kind 10.
        for (int i = 0; i < 7; ++i) {
            text(" ");
        }
    } else {
        lines.push_back({10, texts.Line(7)});
    }
    return lines;
}

std::vector<std::string> OfficeReportExportLines(const ReportTexts& texts,
                                                 const std::vector<OfficeReportRow>& rows,
                                                 const CallTotals& grand) {
    std::vector<std::string> lines;
    auto line = [&lines](const std::string& name, const CallTotals& totals) {
        // Each line is tab-separated name, count, duration and money, and the grand total comes
        // last under Line(4).
        lines.push_back(name + '\t' + std::to_string(totals.count) + '\t' +
                        TotalDurationText(totals.seconds) + '\t' +
                        TotalMoneyText(totals.hundredths));
    };
    for (const OfficeReportRow& row : rows) {
        line(row.name, row.totals);
    }
    line(texts.Line(4), grand);
    return lines;
}

}  // namespace miradel
