// The main window's commands on the office: the facts its guards look at, the cash window,
// the collection, the fiscal menu, the controller commands and the booth settings.
#include <chrono>
#include <future>

#include "app/BoothLamps.h"
#include "app/OfficeCore.h"
#include "app/options/MainOptionsFile.h"
#include "app/options/MainOptionsModel.h"
#include "common/BoothCodes.h"

namespace miradel {

using namespace appcfg;

// Clears any earlier failure first, so TakeFailed reports only this print. The job is submitted as
// an awaited collection print, and when whileWaiting_ is set the future is polled every 20 ms with
// that callback run between polls. On failure the error is written to the caller's string and the
// whole job is kept in failed_ for CollectionBooked to pick up.
bool OfficeCollectionPrinter::PrintOnReceiptPrinter(const std::vector<std::string>& lines,
                                                    std::string& error) {
    failed_.reset();
    RawJob job;
    job.lines = lines;
    job.settings.encoding = encoding_;
    job.origin.kind = RawJobKind::kCollection;
    job.origin.awaited = true;
    std::future<PrintOutcome> printed = printer_.Submit(job);
    // Without a whileWaiting_ callback, get() below simply blocks until the printer answers.
    if (whileWaiting_) {
        while (printed.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            whileWaiting_();
        }
    }
    const PrintOutcome outcome = printed.get();
    if (!outcome.ok) {
        error = outcome.error;
        failed_ = FailedJob{std::move(job), outcome.error};
    }
    return outcome.ok;
}

// Hands the kept failure over and leaves none behind, so a second call without a new failure
// returns an empty optional.
std::optional<OfficeCollectionPrinter::FailedJob> OfficeCollectionPrinter::TakeFailed() {
    std::optional<FailedJob> failed = std::move(failed_);
    failed_.reset();
    return failed;
}

// Each record becomes one DataCheck whose command is the record type. Only the end-of-document
// record carries the feed-line count and the cut flag (1 or 0). All records go to fiscal_ together
// as a single CheckQueue.
void OfficeCollectionPrinter::QueueFiscal(const std::vector<CollectionPrintRecord>& records) {
    failed_.reset();  // a collection on the register printed nothing on paper
    CheckQueue document;
    for (const CollectionPrintRecord& r : records) {
        auto record = std::make_unique<DataCheck>();
        record->command = static_cast<int16_t>(r.type);
        record->receiptNumber = r.number;
        record->text = r.text;
        if (r.type == CollectionPrintRecord::kEndOfDocument) {
            record->argument = r.feedLines;
            record->feedAndCut = r.feedAndCut ? 1 : 0;
        }
        document.Push(std::move(record));
    }
    fiscal_.Push(std::move(document));
}

// The administrator fact holds only while notAdministrator_ is exactly zero; any other value means
// not an administrator.
GuardFacts Office::Facts() {
    GuardFacts facts;
    facts.administrator = notAdministrator_ == 0;
    facts.autonomous = Autonomous();
    facts.booths = Snapshots();
    return facts;
}

MenuSetup Office::Menus() const {
    return core_ ? core_->menus : MenuSetup{};
}

// The login event is logged whatever LoginProcedure returned. Without a core the result is a
// default LoginResult and nothing is logged.
LoginResult Office::RunLogin() {
    if (!core_) {
        return {};
    }
    const LoginResult result = LoginProcedure();
    core_->operatorLog.LogEvent(OperatorLogEvent::kOperatorLogin);
    return result;
}

// Unlike RunLogin, this and the other plain accessors below dereference core_ without checking it,
// so they need a core to exist.
KassaWindowModel& Office::KassaWindow() {
    return *core_->kassaWindow;
}

CollectionPrinter& Office::CollectionOutput() {
    return *core_->collectionPrinter;
}

DeskState Office::Desk() const {
    DeskState desk;
    desk.administrator = notAdministrator_ == 0;
    desk.fiscalOnline = core_ && core_->fiscal && core_->fiscal->Running();
    return desk;
}

// The total is computed inside OnEngine and its value is returned from there.
Money Office::UnclaimedTotal() {
    return OnEngine([this] { return OpenUnclaimedTotal(*core_->dm); });
}

// The collection is logged first. Then a failed collection print is moved into printFailures so it
// can be reprinted. A Z report follows only when the receipt device is the Mercury 1141F and the
// collection-with-Z-report option is on.
void Office::CollectionBooked() {
    OfficeCore& c = *core_;
    c.operatorLog.LogEvent(OperatorLogEvent::kCashCollection, c.kassaWindow->OperatorLogValues());
    if (auto failed = c.collectionPrinter->TakeFailed()) {
        c.printFailures.KeepAwaited(std::move(failed->job), failed->error);
    }
    if (c.config.Get(kReceiptDevice) == kReceiptMercury1141F &&
        c.config.Get(kCollectionWithZReport)) {
        c.fiscalCommands->ZReport();
    }
}

// Without a core this returns a default outcome and reprints nothing. Otherwise it reprints from
// failedPrints on the core's printer and passes the host's whileWaiting callback along.
ReprintOutcome Office::ReprintFailedReceipts() {
    if (!core_) {
        return {};
    }
    return ReprintFailedPrints(core_->failedPrints, *core_->printer, host_.whileWaiting);
}

std::vector<FailedPrint> Office::FailedReceipts() const {
    return core_ ? core_->failedPrints.List() : std::vector<FailedPrint>{};
}

std::size_t Office::FailedReceiptCount() const {
    return core_ ? core_->failedPrints.Size() : 0;
}

FiscalCommands& Office::Fiscal() {
    return *core_->fiscalCommands;
}

PrintQueue& Office::FiscalQueue() {
    return *core_->fiscalQueue;
}

bool Office::ZReportCommand() {
    return core_->fiscalCommands->ZReportCommand(host_.prompt);
}

void Office::DropCall() {
    core_->line->CancelCall();
}

void Office::ResetLcdUnit() {
    OfficeCore& c = *core_;
    OnEngine([&c] {
        if (c.lcd) {
            c.lcd->Reset();
        }
    });
}

void Office::LampCellsChanged(const LampCells& before) {
    OfficeCore& c = *core_;
    OnEngine([&c, &before] { MoveLamps(c.booths, before, c.config, c.terminal); });
}

bool Office::LcdLineOpen() const {
    return core_ && core_->lcd && core_->lcd->IsOpen();
}

bool Office::LcdLineActive() const {
    return core_ && core_->lcd && core_->lcd->Active();
}

LcdTerminal* Office::LcdLine() {
    return core_ ? core_->lcd.get() : nullptr;
}

void Office::RestoreLink() {
    OfficeCore& c = *core_;
    // A port that still cannot be opened leaves the office autonomous, and says so.
    if (OnEngine([&c] { return c.exchange->RestoreLink(); })) {
        // The normal state text is shown only when the restore reports success.
        c.indicator.ShowProgramState(kStateNormalText, StateColour::Black, false);
    }
}

// Returns the main window width, recomputed from the rebuilt kabin image, because the new booth
// may change it.
int Office::ApplyBoothSettings(int panel, const BoothSettingsOutcome& outcome) {
    OfficeCore& c = *core_;
    if (outcome.aroundChanged) {
        c.config.Set(kAroundPanel, outcome.aroundPanel);
    }
    c.config.MarkDirty();
    OnEngine([&c, panel, &outcome] {
        c.booths.at(panel).reset();  // the old booth lets go of its panel first
        // at() above throws for a panel that does not exist, before any booth is created. The
        // config changes made earlier in this method remain in that case.
        c.booths[panel] = c.factory.Create(outcome.kind, panel, outcome.boothNumber, c.env);
        RebuildKabinImage(c.booths, c.kabin);
    });
    return WindowWidth();
}

int Office::WindowWidth() const {
    return MainWindowWidth(core_->kabin.Copy());
}

int32_t Office::AroundPanel() {
    return core_->config.Get(kAroundPanel);
}

void Office::MainOptionsApplied(const AppConfigData& opened, const MainOptionsModel& window,
                                const MainOptionsSave& save) {
    if (!save.written) {
        return;  // no app.cfg: the changes are dropped with the window
    }
    OfficeCore& c = *core_;
    // Applying the window to the snapshot taken when it opened shows which counters the operator
    // actually changed.
    const AppConfigData typed = window.Apply(opened).config;
    c.config.Modify([&](AppConfigData& d) {
        const AppConfigData now = d;
        // The edits are laid over the current config, not the opened one, because the booths may
        // have moved the counters while the window was open. Example: opened kNextBoothReceipt
        // 100, the booths reach 105, and the operator leaves 100 in the field. Typed equals
        // opened, so 105 is kept. Had the operator typed 200, 200 would stand.
        d = window.Apply(now).config;
        for (I32 counter : {kNextBoothReceipt, kNextIncomingFax, kNextOrderReceipt}) {
            if (typed.Get(counter) == opened.Get(counter)) {
                d.Set(counter, now.Get(counter));  // untouched: the booths' count goes on
            }
        }
    });
    c.config.MarkDirty();  // app.cfg on disk gets the counters back within half a second
    OnEngine([] {});       // a receipt counter the operator typed joins the money journal
    c.fiscalFlags.protocolOn = save.outcome.fiscalProtocol;
    c.menus.remoteAround = save.outcome.remoteAround;
    if (save.outcome.appLogSwitchedOn) {
        AppendAppLogSwitchOn(workDir_ / "app.log", host_.clock.Now());
    }
}

// Built on first use and reused on every later call.
ControllerDebugModel& Office::DebugModel() {
    OfficeCore& c = *core_;
    if (!c.debugModel) {
        c.debugModel =
            std::make_unique<ControllerDebugModel>(host_.scheduler, *c.exchange, c.debug, c.router);
    }
    return *c.debugModel;
}

ExchangeDebugView& Office::DebugView() {
    return core_->debug;
}

TDMInfo& Office::Store() {
    return *core_->dm;
}

TRFTOR& Office::TariffEngine() {
    return *core_->tariffEngine;
}

void Office::RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) {
    // Everything is captured by value except this, so the event arguments stay valid whenever the
    // engine runs the lambda.
    OnEngine(
        [this, panel, event, argument] { core_->router.RaiseBoothEvent(panel, event, argument); });
}

}  // namespace miradel
