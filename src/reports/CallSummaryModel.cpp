/*
 * Holds the call summary's criteria, rows and totals, and turns them into grid cells, a printed
 * listing and export files. Open seeds the criteria from today's date and the shift's receipt
 * counters, then runs Search. Search reloads rows_ through services_.readCalls, narrows them by
 * the dialled prefix and refills totals_. CountText, Listing, Print and Export all read those
 * members, so they show the result of the last search. OpenReceipt hands a row's ticket to the
 * receipt lookup and searches again, and Close resets all three members.
 */
#include "reports/CallSummaryModel.h"

#include "common/Money.h"
#include "common/SafeFormat.h"
#include "printing/raw/LineComposer.h"
#include "reports/SpreadsheetExport.h"
#include "state/AppConfigFields.h"
#include "store/StoreError.h"

namespace miradel {

namespace {

constexpr std::size_t kOrganisationText = 15;  // ticket.cfg line 16
constexpr std::size_t kListingWidth = 80;

}  // namespace

const char* SummaryColumnTitle(SummaryColumn column) {
    switch (column) {
        case SummaryColumn::kBooth:
            return "Кабина";
        case SummaryColumn::kOperator:
            return "Оператор";
        case SummaryColumn::kDialled:
            return "Набранный номер";
        case SummaryColumn::kTicket:
            return "Квитанция";
        case SummaryColumn::kDuration:
            return "Продолж.";
        case SummaryColumn::kTariff:
            return "Тариф";
        case SummaryColumn::kCharge:
            return "Стоимость";
        case SummaryColumn::kRest:
            return "Остаток";
        case SummaryColumn::kDate:
            return "Дата";
        case SummaryColumn::kTime:
            return "Время";
    }
    // Reached only for a value outside the enum, since every SummaryColumn has a case above.
    return "";
}

// Numbers are formatted with std::to_string, texts are returned as stored, and dates and times go
// through CallDateText and CallTimeText so invalid ones show blank.
std::string SummaryCell(const CallRecord& row, SummaryColumn column) {
    switch (column) {
        case SummaryColumn::kBooth:
            return std::to_string(row.booth);
        case SummaryColumn::kOperator:
            return std::to_string(row.operatorNumber);
        case SummaryColumn::kDialled:
            return row.dialled;
        case SummaryColumn::kTicket:
            return std::to_string(row.ticket);
        case SummaryColumn::kDuration:
            return row.duration;
        case SummaryColumn::kTariff:
            return row.tariff;
        case SummaryColumn::kCharge:
            return row.charge;
        case SummaryColumn::kRest:
            return row.rest;
        case SummaryColumn::kDate:
            return CallDateText(row.date);
        case SummaryColumn::kTime:
            return CallTimeText(row.time);
    }
    return "";
}

std::vector<std::string> CallSummaryListing(const SummaryTexts& texts,
                                            const std::string& organisation,
                                            const std::vector<CallRecord>& rows,
                                            const std::optional<std::string>& operatorNumber) {
    std::vector<std::string> lines;
    // The operator line comes first, ahead of the organisation line, and only when Listing passes
    // an operator number.
    if (operatorNumber) {
        lines.push_back(FormatTemplate(texts.Line(3), {*operatorNumber}));
    }
    lines.push_back(organisation);
    lines.push_back(texts.Line(1));
    lines.push_back(texts.Line(2));
    // Each row starts from 80 blanks, and ComposeLine places each value at the column given with
    // it.
    const std::string blank(kListingWidth, ' ');
    std::size_t number = 0;
    for (const CallRecord& row : rows) {
        // The running number starts at 1 for the first row.
        lines.push_back(ComposeLine(blank, {{0, std::to_string(++number)},
                                            {6, std::to_string(row.booth)},
                                            {11, std::to_string(row.operatorNumber)},
                                            {17, std::to_string(row.ticket)},
                                            {23, row.dialled},
                                            {39, row.duration},
                                            {47, row.tariff},
                                            {54, row.charge},
                                            {62, CallDateText(row.date)},
                                            {72, CallTimeText(row.time)}}));
    }
    lines.push_back(texts.Line(2));
    // Three kFeedLine entries follow the closing rule line.
    for (int i = 0; i < 3; ++i) {
        lines.emplace_back(kFeedLine);
    }
    return lines;
}

std::string CallExportLine(const CallRecord& row) {
    std::string line;
    for (const std::string& value :
         {std::to_string(row.booth), std::to_string(row.operatorNumber), std::to_string(row.ticket),
          row.dialled, row.duration, row.tariff, row.charge, CallDateText(row.date),
          CallTimeText(row.time)}) {
        // Every value, the last one included, is followed by a TAB, so a row of nine values
        // carries nine TABs.
        line += value;
        line += '\t';
    }
    return line;
}

CallSummaryModel::CallSummaryModel(ReportServices services) : services_(std::move(services)) {}

void CallSummaryModel::Open() {
    // The same Short date goes into both ends of the period, so the first search covers today
    // only.
    const std::string today = DisplayText(DateOf(services_.clock.Now()), DateStyle::Short);
    criteria_ = CallCriteria{};
    criteria_.beginDate = today;
    criteria_.endDate = today;
    // Example: a shift start receipt of 40 and a next booth receipt of 57 give a range of "40" to
    // "56".
    criteria_.receiptFrom = std::to_string(services_.config.Get(appcfg::kShiftStartReceipt));
    criteria_.receiptTo = std::to_string(services_.config.Get(appcfg::kNextBoothReceipt) - 1);
    Search();
}

std::optional<PromptRequest> CallSummaryModel::Search() {
    // Rows and totals are emptied first, so a search that fails leaves the window with no rows and
    // zero totals.
    rows_.clear();
    totals_ = {};
    // The precedence is applied before BuildCallQuery reads the criteria, so the query sees the
    // adjusted boxes.
    criteria_.ApplyPrecedence();
    try {
        rows_ = services_.readCalls(BuildCallQuery(criteria_));
        // The dialled prefix is filtered in memory after the query and is not part of the SQL. An
        // empty prefix keeps every row.
        if (!criteria_.dialledPrefix.empty()) {
            std::erase_if(rows_, [this](const CallRecord& row) {
                return !row.dialled.starts_with(criteria_.dialledPrefix);
            });
        }
    } catch (const BadValueError& error) {
        // The message starts with the fixed text and adds the exception's own text after it.
        return PromptRequest{std::string("Неверное значение: ") + error.what(), kCallSummaryTitle,
                             PromptButtons::Ok, PromptIcon::Warning};
    } catch (const StoreError& error) {
        return PromptRequest{error.what(), kCallSummaryTitle, PromptButtons::Ok, PromptIcon::Error};
    }
    // Totals are made from the rows left after the prefix filter, so the count always matches the
    // grid.
    for (const CallRecord& row : rows_) {
        totals_.Add(row);
    }
    // The log entry is written only on success, because both catch branches return before this
    // point.
    services_.operatorLog.LogEvent(OperatorLogEvent::kCallSummary, CallSearchLogValues(criteria_));
    return std::nullopt;
}

std::string CallSummaryModel::CountText() const {
    return "Переговоров - " + std::to_string(totals_.count);
}

std::string CallSummaryModel::SumText() const {
    return "На сумму - " + TotalMoneyText(totals_.hundredths);
}

std::string CallSummaryModel::CollectionText() const {
    return "№ квит. инкассации - " +
           std::to_string(services_.config.Get(appcfg::kLastCollectedReceipt));
}

bool CallSummaryModel::OpenReceipt(std::size_t row) {
    // A row outside rows_ or a missing lookup leaves everything unchanged.
    if (row >= rows_.size() || !services_.receiptLookup) {
        return false;
    }
    services_.receiptLookup(rows_[row].ticket);
    // The search runs again so the rows show whatever the lookup changed.
    Search();
    return true;
}

std::vector<std::string> CallSummaryModel::Listing() const {
    std::optional<std::string> operatorNumber;
    // The operator number is passed only while that criterion is on; otherwise the listing has no
    // operator line.
    if (criteria_.byOperator) {
        operatorNumber = criteria_.operatorNumber;
    }
    return CallSummaryListing(services_.summaryTexts,
                              services_.receiptTexts.Text(kOrganisationText), rows_,
                              operatorNumber);
}

PrintRoute CallSummaryModel::Print() {
    // With preview on, the print is logged and the window is left to show the preview; nothing is
    // queued here.
    if (services_.config.Get(appcfg::kReportPreview)) {
        services_.operatorLog.LogEvent(OperatorLogEvent::kCallSummaryPrinted);
        return PrintRoute::kPreview;
    }
    // Without a printer nothing is logged.
    if (services_.printer == nullptr) {
        return PrintRoute::kNoPrinter;
    }
    RawJob job;
    job.lines = Listing();
    job.settings.encoding = services_.encoding;
    // The form feed setting follows the laser printer setting.
    job.settings.formFeed = services_.config.Get(appcfg::kLaserPrinter);
    services_.printer->Submit(std::move(job));
    services_.operatorLog.LogEvent(OperatorLogEvent::kCallSummaryPrinted);
    return PrintRoute::kQueued;
}

std::vector<std::string> CallSummaryModel::ExportLines() const {
    std::vector<std::string> lines;
    lines.reserve(rows_.size());
    for (const CallRecord& row : rows_) {
        lines.push_back(CallExportLine(row));
    }
    return lines;
}

ExportOutcome CallSummaryModel::Export(std::string_view typed, OperatorPrompt& ask) {
    // The same workbook writer serves the .xlsx export and OfferSpreadsheet after any successful
    // export.
    auto workbook = [this](const std::filesystem::path& file) {
        return WriteCallSummaryXlsx(file, rows_);
    };
    // The extension of the file name made from the typed text picks the format. Any extension
    // other than .pdf or .xlsx writes the text file.
    const std::filesystem::path extension = ExportFileName(typed).extension();
    ExportOutcome outcome;
    if (extension == ".pdf") {
        // If the PDF writer is absent, the warning is shown and a failed outcome is returned, with
        // nothing written or logged.
        if (services_.pdf == nullptr || !services_.pdf->write) {
            ask.Ask({kPdfUnavailable, kCallSummaryTitle, PromptButtons::Ok, PromptIcon::Warning});
            outcome.result = ExportResult::kFailed;
            outcome.detail = kPdfUnavailable;
            return outcome;
        }
        outcome = ExportTo(
            typed,
            [this](const std::filesystem::path& file) { return services_.pdf->write(rows_, file); },
            ask);
    } else if (extension == ".xlsx") {
        outcome = ExportTo(typed, workbook, ask);
    } else {
        outcome = ExportTextFile(
            typed, encoding, [this] { return ExportLines(); }, ask);
    }
    // Only a written file is logged and offered as a spreadsheet.
    if (outcome.result != ExportResult::kWritten) {
        return outcome;
    }
    services_.operatorLog.LogEvent(OperatorLogEvent::kCallSummarySaved);
    OfferSpreadsheet(outcome, workbook, services_.config, ask);
    return outcome;
}

void CallSummaryModel::Close() {
    criteria_ = CallCriteria{};
    rows_.clear();
    totals_ = {};
}

}  // namespace miradel
