/*
 * Drives the office report window through one shared pair of results, totals_ and rows_, which the
 * grid, the listing, the fiscal document and the export all read. Open presets the criteria to
 * today and the current shift's receipts, then searches. Search reads the matching calls through
 * the services' reader, keeps those starting with the dialled prefix, totals them by direction and
 * rebuilds the rows, so it or Open must run before any output. Print sends the report to the
 * fiscal register when the configuration and its worker allow, otherwise to the plain printer.
 * Close resets the criteria and the results.
 */
#include "reports/OfficeReportModel.h"

#include "reports/SpreadsheetExport.h"
#include "state/AppConfigFields.h"
#include "store/StoreError.h"

namespace miradel {

namespace {

constexpr std::size_t kOrganisationText = 15;  // ticket.cfg line 16

}  // namespace

OfficeReportModel::OfficeReportModel(ReportServices services) : services_(std::move(services)) {}

void OfficeReportModel::Open() {
    const std::string today = DisplayText(DateOf(services_.clock.Now()), DateStyle::Short);
    criteria_ = CallCriteria{};
    criteria_.beginDate = today;
    criteria_.endDate = today;
    criteria_.byReceipts = true;
    // The receipt range runs from the shift's first receipt to the one before the next booth
    // receipt; with a shift start of 120 and a next receipt of 135 it is "120" to "134".
    criteria_.receiptFrom = std::to_string(services_.config.Get(appcfg::kShiftStartReceipt));
    criteria_.receiptTo = std::to_string(services_.config.Get(appcfg::kNextBoothReceipt) - 1);
    // Any prompt Search returns is dropped here, so a failure at opening shows only zero totals.
    Search();
}

std::optional<PromptRequest> OfficeReportModel::Search() {
    // Cleared first, so that a failed query leaves zero totals rather than the previous search's.
    totals_ = {};
    rows_.clear();
    // The criteria are settled before the query is built from them and before they are logged.
    criteria_.ApplyPrecedence();
    std::vector<CallRecord> calls;
    try {
        calls = services_.readCalls(BuildCallQuery(criteria_));
    } catch (const BadValueError& error) {
        // The rows are rebuilt from the emptied totals, so the grid still lists the directions
        // after an error.
        rows_ = OfficeReportRows(services_.directions, totals_);
        return PromptRequest{std::string("Неверное значение: ") + error.what(), kOfficeReportTitle,
                             PromptButtons::Ok, PromptIcon::Warning};
    } catch (const StoreError& error) {
        rows_ = OfficeReportRows(services_.directions, totals_);
        return PromptRequest{error.what(), kOfficeReportTitle, PromptButtons::Ok,
                             PromptIcon::Error};
    }
    // The prefix is matched in memory after the read, and an empty prefix keeps every call; with
    // "8495", a call to "84951234" stays and one to "84961234" goes.
    if (!criteria_.dialledPrefix.empty()) {
        std::erase_if(calls, [this](const CallRecord& row) {
            return !row.dialled.starts_with(criteria_.dialledPrefix);
        });
    }
    totals_ = TotalByDirection(services_.directions, calls);
    rows_ = OfficeReportRows(services_.directions, totals_);
    // The search is logged only when it succeeds; both error paths return before this line.
    services_.operatorLog.LogEvent(OperatorLogEvent::kOfficeReport, CallSearchLogValues(criteria_));
    return std::nullopt;
}

std::vector<std::string> OfficeReportModel::GridRow(std::size_t row) const {
    // Any index at or past the direction rows gives the totals row, which GridRowCount places
    // last.
    const bool total = row >= rows_.size();
    const std::string& name = total ? std::string(kOfficeReportTotalName) : rows_[row].name;
    const CallTotals& t = total ? totals_.grand : rows_[row].totals;
    return {name, std::to_string(t.count), TotalDurationText(t.seconds),
            TotalMoneyText(t.hundredths)};
}

OfficeReportHeading OfficeReportModel::Heading() const {
    // The booth and operator are printed only while their boxes are ticked, so a number left under
    // an unticked box is not printed.
    OfficeReportHeading heading{criteria_.beginDate, criteria_.endDate, {}, {}};
    if (criteria_.byBooth) {
        heading.booth = criteria_.boothNumber;
    }
    if (criteria_.byOperator) {
        heading.operatorNumber = criteria_.operatorNumber;
    }
    return heading;
}

std::vector<std::string> OfficeReportModel::Listing() const {
    return OfficeReportListing(services_.reportTexts,
                               services_.receiptTexts.Text(kOrganisationText), Heading(), rows_,
                               totals_.grand);
}

std::optional<ReportRegister> OfficeReportModel::FiscalTarget() const {
    // Each condition must hold: reports to the register enabled, a queue present, and a running
    // check that is set and answers true.
    if (!services_.config.Get(appcfg::kReportsToFiscal) || services_.fiscalQueue == nullptr ||
        !services_.fiscalRunning || !services_.fiscalRunning()) {
        return std::nullopt;
    }
    // Only devices 1 and 2 have a text document; any other value falls back to the plain printer.
    switch (services_.config.Get(appcfg::kReceiptDevice)) {
        case 1:
            return ReportRegister::kMercury130F;
        case 2:
            return ReportRegister::kMercury1141F;
        default:
            return std::nullopt;
    }
}

ReportPrintRoute OfficeReportModel::Print() {
    if (const std::optional<ReportRegister> model = FiscalTarget()) {
        // Every line of the document carries the next booth receipt number, which is read but not
        // advanced here.
        const int32_t receipt = services_.config.Get(appcfg::kNextBoothReceipt);
        CheckQueue document;
        for (const ReportFiscalLine& line : OfficeReportFiscalText(
                 *model, services_.reportTexts, Heading(), rows_, totals_.grand)) {
            auto record = std::make_unique<DataCheck>();
            record->command = line.command;
            record->text = line.text;
            record->receiptNumber = receipt;
            document.Push(std::move(record));
        }
        // The end command is added here because OfficeReportFiscalText leaves it out; it carries
        // the paper feed count and the cut flag.
        auto end = std::make_unique<DataCheck>();
        end->command = kCheckEndOfDocument;
        end->receiptNumber = receipt;
        end->argument = services_.config.Get(appcfg::kFeedLines);
        end->feedAndCut = services_.config.Get(appcfg::kFeedAndCut) ? 1 : 0;
        document.Push(std::move(end));
        // The document goes to the register's queue as a single item, text lines first and the end
        // command last.
        services_.fiscalQueue->Push(std::move(document));
        return ReportPrintRoute::kFiscalRegister;
    }
    if (services_.printer == nullptr) {
        return ReportPrintRoute::kNoPrinter;
    }
    RawJob job;
    job.lines = Listing();
    job.settings.encoding = services_.encoding;
    // The form feed follows the laser printer setting.
    job.settings.formFeed = services_.config.Get(appcfg::kLaserPrinter);
    services_.printer->Submit(std::move(job));
    return ReportPrintRoute::kPlainPrinter;
}

std::vector<std::string> OfficeReportModel::ExportLines() const {
    return OfficeReportExportLines(services_.reportTexts, rows_, totals_.grand);
}

ExportOutcome OfficeReportModel::Export(std::string_view typed, OperatorPrompt& ask) {
    // The one workbook writer serves both a direct .xlsx export and the spreadsheet offered after
    // a text export.
    auto workbook = [this](const std::filesystem::path& file) {
        return WriteOfficeReportXlsx(file, rows_, totals_.grand, services_.reportTexts.Line(4));
    };
    // The extension is compared exactly, so ".XLSX" is written as a text file.
    ExportOutcome outcome = ExportFileName(typed).extension() == ".xlsx"
                                ? ExportTo(typed, workbook, ask)
                                : ExportTextFile(
                                      typed, encoding, [this] { return ExportLines(); }, ask);
    // A spreadsheet is offered only once a file has actually been written.
    if (outcome.result == ExportResult::kWritten) {
        OfferSpreadsheet(outcome, workbook, services_.config, ask);
    }
    return outcome;
}

void OfficeReportModel::Close() {
    criteria_ = CallCriteria{};
    // The receipt box is ticked again, but the receipt range stays empty until the next Open fills
    // it.
    criteria_.byReceipts = true;
    totals_ = {};
    rows_.clear();
}

}  // namespace miradel
