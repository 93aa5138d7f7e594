/*
 * Connects the report windows to the office. Load reads the report texts and keeps the module
 * context that every later call uses, so it must run first. Services builds a fresh ReportServices
 * for each window from the context, the service shelf and the loaded texts, and each desk command
 * opens a window on it. Headless drives the same windows without an operator: it parses the
 * command words, registers a callback for the window type, runs the menu command, and turns the
 * window's rows, totals or export outcome into answer lines beginning "call", "direction",
 * "total", "ok" or "error".
 */
#include "reports/ReportsModule.h"

#include "printing/FiscalPipeline.h"
#include "printing/FiscalProtocolViewer.h"
#include "reports/CallSummaryModel.h"
#include "reports/OfficeReportModel.h"
#include "reports/ReportCommandLine.h"
#include "store/Connection.h"

namespace miradel {

namespace {

// Every failure answer is a single line "error <text>".
std::vector<std::string> Error(std::string text) {
    return {"error " + std::move(text)};
}

// The headless office's answers to what an export asks: replace the file; the messages kept.
class HeadlessExportPrompt final : public OperatorPrompt {
  public:
    // Every yes/no question, such as whether to replace an existing file, gets Yes, and every
    // other question gets Ok; the requests are kept so a failed export can quote the last one.
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request);
        return request.buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    std::vector<PromptRequest> asked;
};

// Each cell gets a tab in front of it, so {"3", "17"} gives "\t3\t17" and the caller's leading
// word sits just before the first tab.
std::string Joined(const std::vector<std::string>& cells) {
    std::string line;
    for (const std::string& cell : cells) {
        line += '\t';
        line += cell;
    }
    return line;
}

std::string SummaryLine(const CallRecord& row) {
    std::vector<std::string> cells;
    for (int column = 0; column < kSummaryColumnCount; ++column) {
        cells.push_back(SummaryCell(row, SummaryColumn(column)));
    }
    return "call" + Joined(cells);
}

// For example "calls 4 sum <money> duration <duration>", using the shared total formatters.
std::string TotalsWords(const CallTotals& totals) {
    return "calls " + std::to_string(totals.count) + " sum " + TotalMoneyText(totals.hundredths) +
           " duration " + TotalDurationText(totals.seconds);
}

}  // namespace

std::optional<LoadError> ReportsModule::Load(ModuleContext& context) {
    context_ = &context;
    // Warnings are only noted; the returned error is the first file that could not be read.
    files_ = LoadReportFiles(context.workDir);
    for (const std::string& warning : files_.warnings) {
        context.Note(warning);
    }
    return files_.error;
}

std::vector<CallRecord> ReportsModule::ReadCalls(const CallQuery& query) {
    // A new read-only connection is opened for each query and closed when the function returns.
    Connection reader(context_->workDir, Alias::APPD, OpenMode::ReadOnly, "reports");
    return ReadCallRecords(reader, query);
}

ReportServices ReportsModule::Services() {
    ServiceShelf& shelf = context_->shelf;
    // Optional shelf entries: the encoding falls back to Cp1251, and the fiscal pipeline pointer
    // may be null, in which case the running callback answers false.
    const PrinterEncoding* encoding = shelf.Find<PrinterEncoding>();
    FiscalPipeline* fiscal = shelf.Find<FiscalPipeline>();
    return ReportServices{
        context_->clock,
        context_->config,
        context_->operatorLog,
        [this](const CallQuery& query) { return ReadCalls(query); },
        shelf.Need<ReceiptTexts>(),
        files_.summary,
        files_.directions,
        files_.report,
        context_->ReceiptPrinter(),
        encoding ? *encoding : PrinterEncoding::kCp1251,
        context_->FiscalQueue(),
        [fiscal] { return fiscal != nullptr && fiscal->Running(); },
        {},
        shelf.Find<SummaryPdfWriter>(),
    };
}

bool ReportsModule::CallSummary(WindowOpener& dialogs) {
    // The window is opened, handed to dialogs, then closed, and the command always reports
    // success.
    CallSummaryModel window(Services());
    window.Open();
    dialogs.Open(window);
    window.Close();
    return true;
}

bool ReportsModule::OfficeReport(WindowOpener& dialogs) {
    OfficeReportModel window(Services());
    window.Open();
    dialogs.Open(window);
    window.Close();
    return true;
}

