/*
 * Runs the office from start-up to shutdown. Start loads the tariffs, kassa, receipt texts,
 * app.cfg and the database, wires the money ledger, offers services on a shared shelf and loads
 * the modules. The main timer's first tick logs the operator in and opens the modules' lines.
 * RequestExit, Terminate and Shutdown take things down in reverse order. Booth state belongs to
 * the scheduler's engine thread, so every read or change of a booth goes through OnEngine or
 * RunOnEngine. The Post and Async variants queue that work and post an optional completion back to
 * the window. Desk money changes run through DeskMovement, which rolls back when the ledger cannot
 * keep them.
 */
#include "app/office/Office.h"

#include "app/wiring/BoothLamps.h"
#include "app/wiring/KabinCheck.h"
#include "app/wiring/StoreAdapters.h"

#include "app/modules/LcdModule.h"
#include "app/office/OfficeCore.h"
#include "app/office/OfficeModules.h"
#include "app/wiring/ledger/JournalCounters.h"
#include "booths/Billing.h"
#include "booths/BoothKindRegistry.h"
#include "common/Money.h"
#include "controller/PortStandIns.h"

namespace miradel {

using namespace appcfg;

namespace {

// Runs work on the scheduler's thread and waits for it; here when already there or when the
// scheduler takes no more work.
void RunOn(Scheduler& scheduler, const std::function<void()>& work) {
    // On the scheduler's own thread the work runs inline, because waiting for a task queued to
    // that same thread would never finish.
    if (scheduler.OnSchedulerThread()) {
        work();
        return;
    }
    // The task is shared so the queued lambda can own it. When ScheduleAt returns 0 (work
    // refused), the task runs here instead, so the wait below still gets a result.
    auto task = std::make_shared<std::packaged_task<void()>>(work);
    std::future<void> done = task->get_future();
    if (scheduler.ScheduleAt(scheduler.NowMs(), [task] { (*task)(); }) == 0) {
        (*task)();
    }
    done.wait();
}

}  // namespace

// Picks the width from the highest booth pair with any non-zero state, checked from the top:
// records 14–15 give 720, 12–13 give 632, 10–11 give 543, and otherwise 525. Example: only record
// 11 enabled gives 543.
int MainWindowWidth(const KabinData& kabin) {
    auto enabled = [&kabin](int a, int b) {
        return kabin.Record(a).state != 0 || kabin.Record(b).state != 0;
    };
    if (enabled(14, 15)) {
        return 720;
    }
    if (enabled(12, 13)) {
        return 632;
    }
    if (enabled(10, 11)) {
        return 543;
    }
    return 525;
}

Office::Office(std::filesystem::path workDir, OfficeHost host)
    : workDir_(std::move(workDir)), host_(std::move(host)) {}

Office::~Office() {
    // Shutdown returns at once once core_ is gone, so an explicit Shutdown or Terminate before
    // destruction is not repeated.
    Shutdown();
}

// Each step depends on the ones before it. Any failure returns a LoadError with started_ still
// false, so Shutdown writes no state files for a start-up that was refused.
std::optional<LoadError> Office::Start() {
    core_ = std::make_unique<OfficeCore>(workDir_, host_);
    OfficeCore& c = *core_;
    // The modules' first stage: the operator log, which everything writes to from here on.
    modules_ = OfficeModules();
    ModuleBasics basics{workDir_, host_.clock, host_.prompt, c.config, shelf_};
    for (const auto& module : modules_) {
        module->Open(basics);
    }
    c.TakeOperatorLog(shelf_.Need<OperatorLog>(), workDir_);

    // The tariff engine comes first: without prices the office cannot run.
    TariffLoad tariffLoad = TRFTOR::Load(workDir_, host_.clock);
    if (tariffLoad.error) {
        return LoadError{tariffLoad.error->text, tariffLoad.error->detail};
    }
    c.tariffEngine = std::move(tariffLoad.engine);
    c.tariffs = std::make_unique<TrftorTariffs>(*c.tariffEngine);
    // Recomputed on each booth tick by the hook offered below.
    preferential_ = c.tariffEngine->DayMark() != '0';

    // A kassa.dat a power cut left short is taken from the money journal at the booths'
    // start-up, if it has the till; anything else wrong with it stops the start-up here.
    bool kassaCutShort = false;
    // A kassa that was cut short is not returned as an error. It is kept and offered on the shelf
    // as KassaCutShort, so the booths' start-up can rebuild it from the money journal.
    std::optional<LoadError> kassaError = LoadKassa(workDir_, c.kassa, &kassaCutShort);
    if (kassaError && !kassaCutShort) {
        return kassaError;
    }
    c.indicator.ShowProgramState(kStateLoading, StateColour::Black, false);
    std::vector<std::string> warnings;
    if (auto error = ReceiptTexts::Load(workDir_, c.texts, &warnings)) {
        return error;
    }
    IncassLoad incass = LoadIncassTexts(workDir_);
    if (incass.error) {
        return incass.error;
    }
    c.incass = std::move(incass.texts);
    warnings.insert(warnings.end(), incass.warnings.begin(), incass.warnings.end());
    for (const std::string& w : warnings) {
        if (host_.note) {
            host_.note(w);
        }
    }

    // app.cfg before the booths: a booth resumed at start-up reads its options and takes
    // receipt numbers from the real image, not from the defaults.
    const AppConfigLoad appLoad = LoadAppConfig(workDir_, c.config);
    if (appLoad.error) {
        return appLoad.error;
    }
    defaultsCreated_ = appLoad.createdWithDefaults;
    // The load warning and any write error are only reported; neither stops the start-up.
    for (const std::string* w : {&appLoad.warning, &appLoad.writeError}) {
        if (!w->empty() && host_.note) {
            host_.note(*w);
        }
    }

    try {
        // The second counter returns the stored incoming-fax number and stores the next one in the
        // same Modify. Example: stored 41 returns 41 and leaves 42.
        c.dm = std::make_unique<TDMInfo>(
            workDir_, host_.clock,
            OfficeCounters{[&c] { return int(c.config.Get(kOperatorOnDuty)); },
                           [&c] {
                               return c.config.Modify([](AppConfigData& d) {
                                   const int32_t n = d.Get(kNextIncomingFax);
                                   d.Set(kNextIncomingFax, n + 1);
                                   return n;
                               });
                           },
                           [&c] { return Money(c.config.Get(kFaxPagePrice)); }});
    } catch (const std::exception& e) {
        // Any exception while opening the database becomes a LoadError that carries its message.
        return LoadError{"Error open database", e.what()};
    }
    c.journal = std::make_unique<MoneyJournal>(*c.dm);
    // The ledger takes its snapshots through MoneyStateNow, so everything that function reads must
    // already exist before the ledger commits.
    c.ledger = std::make_unique<MoneyLedger>(MoneyLedger::Dependencies{
        *c.journal, workDir_, [this] { return MoneyStateNow(); }, host_.prompt, c.Log(),
        c.dm->LastError(), host_.scheduler, host_.journalStep});
    c.env->moves = c.ledger.get();
    c.env->engine = &host_.scheduler;
    c.committingRouter.ledger = c.ledger.get();
    // After each event the committing router forwards, the panels are rechecked through this
    // callback.
    c.committingRouter.after = [this] { NotePanelChanges(); };
    c.passwords = std::make_unique<StorePasswordTable>(*c.dm);

    // The modules, with what the office offers them: each loads its files and offers its
    // services before the booths are built.
    c.controllerPorts = ControllerPortFactory{host_.makePort};
    // Everything offered here must be on the shelf before the module Load loop below, where
    // modules look services up.
    shelf_.Offer<ControllerPortFactory>(c.controllerPorts);
    shelf_.Offer<BoothRouter>(c.router);
    shelf_.Offer<StateIndicator>(c.indicator);
    shelf_.Offer<BoothEventSink>(c.committingRouter);
    shelf_.Offer<BoothArray>(c.booths);
    shelf_.Offer<ReceiptTexts>(c.texts);
    shelf_.Offer<IncassTexts>(c.incass);
    shelf_.Offer<KassaImage>(c.kassa);
    shelf_.Offer<KabinImage>(c.kabin);
    shelf_.Offer<BoothEnvironment>(*c.env);
    shelf_.Offer<MoneyLedger>(*c.ledger);
    // Reaching this point with a kassa error means it was the cut-short case, because every other
    // kassa error has already returned.
    if (kassaError) {
        c.kassaCutShort = KassaCutShort{*kassaError};
        shelf_.Offer<KassaCutShort>(*c.kassaCutShort);
    }
    shelf_.Offer<TariffLookup>(*c.tariffs);
    if (host_.dialog != nullptr) {
        shelf_.Offer<AdvanceDialogLink>(*host_.dialog);
    }
    // The first hook refreshes preferential_ from the tariff day mark; the second rechecks the
    // panels.
    c.tickHooks = BoothTickHooks{[this] { preferential_ = core_->tariffEngine->DayMark() != '0'; },
                                 [this] { NotePanelChanges(); }};
    shelf_.Offer<BoothTickHooks>(c.tickHooks);
    duty_ = std::make_unique<OfficeOnDuty>(*this);
    shelf_.Offer<OfficeDuty>(*duty_);
    c.lcdPorts = LcdPortFactory{host_.makeLcdPort};
    shelf_.Offer<LcdPortFactory>(c.lcdPorts);
    c.printing = PrintingHost{host_.printFailed, host_.printJobChanged, host_.whileWaiting,
                              host_.fiscalScheduler};
    shelf_.Offer<PrintingHost>(c.printing);
    if (host_.programServices != nullptr) {
        shelf_.OfferAll(*host_.programServices);
    }
    context_ = std::make_unique<ModuleContext>(ModuleContext{
        workDir_, host_.clock, host_.scheduler, *c.ledger, *c.dm, c.Log(), host_.prompt, c.config,
        shelf_, host_.note, [this](const std::function<void()>& work) { OnEngine(work); },
        [this](const std::function<void()>& work) { RunOnEngine(work); }, host_.whileWaiting,
        host_.stop});
    context_->windows = ownWindows_;
    // Modules load in list order. The first one to fail stops the start-up, and the modules after
    // it are neither loaded nor registered at the desk.
    for (const auto& module : modules_) {
        if (auto error = module->Load(*context_)) {
            return error;
        }
        module->RegisterDesk(moduleDesk_);
    }
    // The booths are built, and tick, in BoothsModule. The save timer runs on a thread of its
    // own when the program gives one, so a question the engine waits for never holds the files
    // back.
    ticking_ = true;
    Scheduler& saveScheduler =
        host_.saveScheduler != nullptr ? *host_.saveScheduler : host_.scheduler;
    c.saveTick = std::make_unique<PeriodicTask>(
        saveScheduler, 500, kSaveTimerFailed, [&c] { c.saver.Fire(); },
        [this] { return ticking_.load(); }, c.indicator);
    bool armed = false;
    // Start runs on the save scheduler's thread. RunOn waits for it, so `armed` is read only after
    // Start has returned.
    RunOn(saveScheduler, [&] { armed = c.saveTick->Start(); });
    if (!armed) {
        return LoadError{kMainTimerFailed, "планировщик не принял первый такт"};
    }
    // Only a start-up that went through writes anything: the money recovered (the pending
    // units handed over, the interrupted talks billed) is committed now, and the state files
    // are written from here on.
    started_ = true;
    OnEngine([&c] { c.ledger->Accept(); });
    return std::nullopt;
}

// Commits whatever the engine work staged, keeps the resulting durability for LastDurability, then
// rechecks the panels.
void Office::AfterEngineWork() {
    if (core_ && core_->ledger) {
        lastDurability_ = core_->ledger->Commit();
    }
    NotePanelChanges();
}

void Office::SetPanelsChanged(std::function<void()> changed) {
    panelsChanged_ = std::move(changed);
}

// A panel's mark is its view version, state and pending redraw; a missing booth gives the default
// mark. The callback runs once per call, however many panels changed.
void Office::NotePanelChanges() {
    if (!core_ || !panelsChanged_) {
        return;
    }
    bool changed = false;
    for (int panel = 0; panel < kBoothCount; ++panel) {
        PanelMark mark;
        if (const auto& booth = core_->booths[panel]) {
            mark = {booth->ViewVersion(), booth->State(), booth->RedrawPending()};
        }
        if (!(mark == panelMarks_[panel])) {
            panelMarks_[panel] = mark;
            changed = true;
        }
    }
    if (changed) {
        panelsChanged_();
    }
}

// The ledger's picture of the money: byte copies of both images, each journal counter as an offset
// and value pair, and the running call of every booth that has one.
MoneyState Office::MoneyStateNow() {
    OfficeCore& c = *core_;
    MoneyState state;
    const KassaData::Bytes kassa = c.kassa.Copy().ToBytes();
    const KabinData::Bytes kabin = c.kabin.Copy().ToBytes();
    state.kassa.assign(kassa.begin(), kassa.end());
    state.kabin.assign(kabin.begin(), kabin.end());
    for (I32 counter : kJournalCounters) {
        state.counters.emplace_back(counter.offset, c.config.Get(counter));
    }
    for (const auto& booth : c.booths) {
        if (booth) {
            if (std::optional<RunningCall> call = booth->RunningCallNow()) {
                state.running.push_back(std::move(*call));
            }
        }
    }
    return state;
}

void Office::OpenOwnWindowsWith(WindowOpener* windows) {
    ownWindows_ = windows;
    if (context_) {
        context_->windows = windows;
    }
}

// Any module's MainTick can end this tick by returning false. FirstTick runs only in the
// constructed phase, after every module has passed.
void Office::MainTimerTick() {
    if (!core_ || core_->indicator.WindowTimerDisabled()) {
        return;  // autonomous mode stops the main window timer for good
    }
    for (const auto& module : modules_) {
        if (!module->MainTick(*context_)) {
            return;
        }
    }
    if (phase_ == kPhaseConstructed) {
        FirstTick();
    }
}

// FirstTick moves phase_ on before anything else, so a first tick that a module stops is never
// retried.
void Office::FirstTick() {
    OfficeCore& c = *core_;
    c.Log().LogEvent(OperatorLogEvent::kProgramStart);
    phase_ = kPhaseFirstTick;

    if (defaultsCreated_) {
        host_.prompt.Ask(
            {kDefaultConfigWarning, kDefaultConfigCaption, PromptButtons::Ok, PromptIcon::Warning});
    }

    // After three failures the rest of the start-up still runs (see LoginProcedure).
    LoginProcedure();

    SetPriority();
    c.Log().LogEvent(OperatorLogEvent::kOperatorLogin);

    // Computed first with the LCD port counted as closed, then recomputed once the modules'
    // FirstTick shows whether an LcdTerminal is on the shelf.
    c.menus = MenuSetupFor(c.config, false);

    // The modules' lines open (the LCD and DTMF line); without its port the start-up stops
    // here, as without the controller's.
    for (const auto& module : modules_) {
        // Returning here leaves phase_ at kPhaseFirstTick, so the normal state text is never
        // shown.
        if (!module->FirstTick(*context_)) {
            return;
        }
    }
    c.menus = MenuSetupFor(c.config, shelf_.Find<LcdTerminal>() != nullptr);

    OnEngine([&c] {
        try {
            c.dm->tblInfo.Open();
            c.dm->tblEnterFax.Open();
        } catch (const std::exception&) {
            // the writers open their tables themselves and report through the retry loop
        }
    });

    phase_ = kPhaseRunning;
    c.indicator.ShowProgramState(kStateNormalText, StateColour::Black, false);
}

LoginResult Office::LoginProcedure() {
    OfficeCore& c = *core_;
    // Without an askPassword callback, every attempt reads as a cancel, so all three fail.
    const PasswordDialog noDialog = [] { return std::optional<std::string>(); };
    const LoginResult login =
        RunLoginProcedure(host_.askPassword ? host_.askPassword : noDialog, c.passwords.get(),
                          host_.prompt, host_.onLoginAttempt);
    if (login.LoggedIn()) {
        Login(login);
    } else {
        // Nobody is on duty now, so the exit asks nothing and saves nothing; an active
        // booth refuses it and the office goes on without an operator.
        operatorOnDuty_ = -1;
        // closeRequested_ is set only when RequestExit answers kClosing.
        closeRequested_ = RequestExit() == ExitOutcome::kClosing;
    }
    return login;
}

// The order matters: RecordShiftStart must see the previous on-duty operator before
// RegisterOperatorAtRegister registers the new one. notAdministrator_ takes the login type, so 0
// means administrator.
void Office::Login(const LoginResult& result) {
    OfficeCore& c = *core_;
    operatorOnDuty_ = result.operatorNo;
    notAdministrator_ = result.type;
    shelf_.Need<ControllerExchange>().RequestStart();
    RecordShiftStart(c.config, result.operatorNo);
    RegisterOperatorAtRegister(c.config, shelf_.Need<PrintQueue>(), shelf_.Need<FiscalFlags>(),
                               result.operatorNo);
}

// Used after start-up. The login event is logged here only on success, unlike FirstTick, which
// logs it either way.
LoginResult Office::LoginWith(std::string_view password) {
    if (!core_) {
        return {};
    }
    const LoginResult result = CheckPassword(password, core_->passwords.get(), host_.prompt);
    if (result.LoggedIn()) {
        Login(result);
        core_->Log().LogEvent(OperatorLogEvent::kOperatorLogin);
    }
    return result;
}

// Refused while privileges are already held, for any login that is not an administrator's, and
// when the operator on duty is already an administrator. The indicator's text and colour are saved
// so DropTemporaryPrivileges can restore them.
bool Office::TakeTemporaryPrivileges(std::string_view password) {
    if (!core_ || privileges_) {
        return false;
    }
    const LoginResult result = CheckPassword(password, core_->passwords.get(), host_.prompt);
    if (!result.LoggedIn() || result.type != 0 || notAdministrator_ == 0) {
        return false;
    }
    savedStateText_ = core_->indicator.Text();
    savedStateColour_ = core_->indicator.Colour();
    core_->indicator.ShowProgramState(kPrivilegesText, StateColour::Red,
                                      core_->indicator.Abnormal());
    core_->Log().LogEvent(OperatorLogEvent::kError, {kPrivilegesText});
    notAdministrator_ = 0;
    privileges_ = true;
    return true;
}

void Office::DropTemporaryPrivileges() {
    if (!core_ || !privileges_) {
        return;
    }
    core_->indicator.ShowProgramState(savedStateText_, savedStateColour_,
                                      core_->indicator.Abnormal());
    // Sets the non-administrator mark to 1, not to the type the operator logged in with.
    notAdministrator_ = 1;
    privileges_ = false;
}

void Office::SetPriority() {
    const int level = core_->config.Get(kProcessPriority);
    // Only 1 and 2 are passed on; any other level, for example 5, becomes 0.
    const int normalised = level == 1 || level == 2 ? level : 0;
    if (host_.setPriority && !host_.setPriority(normalised)) {
        // A desktop user may not raise his priority; the office still runs, only warned.
        if (host_.note) {
            host_.note(kPriorityRefused);
        }
    }
}

// The checks run in order: any active booth refuses first, even with nobody on duty. With no
// operator, the office closes without questions or saving. Then comes the warning about lost
// failed receipts, then the exit question, and only after those the modules stop, the tables close
// and the files are saved.
ExitOutcome Office::RequestExit() {
    if (!core_) {
        return ExitOutcome::kClosing;
    }
    OfficeCore& c = *core_;
    for (const BoothSnapshot& s : Snapshots()) {
        if (CountsAsActive(s, OfficeAction::kExit)) {
            host_.prompt.Ask(
                {kBoothActive, kBoothActiveCaption, PromptButtons::Ok, PromptIcon::Warning});
            return ExitOutcome::kRefused;
        }
    }
    if (operatorOnDuty_ == -1) {
        return ExitOutcome::kClosing;
    }
    // Receipts the printer failed are kept only while the program runs.
    if (const std::size_t failed = shelf_.Need<FailedPrints>().Size(); failed > 0) {
        const PromptAnswer keep =
            host_.prompt.Ask({kExitLosesFailedReceipts + std::to_string(failed),
                              kExitQuestionCaption, PromptButtons::OkCancel, PromptIcon::Warning});
        // OK and Yes both keep going; any other answer cancels the exit.
        if (keep != PromptAnswer::Ok && keep != PromptAnswer::Yes) {
            return ExitOutcome::kCancelled;
        }
    }
    const bool m130 = c.config.Get(kReceiptDevice) == kReceiptMercury130F &&
                      shelf_.Need<FiscalPipeline>().M130ConnectionOpen();
    const PromptAnswer answer =
        host_.prompt.Ask({m130 ? kExitQuestion130F : kExitQuestion, kExitQuestionCaption,
                          PromptButtons::OkCancel, PromptIcon::Question});
    if (answer != PromptAnswer::Ok && answer != PromptAnswer::Yes) {
        return ExitOutcome::kCancelled;
    }
    StopModules(StopReason::kExit);
    OnEngine([&c] {
        try {
            c.dm->tblInfo.Close();
            c.dm->tblEnterFax.Close();
        } catch (const std::exception&) {
        }
    });
    if (!c.saver.SaveAll() && host_.note) {
        host_.note(c.saver.LastError());
    }
    c.Log().LogEvent(OperatorLogEvent::kProgramEnd);
    endLogged_ = true;
    return ExitOutcome::kClosing;
}

// Modules stop in reverse list order. On shutdown their Finish step is skipped.
void Office::StopModules(StopReason reason) {
    if (!context_) {
        return;
    }
    for (auto module = modules_.rbegin(); module != modules_.rend(); ++module) {
        (*module)->Stop(*context_, reason);
    }
    if (reason == StopReason::kShutdown) {
        return;
    }
    for (auto module = modules_.rbegin(); module != modules_.rend(); ++module) {
        (*module)->Finish(*context_, reason);
    }
}

// The signal path: no questions are asked. Staged work is committed, the files are saved only
// after a start-up that went through, and the program end is logged once, provided the first tick
// ran.
void Office::Terminate() {
    if (!core_) {
        return;
    }
    OfficeCore& c = *core_;
    StopModules(StopReason::kSignal);
    OnEngine([] {});  // commits anything an operation left staged
    if (started_ && !c.saver.SaveAll() && host_.note) {
        host_.note(c.saver.LastError());
    }
    if (!endLogged_ && phase_ != kPhaseConstructed) {
        c.Log().LogEvent(OperatorLogEvent::kProgramEnd);
        endLogged_ = true;
    }
    Shutdown();
}

void Office::Shutdown() {
    if (!core_) {
        return;
    }
    // Cleared first so the save task's run condition fails from here on.
    ticking_ = false;
    OfficeCore& c = *core_;
    StopModules(StopReason::kShutdown);  // their threads end before the exchange goes
    if (c.saveTick) {
        Scheduler& saveScheduler =
            host_.saveScheduler != nullptr ? *host_.saveScheduler : host_.scheduler;
        // The save task is killed on its own scheduler, and RunOn waits until that is done.
        RunOn(saveScheduler, [&c] { c.saveTick->Kill(); });
    }
    OnEngine([this, &c] {
        // The last state goes to the journal as it is, with every second of the talks under
        // way, which the next start bills as it bills a talk a kill cut; nothing after it, so
        // taking the booths down below is not taken for their talks ending.
        if (c.ledger) {
            c.ledger->Close();
        }
        // Whatever the way out, the state files leave as the images are now; a start-up that
        // was refused leaves them as it found them.
        if (started_) {
            c.saver.Fire(true);
        }
        for (auto& booth : c.booths) {
            booth.reset();
        }
        if (context_) {
            for (auto module = modules_.rbegin(); module != modules_.rend(); ++module) {
                (*module)->Shutdown(*context_);
            }
        }
        c.saveTick.reset();
    });
    // core_ goes before the modules, and the shelf and desk are emptied last. A later Start begins
    // with nothing left over.
    core_.reset();
    while (!modules_.empty()) {
        modules_.pop_back();  // in reverse: the operator log, first in the list, goes last
    }
    context_.reset();
    shelf_ = ServiceShelf();
    moduleDesk_ = DeskRegistry();
}

std::string Office::StateText() const {
    return core_ ? core_->indicator.Text() : std::string();
}

bool Office::Autonomous() const {
    return core_ && core_->indicator.Abnormal();
}

int32_t Office::RestoredTotal() const {
    const RestoredBooths* restored = shelf_.Find<RestoredBooths>();
    return restored != nullptr ? restored->total : 0;
}

std::array<bool, kBoothCount> Office::RestoredMarks() const {
    const RestoredBooths* restored = shelf_.Find<RestoredBooths>();
    return restored != nullptr ? restored->marks : std::array<bool, kBoothCount>{};
}

// Example: operator 3 with the app log being written gives "Работает оператор - 3 (ВНИМАНИЕ!
// Запись LOG!)".
std::string Office::Caption() const {
    if (operatorOnDuty_ == -1) {
        return "Пожалуйста подождите...";
    }
    std::string caption = "Работает оператор - " + std::to_string(operatorOnDuty_);
    if (core_ && core_->config.Get(kWriteAppLog)) {
        caption += " (ВНИМАНИЕ! Запись LOG!)";
    }
    return caption;
}

KassaData Office::KassaCopy() const {
    return core_->kassa.Copy();
}

AppConfig& Office::Config() {
    return core_->config;
}

// `at` throws for a panel outside the array; an empty slot gives a default snapshot.
BoothSnapshot Office::Snapshot(int panel) {
    return OnEngine([this, panel] {
        auto& booth = core_->booths.at(panel);
        return booth ? booth->GetInfo() : BoothSnapshot{};
    });
}

std::array<BoothSnapshot, kBoothCount> Office::Snapshots() {
    return OnEngine([this] {
        std::array<BoothSnapshot, kBoothCount> out{};
        for (int panel = 0; panel < kBoothCount; ++panel) {
            if (core_->booths[panel]) {
                out[panel] = core_->booths[panel]->GetInfo();
            }
        }
        return out;
    });
}

BoothView Office::ViewOf(int panel) {
    return OnEngine([this, panel] {
        auto& booth = core_->booths.at(panel);
        return booth ? booth->View() : BoothView{};
    });
}

BoothView Office::PanelViewOf(int panel) {
    return OnEngine([this, panel] {
        auto& booth = core_->booths.at(panel);
        return booth ? booth->PanelView() : BoothView{};
    });
}

// Blocks until the engine has run the movement, then returns the durability it stored.
Durability Office::ApplyAdvanceResult(int panel, AdvanceDialogResult result) {
    const DeskMove move = DeskMoveOf(result);
    RunOnEngine([this, panel, move, result] {
        lastDurability_ = DeskMovement(panel, move, [this, panel, result] {
            shelf_.Need<AdvanceDialogActions>().Apply(panel, result);
        });
    });
    return LastDurability();
}

Durability Office::AddAdvance(int panel, int32_t amount) {
    RunOnEngine([this, panel, amount] {
        lastDurability_ = DeskMovement(panel, DeskMove::kTopUp, [this, panel, amount] {
            if (auto& booth = core_->booths.at(panel)) {
                booth->AddAdvance(amount);
            }
        });
    });
    return LastDurability();
}

// With no booth to restore (a bad panel or an empty slot), the work commits without any rollback.
// Otherwise the booth, both images and the journal counters are copied first. Line commands and
// terminal messages are held until the ledger decides. If the change was not saved, the held
// output is dropped, everything copied is put back, and an error message is queued without waiting
// for the answer.
Durability Office::DeskMovement(int panel, DeskMove move, const std::function<void()>& work) {
    OfficeCore& c = *core_;
    if (panel < 0 || panel >= kBoothCount || !c.booths[panel]) {
        work();
        const Durability durability = c.ledger->Commit();
        NotePanelChanges();
        return durability;
    }
    // What the movement may change, as it is before it.
    std::unique_ptr<Kabina> booth = c.booths[panel]->Clone();
    const KassaData kassa = c.kassa.Copy();
    const KabinData kabin = c.kabin.Copy();
    std::vector<std::pair<I32, int32_t>> counters;
    for (I32 counter : kJournalCounters) {
        counters.emplace_back(counter, c.config.Get(counter));
    }
    // The line's commands and the terminal's messages wait until the movement is kept.
    ExchangeLine& line = shelf_.Need<ExchangeLine>();
    LineTerminal& terminal = shelf_.Need<LineTerminal>();
    line.Hold();
    terminal.Hold();
    work();
    const Durability durability = c.ledger->CommitOrWithdraw();
    if (durability != Durability::kNotSaved) {
        line.SendHeld();
        terminal.SendHeld();
        NotePanelChanges();
        return durability;
    }
    line.DropHeld();
    terminal.DropHeld();
    c.booths[panel] = std::move(booth);
    c.kassa.Modify([&](KassaData& d) { d = kassa; });
    c.kabin.Modify([&](KabinData& d) { d = kabin; });
    for (const auto& [counter, value] : counters) {
        c.config.Set(counter, value);
    }
    // kAdvance and kTopUp have their own texts; any other move is reported as a settlement.
    const char* what = move == DeskMove::kAdvance ? kAdvanceNotSaved
                       : move == DeskMove::kTopUp ? kTopUpNotSaved
                                                  : kSettlementNotSaved;
    host_.prompt.AskLater({what + c.ledger->LastFailure(), std::string(kMoneyNotSavedCaption),
                           PromptButtons::Ok, PromptIcon::Error},
                          [](PromptAnswer) {});
    NotePanelChanges();
    return durability;
}

// Runs in place when there is no window poster or when already on the engine thread, with `done`
// called directly. Otherwise the movement is queued and `done` is posted back to the window. If
// the queue refuses it, the movement runs here.
void Office::PostDeskMovement(int panel, DeskMove move, std::function<void()> work,
                              std::function<void()> done) {
    auto run = [this, panel, move, work = std::move(work)] {
        lastDurability_ = DeskMovement(panel, move, work);
    };
    if (!host_.postToWindow || host_.scheduler.OnSchedulerThread()) {
        RunOnEngine(run);
        if (done) {
            done();
        }
        return;
    }
    auto post = host_.postToWindow;
    const bool taken =
        host_.scheduler.ScheduleAt(host_.scheduler.NowMs(), [run, done = std::move(done), post] {
            run();
            if (done) {
                post(done);
            }
        }) != 0;
    if (!taken) {
        RunOnEngine(run);  // the engine is gone (exit): run it here
        if (done) {
            done();
        }
    }
}

// With no completion and off the engine thread, the work is only queued, and AfterEngineWork
// commits after it. Otherwise it behaves like PostDeskMovement, except that OnEngine does the
// commit when the work runs in place.
void Office::Async(std::function<void()> work, std::function<void()> done) {
    if (!done && !host_.scheduler.OnSchedulerThread()) {
        // Nothing waits for it: posted, it still runs before any engine work asked later.
        if (host_.scheduler.ScheduleAt(host_.scheduler.NowMs(), [this, work = std::move(work)] {
                work();
                AfterEngineWork();
            }) == 0) {
            OnEngine(work);  // the engine is gone (exit): run it here
        }
        return;
    }
    if (!host_.postToWindow || host_.scheduler.OnSchedulerThread()) {
        OnEngine(work);
        if (done) {
            done();
        }
        return;
    }
    auto post = host_.postToWindow;
    const bool taken =
        host_.scheduler.ScheduleAt(host_.scheduler.NowMs(),
                                   [this, work = std::move(work), done = std::move(done), post] {
                                       work();
                                       AfterEngineWork();
                                       if (done) {
                                           post(done);
                                       }
                                   }) != 0;
    if (!taken) {
        OnEngine(work);  // the engine is gone (exit): run it here
        if (done) {
            done();
        }
    }
}

void Office::PostAdvanceResult(int panel, AdvanceDialogResult result, std::function<void()> done) {
    PostDeskMovement(
        panel, DeskMoveOf(result),
        [this, panel, result] { shelf_.Need<AdvanceDialogActions>().Apply(panel, result); },
        std::move(done));
}

void Office::PostAddAdvance(int panel, int32_t amount, std::function<void()> done) {
    PostDeskMovement(
        panel, DeskMove::kTopUp,
        [this, panel, amount] {
            if (auto& booth = core_->booths.at(panel)) {
                booth->AddAdvance(amount);
            }
        },
        std::move(done));
}

void Office::PostBoothEvent(int panel, BoothEvent event, int32_t argument,
                            std::function<void()> done) {
    Async([this, panel, event, argument] { core_->router.RaiseBoothEvent(panel, event, argument); },
          std::move(done));
}

void Office::PostDialogOpen(int panel, bool open) {
    Async(
        [this, panel, open] {
            if (auto& booth = core_->booths.at(panel)) {
                booth->SetDialogOpen(open);
            }
        },
        {});
}

// Ends the booth's talk on the engine and returns the snapshot taken after billing; an empty slot
// gives a default snapshot.
BoothSnapshot Office::BillTalkForSettlement(int panel) {
    return OnEngine([this, panel] {
        auto& booth = core_->booths.at(panel);
        if (!booth) {
            return BoothSnapshot{};
        }
        booth->EndTalkForSettlement();
        return booth->GetInfo();
    });
}

BoothSnapshot Office::LastSettled(int panel) {
    return OnEngine([this, panel] { return shelf_.Need<AdvanceDialogActions>().Settled(panel); });
}

std::size_t Office::PendingMovements() {
    // 0 without a core; otherwise the ledger's pending units, read on the engine.
    return core_ ? OnEngine([this] { return core_->ledger->PendingUnits(); }) : 0;
}

void Office::WithBooths(const std::function<void(BoothArray&)>& work) {
    OnEngine([this, &work] { work(core_->booths); });
}

}  // namespace miradel
