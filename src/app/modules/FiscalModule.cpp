/*
 * Wires the fiscal register and the plain receipt printer into the program and drives them through
 * the run. Load builds the failure reporter, plain job queue, fiscal queue, job journal, protocol,
 * worker pipeline and receipt makers, then offers them on the service shelf to other modules.
 * FirstTick puts back what an earlier run left and starts the worker. LinkFailed, from any thread,
 * only sets a flag that MainTick turns into autonomous mode. At exit Finish waits for the queue to
 * drain before stopping the worker, and the headless words list, retry or drop set-aside documents
 * and reprint failed plain jobs.
 */
#include "app/modules/FiscalModule.h"

#include <chrono>
#include <future>

#include "app/channel/CommandWords.h"
#include "app/log/OperatorLog.h"
#include "app/wiring/StateIndicator.h"
#include "common/DateText.h"
#include "common/OperatorLogEvent.h"
#include "controller/ControllerExchange.h"
#include "module/OfficeDuty.h"
#include "state/AppConfigFields.h"
#include "state/FixedLineFile.h"

namespace miradel {

using namespace appcfg;

namespace {

// Shown in red on the indicator and written to the operator log on each tick while the link stays
// lost.
constexpr const char* kFiscalLinkLost = "Ошибка связи с ККМ! Режим - Автоном!";
constexpr const char* kExitQuestionCaption = "Подтвердите выход";
// At exit, while the fiscal register prints what is queued, and when it cannot.
constexpr const char* kExitPrinting = "Печать документов ККМ, осталось: ";
constexpr const char* kExitPrintsLater =
    "ККМ не напечатала все документы.\nОни будут напечатаны при следующем запуске программы.\n"
    "Документов: ";

// Headless answers begin with "error " on failure and "ok " on success; this builds the one-line
// failure answer.
std::vector<std::string> Error(std::string text) {
    return {"error " + std::move(text)};
}

}  // namespace

// Clears the previous failure first, so TakeFailed never hands back an older collection's job
// after this one printed. The window thread blocks until the printer's future is ready: with
// whileWaiting_ it polls every 20 ms and calls it between polls, and without it get() simply
// blocks.
bool OfficeCollectionPrinter::PrintOnReceiptPrinter(const std::vector<std::string>& lines,
                                                    std::string& error) {
    failed_.reset();
    RawJob job;
    job.lines = lines;
    job.settings.encoding = encoding_;
    job.origin.kind = RawJobKind::kCollection;
    job.origin.awaited = true;
    std::future<PrintOutcome> printed = printer_.Submit(job);
    if (whileWaiting_) {
        while (printed.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            whileWaiting_();
        }
    }
    // On failure the job is kept with the printer's message, so the office can print it again
    // after the collection is booked.
    const PrintOutcome outcome = printed.get();
    if (!outcome.ok) {
        error = outcome.error;
        failed_ = FailedJob{std::move(job), outcome.error};
    }
    return outcome.ok;
}

// Hands the failed job over at most once. A moved-from optional stays engaged, so the reset is
// what makes a second call return nullopt.
std::optional<OfficeCollectionPrinter::FailedJob> OfficeCollectionPrinter::TakeFailed() {
    std::optional<FailedJob> failed = std::move(failed_);
    failed_.reset();
    return failed;
}

// Each record becomes one DataCheck, and the whole collection is pushed as a single CheckQueue
// document, so the register gets it in one piece.
void OfficeCollectionPrinter::QueueFiscal(const std::vector<CollectionPrintRecord>& records) {
    failed_.reset();  // a collection on the register printed nothing on paper
    CheckQueue document;
    for (const CollectionPrintRecord& r : records) {
        auto record = std::make_unique<DataCheck>();
        record->command = static_cast<int16_t>(r.type);
        record->receiptNumber = r.number;
        record->text = r.text;
        // Only the end-of-document record carries the feed line count and the cut flag; other
        // records leave them at their defaults.
        if (r.type == CollectionPrintRecord::kEndOfDocument) {
            record->argument = r.feedLines;
            record->feedAndCut = r.feedAndCut ? 1 : 0;
        }
        document.Push(std::move(record));
    }
    fiscal_.Push(std::move(document));
}

// The order matters. host_ is copied before the reporter takes host_.printFailed, and the reporter
// exists before the plain queue whose failure callback calls it.
std::optional<LoadError> FiscalModule::Load(ModuleContext& context) {
    context_ = &context;
    ServiceShelf& shelf = context.shelf;
    // Without a PrintingHost the callbacks stay empty and the worker gets a null scheduler.
    if (const PrintingHost* host = shelf.Find<PrintingHost>()) {
        host_ = *host;
    }
    AppConfig& config = context.config;
    StateIndicator& indicator = shelf.Need<StateIndicator>();
    OperatorLog& operatorLog = shelf.Need<OperatorLog>();

    const PrinterConfigLoad printerLoad = LoadPrinterConfig(context.workDir);
    // Every problem names printer.cfg itself.
    for (const std::string& p : printerLoad.problems) {
        context.Note(p);
    }
    printFailures_ = std::make_unique<PrintFailureReporter>(PrintFailureReporter::Dependencies{
        failedPrints_, operatorLog, context.prompt, context.clock, host_.printFailed});
    printer_ =
        std::make_unique<PrintJobQueue>(MakePrinterBackend(printerLoad.config, context.workDir),
                                        [this](const RawJob& job, const std::string& error) {
                                            printFailures_->Report(job, error);
                                        });
    queue_ = std::make_unique<PrintQueue>(PrintQueue::Dependencies{
        indicator, operatorLog, [&indicator] { return indicator.Abnormal(); }});
    jobs_ =
        std::make_unique<FiscalJobs>(context.store, *queue_, context.note, host_.printJobChanged);
    // The queue and the journal depend on each other: FiscalJobs needs the queue when it is built,
    // so the queue gets its journal and job events through setters afterwards.
    queue_->SetJournal([this](const CheckQueue& document) { return jobs_->Journal(document); });
    queue_->SetJobEvents(jobs_.get());
    protocol_ = std::make_unique<StoreFiscalProtocol>(context.store);
    // The protocol flag is read from the config once, at load.
    flags_.protocolOn = config.Get(kFiscalProtocol);
    pipeline_ = std::make_unique<FiscalPipeline>(FiscalPipeline::Dependencies{
        config, *queue_, flags_, *protocol_, context.prompt, context.clock, context.workDir,
        [this] { LinkFailed(); }, host_.fiscalScheduler});
    receipts_ = std::make_unique<BoothReceiptPrinter>(BoothReceiptPrinter::Dependencies{
        shelf.Need<ReceiptTexts>(), config, context.clock, printer_.get(), queue_.get(),
        printerLoad.config.encoding});
    durableReceipts_ =
        std::make_unique<DurableReceipts>(context.ledger, *receipts_, config, *jobs_);
    commands_ = std::make_unique<FiscalCommands>(config, *queue_, flags_);
    collectionPrinter_ = std::make_unique<OfficeCollectionPrinter>(
        *printer_, *queue_, printerLoad.config.encoding, host_.whileWaiting);

    shelf.Offer<PrintJobQueue>(*printer_);
    shelf.Offer<PrintQueue>(*queue_);
    // The money journal's recovery gives it the ids of the documents money.pending holds.
    shelf.Offer<FiscalJobs>(*jobs_);
    shelf.Offer<FiscalFlags>(flags_);
    shelf.Offer<FiscalPipeline>(*pipeline_);
    shelf.Offer<FiscalCommands>(*commands_);
    shelf.Offer<BoothReceipts>(*durableReceipts_);
    shelf.Offer<FailedPrints>(failedPrints_);
    shelf.Offer<PrintFailureReporter>(*printFailures_);
    shelf.Offer<OfficeCollectionPrinter>(*collectionPrinter_);
    shelf.Offer<FiscalProtocolLog>(*protocol_);
    // Kept in a member so the shelf holds a reference that lives as long as the module, not one to
    // the local printerLoad.
    printerEncoding_ = printerLoad.config.encoding;
    shelf.Offer<PrinterEncoding>(printerEncoding_);
    return std::nullopt;
}

void FiscalModule::LinkFailed() {
    linkFailed_ = true;
    // The exchange may not be on the shelf, so it is looked up with Find and only told when
    // present.
    if (ControllerExchange* exchange = context_->shelf.Find<ControllerExchange>()) {
        exchange->SetFiscalFailed(true);
    }
}

// Either source of failure triggers the switch: this module's atomic flag or the pipeline's
// flags_.linkFailed. The controller goes autonomous on the engine thread, then the indicator turns
// red, an error is logged and the tick returns false.
bool FiscalModule::MainTick(ModuleContext& context) {
    if (!linkFailed_ && !flags_.linkFailed) {
        return true;
    }
    StateIndicator& indicator = context.shelf.Need<StateIndicator>();
    ControllerExchange& exchange = context.shelf.Need<ControllerExchange>();
    context.onEngine([&exchange] { exchange.EnterAutonomous(kLinkStopFiscal); });
    indicator.ShowProgramState(kFiscalLinkLost, StateColour::Red, true);
    context.operatorLog.LogEvent(OperatorLogEvent::kError, {kFiscalLinkLost});
    return false;
}

bool FiscalModule::FirstTick(ModuleContext& context) {
    const int device = context.config.Get(kReceiptDevice);
    // Only the Mercury 130F and 114.1F devices use the register; any other device skips both the
    // re-queue and the worker start.
    if (device != kReceiptMercury130F && device != kReceiptMercury1141F) {
        return true;
    }
    // What an earlier run left unprinted goes first, before anything this run queues.
    const std::size_t offered = jobs_->OfferUnfinished();
    if (offered > 0) {
        context.Note("Документы ККМ, не напечатанные при прошлой работе, снова в очереди: " +
                     std::to_string(offered));
    }
    // A start error is shown to the operator, but the tick still returns true.
    const FiscalPipeline::StartResult fiscal = pipeline_->Start();
    if (!fiscal.error.empty()) {
        context.prompt.Ask({fiscal.error, "Error", PromptButtons::Ok, PromptIcon::Error});
    }
    return true;
}

void FiscalModule::Stop(ModuleContext& /*context*/, StopReason reason) {
    // The last step: closes a 130Ф session on the worker's own thread first; its failure
    // report reaches the exchange, which goes after. Otherwise the register finishes once the
    // lines are quiet (Finish).
    if (pipeline_ && reason == StopReason::kShutdown) {
        pipeline_->Stop();
    }
}

void FiscalModule::Finish(ModuleContext& /*context*/, StopReason reason) {
    if (!pipeline_) {
        return;
    }
    // Only an orderly exit waits for the queue; other reasons stop the worker at once and leave
    // the documents journalled.
    if (reason == StopReason::kExit) {
        FinishDocuments();
    }
    pipeline_->Stop();  // closes a 130Ф session on the worker's own thread first
}

void FiscalModule::FinishDocuments() {
    StateIndicator& indicator = context_->shelf.Need<StateIndicator>();
    // The register prints what is queued while it works; a document it cannot take stays in
    // the print-job journal for the next start. Nothing queued is ever dropped.
    constexpr int kSteps = 1200;  // 100 ms each: two minutes at most
    std::size_t shown = 0;
    // The wait ends when the worker stops or fails, a stop is requested, the queue empties or
    // ExitWaitStep returns true.
    for (int step = 0; step < kSteps && pipeline_->Running() && !queue_->WorkerFailing() &&
                       !context_->StopRequested();
         ++step) {
        const std::size_t left = queue_->DocumentCount();
        if (queue_->Empty()) {
            break;
        }
        // The indicator is redrawn only when the count changes. From 5 to 4 left, for example, it
        // redraws once rather than every 100 ms.
        if (left != shown) {
            shown = left;
            indicator.ShowProgramState(kExitPrinting + std::to_string(left), StateColour::Red,
                                       indicator.Abnormal());
        }
        if (context_->ExitWaitStep(std::chrono::milliseconds(100))) {
            break;
        }
    }
    const std::size_t left = queue_->DocumentCount();
    // A stop request skips the message; the documents still wait in the journal for the next
    // start.
    if (!queue_->Empty() && !context_->StopRequested()) {
        context_->prompt.Ask({kExitPrintsLater + std::to_string(left), kExitQuestionCaption,
                              PromptButtons::Ok, PromptIcon::Information});
    }
}

void FiscalModule::RegisterDesk(DeskRegistry& desk) {
    desk.Command(MenuCommand::kXReport, [this](WindowOpener&) {
        commands_->XReport();
        return true;
    });
    desk.Command(MenuCommand::kCancelTransaction, [this](WindowOpener&) {
        commands_->CancelTransaction();
        return true;
    });
    desk.Command(MenuCommand::kFiscalCopy, [this](WindowOpener&) {
        const OfficeDuty* duty = context_->shelf.Find<OfficeDuty>();
        // Passes -1 as the operator when no OfficeDuty service is on the shelf.
        commands_->CopyLastCheck(duty != nullptr ? duty->OperatorOnDuty() : -1);
        return true;
    });
    desk.Command(MenuCommand::kOpenDrawer, [this](WindowOpener&) {
        commands_->OpenDrawer();
        return true;
    });
    // "Повторить печать чеков": the plain printer's failed jobs printed again, oldest first.
    desk.Command(MenuCommand::kReprintReceipts, [this](WindowOpener& dialogs) {
        // Reprints on the window thread, oldest first, and whileWaiting keeps the window alive
        // between polls.
        dialogs.Show(
            ReprintSummary(ReprintFailedPrints(failedPrints_, *printer_, host_.whileWaiting)));
        return true;
    });

    // "fiscal aside|retry ID|drop ID": the documents the register's worker set aside.
    desk.Headless("fiscal", [this](std::string_view, const std::vector<std::string>& args,
                                   HeadlessDesk&) { return SetAside(args); });
    desk.Headless("reprint",
                  [this](std::string_view, const std::vector<std::string>&,
                         HeadlessDesk&) -> std::vector<std::string> {
                      const ReprintOutcome outcome =
                          ReprintFailedPrints(failedPrints_, *printer_, host_.whileWaiting);
                      // Two reprinted and one still kept gives "reprinted 2, kept 1". Any job that
                      // failed again turns the answer into an error carrying the printer's
                      // message.
                      const std::string counts = "reprinted " + std::to_string(outcome.printed) +
                                                 ", kept " + std::to_string(outcome.stillKept);
                      if (outcome.failedAgain > 0) {
                          return Error(counts + " (" + outcome.error + ")");
                      }
                      return {"ok " + counts};
                  });
}

// "aside" alone lists each set-aside document on one line with its id, receipt number, date, time
// and error, then its lines indented, and ends with the count.
std::vector<std::string> FiscalModule::SetAside(const std::vector<std::string>& args) {
    PrintQueue& queue = *queue_;
    if (args.size() == 1 && args[0] == "aside") {
        std::vector<std::string> lines;
        const std::vector<SetAsideEntry> list = queue.SetAsideList();
        for (const SetAsideEntry& entry : list) {
            lines.push_back("aside " + std::to_string(entry.id) + " receipt " +
                            std::to_string(entry.receiptNumber) + " at " +
                            DateText(entry.note.when) + " " + TimeText(entry.note.when) + ": " +
                            entry.note.error);
            for (const std::string& line : entry.note.lines) {
                lines.push_back("  " + line);
            }
        }
        lines.push_back("ok " + std::to_string(list.size()) + " set aside");
        return lines;
    }
    // The id is set only when there are exactly two words and the second parses as an int64, so
    // "retry x" or "drop" with no id falls through to the usage error.
    const std::optional<int64_t> id =
        args.size() == 2 ? WordAsInt64(args[1]) : std::optional<int64_t>();
    if (id && args[0] == "retry") {
        // "retry 17" calls Retry(17); false means no set-aside document has that id.
        return queue.Retry(*id) ? std::vector<std::string>{"ok " + args[1] + " back in the queue"}
                                : Error("no set-aside document " + args[1]);
    }
    if (id && args[0] == "drop") {
        return queue.Drop(*id) ? std::vector<std::string>{"ok " + args[1] + " dropped"}
                               : Error("no set-aside document " + args[1]);
    }
    return Error("fiscal aside|retry ID|drop ID");
}

}  // namespace miradel