std::vector<std::string> ReportsModule::Headless(const std::vector<std::string>& args,
                                                 bool exporting, HeadlessDesk& desk) {
    // Today's date from the clock resolves "today" and "yesterday" in FROM and TO.
    const ReportCommandParse parse =
        ParseReportCommand(args, exporting, DateOf(context_->clock.Now()));
    if (!parse.command) {
        return Error(parse.error);
    }
    const ReportCommand& command = *parse.command;
    // An office report export to .pdf is refused before any window opens.
    if (command.file && command.kind == ReportKind::kOffice &&
        std::filesystem::path(*command.file).extension() == ".pdf") {
        return Error("the office report has no formatted pages: .txt or .xlsx");
    }
    std::vector<std::string> lines;
    std::optional<std::string> failure;
    HeadlessExportPrompt prompt;
    // The same steps serve both windows: a search problem becomes the failure, a plain report
    // lists its rows and then an "ok" totals line, and an export writes the file with the window's
    // encoding set from the command.
    auto finish = [&](const std::optional<PromptRequest>& searchProblem, auto& window,
                      const CallTotals& totals, auto rowLines) {
        if (searchProblem) {
            failure = searchProblem->text;
            return;
        }
        if (!command.file) {
            rowLines();
            lines.push_back("ok " + TotalsWords(totals));
            return;
        }
        window.encoding = command.encoding;
        const ExportOutcome outcome = window.Export(*command.file, prompt);
        if (outcome.result != ExportResult::kWritten) {
            // The failure text is the last question the export asked plus the outcome's detail, or
            // "not written" when nothing was asked.
            failure = prompt.asked.empty() ? std::string("not written")
                                           : prompt.asked.back().text + " " + outcome.detail;
            return;
        }
        lines.push_back("ok written " + outcome.file.string() + " " + TotalsWords(totals));
    };
    if (command.kind == ReportKind::kSummary) {
        // The work happens in this callback when desk.Run opens the window; it sets the criteria,
        // searches and records its answer in lines or failure.
        desk.Answers().Register<CallSummaryModel>([&](CallSummaryModel& window) {
            window.Criteria() = command.criteria;
            const std::optional<PromptRequest> problem = window.Search();
            finish(problem, window, window.Totals(), [&] {
                for (const CallRecord& row : window.Rows()) {
                    lines.push_back(SummaryLine(row));
                }
            });
            return true;
        });
        desk.Run(MenuCommand::kCallSummary);
    } else {
        desk.Answers().Register<OfficeReportModel>([&](OfficeReportModel& window) {
            window.Criteria() = command.criteria;
            const std::optional<PromptRequest> problem = window.Search();
            finish(problem, window, window.Grand(), [&] {
                // Every grid row but the last is a direction, and the last row is the total.
                for (std::size_t row = 0; row + 1 < window.GridRowCount(); ++row) {
                    lines.push_back("direction" + Joined(window.GridRow(row)));
                }
                lines.push_back("total" + Joined(window.GridRow(window.GridRowCount() - 1)));
            });
            return true;
        });
        desk.Run(MenuCommand::kCallReport);
    }
    // A failure wins over any lines. Empty lines mean no callback produced an answer, so the last
    // prompt the desk showed is reported instead.
    if (failure) {
        return Error(*failure);
    }
    if (lines.empty()) {
        const std::vector<PromptRequest>& shown = desk.Shown();
        return Error(shown.empty() ? std::string("the report did not run") : shown.back().text);
    }
    return lines;
}

void ReportsModule::RegisterDesk(DeskRegistry& desk) {
    desk.Command(MenuCommand::kCallSummary,
                 [this](WindowOpener& dialogs) { return CallSummary(dialogs); });
    desk.Command(MenuCommand::kCallReport,
                 [this](WindowOpener& dialogs) { return OfficeReport(dialogs); });
    desk.Command(MenuCommand::kFiscalProtocol, [this](WindowOpener& dialogs) {
        // The protocol command does nothing and returns false when the shelf has no
        // FiscalProtocolLog.
        FiscalProtocolLog* log = context_->shelf.Find<FiscalProtocolLog>();
        if (log == nullptr) {
            return false;
        }
        FiscalProtocolViewerModel model(*log, context_->clock, context_->FiscalQueue());
        model.Open();
        dialogs.Open(model);
        return true;
    });
    // The command word passed in is ignored; "report" and "export" differ only in the exporting
    // flag.
    desk.Headless("report",
                  [this](std::string_view, const std::vector<std::string>& args,
                         HeadlessDesk& headless) { return Headless(args, false, headless); });
    desk.Headless("export",
                  [this](std::string_view, const std::vector<std::string>& args,
                         HeadlessDesk& headless) { return Headless(args, true, headless); });
}

}  // namespace miradel
