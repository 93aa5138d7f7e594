/*
 * Builds the office in a fixed order and then runs it. Start loads the tariff engine, kassa.dat,
 * the receipt texts, app.cfg and the database, then wires the money ledger, printers, fiscal
 * pipeline, controller exchange and optional LCD line, and loads kabin.cfg. On the engine thread
 * it recovers the money journal and builds the booths, then arms the one-second tick and the
 * half-second save tick. MainTimerTick runs FirstTick once (login, controller start, fiscal and
 * LCD start), after which SecondTick works the booths. Desk money movements go through
 * DeskMovement, which rolls booth, kassa, kabin and counters back when the ledger cannot commit.
 * RequestExit or Terminate ends in Shutdown, which closes the ledger with the last state for the
 * next start's RecoverMoney.
 */
#include "app/Office.h"

#include <thread>
#include "app/BoothLamps.h"
#include "app/KabinCheck.h"
#include "app/StoreAdapters.h"

#include "app/OfficeCore.h"
#include "booths/Billing.h"
#include "booths/BoothKindRegistry.h"
#include "common/Money.h"
#include "controller/PortStandIns.h"

namespace miradel {

using namespace appcfg;

namespace {

// The app.cfg counters that money movements move: they are kept with the money state.
constexpr I32 kJournalCounters[] = {kNextBoothReceipt, kLastCollectedReceipt, kNextIncomingFax,
                                    kNextOrderReceipt};

// Runs work on the scheduler's thread and waits for it; here when already there or when the
// scheduler takes no more work.
void RunOn(Scheduler& scheduler, const std::function<void()>& work) {
    // On the scheduler's own thread, the work runs directly: waiting there for a task posted to
    // the same thread would never return.
    if (scheduler.OnSchedulerThread()) {
        work();
        return;
    }
    // The future lets this thread wait for the task, whichever thread ends up running it.
    auto task = std::make_shared<std::packaged_task<void()>>(work);
    std::future<void> done = task->get_future();
    // A result of 0 means the scheduler refused the task, so it runs here and done.wait() still
    // returns.
    if (scheduler.ScheduleAt(scheduler.NowMs(), [task] { (*task)(); }) == 0) {
        (*task)();
    }
    done.wait();
}

}  // namespace

int MainWindowWidth(const KabinData& kabin) {
    // A panel counts as enabled when its kabin record state is non-zero.
    auto enabled = [&kabin](int a, int b) {
        return kabin.Record(a).state != 0 || kabin.Record(b).state != 0;
    };
    // The pairs are checked from the highest panels down, and the first pair with an enabled panel
    // decides. With panels 0..11 on and 12..15 off, the width is 543. Only panels 10..15 affect
    // the result.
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
    Shutdown();
}

std::optional<LoadError> Office::Start() {
    // A fresh core is built for every Start. Every failure below returns before the tick starts.
    core_ = std::make_unique<OfficeCore>(workDir_, host_);
    OfficeCore& c = *core_;

    // The tariff engine comes first: without prices the office cannot run.
    TariffLoad tariffLoad = TRFTOR::Load(workDir_, host_.clock);
    if (tariffLoad.error) {
        return LoadError{tariffLoad.error->text, tariffLoad.error->detail};
    }
    c.tariffEngine = std::move(tariffLoad.engine);
    c.tariffs = std::make_unique<TrftorTariffs>(*c.tariffEngine);
    // The preferential flag is any day mark other than '0'. SecondTick refreshes it.
    preferential_ = c.tariffEngine->DayMark() != '0';

    // A kassa.dat a power cut left short is taken from the money journal below, if it has
    // the till; anything else wrong with it stops the start-up here.
    bool kassaCutShort = false;
    // A cut-short error is kept rather than returned; it is settled after the money journal has
    // been read.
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
    // Warnings from the texts and the collection texts are passed on only when the host gives a
    // note callback.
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
    for (const std::string* w : {&appLoad.warning, &appLoad.writeError}) {
        if (!w->empty() && host_.note) {
            host_.note(*w);
        }
    }

    try {
        // The database gets three counters. The on-duty operator comes from app.cfg. The fax
        // number is read and advanced in one Modify: 41 is returned and 42 stored. The page price
        // is the third. A throwing constructor becomes a database load error.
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
        return LoadError{"Error open database", e.what()};
    }
    c.journal = std::make_unique<MoneyJournal>(*c.dm);
    // The ledger journals what MoneyStateNow images, which is the state RecoverMoney reads back on
    // the next start.
    c.ledger = std::make_unique<MoneyLedger>(MoneyLedger::Dependencies{
        *c.journal, workDir_, [this] { return MoneyStateNow(); }, host_.prompt, c.operatorLog,
        c.dm->LastError(), host_.scheduler, host_.journalStep});
    c.env.moves = c.ledger.get();
    c.env.engine = &host_.scheduler;
    // The router commits through the ledger and then notes panel changes after the events it
    // routes.
    c.committingRouter.ledger = c.ledger.get();
    c.committingRouter.after = [this] { NotePanelChanges(); };
    c.calls = std::make_unique<JournalCallRecords>(*c.ledger);
    c.passwords = std::make_unique<StorePasswordTable>(*c.dm);

    const PrinterConfigLoad printerLoad = LoadPrinterConfig(workDir_);
    // Every problem names printer.cfg itself.
    for (const std::string& p : printerLoad.problems) {
        if (host_.note) {
            host_.note(p);
        }
    }
    // Raw jobs the printer fails are handed to printFailures.
    c.printer = std::make_unique<PrintJobQueue>(
        MakePrinterBackend(printerLoad.config, workDir_),
        [&c](const RawJob& job, const std::string& error) { c.printFailures.Report(job, error); });
    c.fiscalQueue = std::make_unique<PrintQueue>(PrintQueue::Dependencies{
        c.indicator, c.operatorLog, [&c] { return c.indicator.Abnormal(); }});
    c.fiscalJobs =
        std::make_unique<FiscalJobs>(*c.dm, *c.fiscalQueue, host_.note, host_.printJobChanged);
    // The queue and fiscalJobs point at each other. The queue is built first, fiscalJobs holds it,
    // and the journal and event hooks are set on the queue afterwards.
    c.fiscalQueue->SetJournal(
        [&c](const CheckQueue& document) { return c.fiscalJobs->Journal(document); });
    c.fiscalQueue->SetJobEvents(c.fiscalJobs.get());
    c.fiscalProtocol = std::make_unique<StoreFiscalProtocol>(*c.dm);
    // The fiscal protocol flag is read from app.cfg once, at start-up.
    c.fiscalFlags.protocolOn = c.config.Get(kFiscalProtocol);
    c.fiscal = std::make_unique<FiscalPipeline>(FiscalPipeline::Dependencies{
        c.config, *c.fiscalQueue, c.fiscalFlags, *c.fiscalProtocol, host_.prompt, host_.clock,
        workDir_, [this] { FiscalLinkFailed(); }, host_.fiscalScheduler});
    c.receipts = std::make_unique<BoothReceiptPrinter>(
        BoothReceiptPrinter::Dependencies{c.texts, c.config, host_.clock, c.printer.get(),
                                          c.fiscalQueue.get(), printerLoad.config.encoding});
    c.durableReceipts =
        std::make_unique<DurableReceipts>(*c.ledger, *c.receipts, c.config, *c.fiscalJobs);

    c.fiscalCommands = std::make_unique<FiscalCommands>(c.config, *c.fiscalQueue, c.fiscalFlags);
    c.collectionPrinter = std::make_unique<OfficeCollectionPrinter>(
        *c.printer, *c.fiscalQueue, printerLoad.config.encoding, host_.whileWaiting);
    c.kassaWindow =
        std::make_unique<KassaWindowModel>(c.kassa, c.config, c.incass, c.texts.Text(15));
    // The till booking runs on the engine thread. It is noted as a collection of the taken sum
    // under the last collected receipt number, and `left` is what stays in the till.
    c.kassaWindow->SetBooker([this, &c](Money left) {
        return OnEngine([this, &c, left] {
            const Kassa::Booking booking = c.kassaWindow->BookOnTill(left);
            c.ledger->Note({MoneyMoveKind::kCollection, -1, 0, c.config.Get(kLastCollectedReceipt),
                            booking.taken, host_.clock.Now()});
            return booking;
        });
    });

    c.port = host_.makePort(c.config.Get(kComPortApp));
    // The last dependency asks whether the LCD line holds the builder's turn, which is false while
    // there is no LCD line.
    c.exchange = std::make_unique<ControllerExchange>(ControllerExchange::Dependencies{
        host_.scheduler, *c.port, c.committingRouter, c.indicator, c.operatorLog, host_.prompt,
        c.debug, nullptr, nullptr, [&c] { return c.lcd != nullptr && c.lcd->BuilderTurn(); }});
    c.line = std::make_unique<ExchangeLine>(*c.exchange);
    // The LCD line exists from here on when one of its options is on, so the lamp commands of
    // booths restored below wait in its queue; it opens on the first tick.
    if (c.config.Get(kLcdTerminals) || c.config.Get(kDtmf) || c.config.Get(kLightingControl)) {
        if (host_.makeLcdPort) {
            c.lcdPort = host_.makeLcdPort(c.config.Get(kComPortLcd));
        }
        if (!c.lcdPort) {
            c.lcdPort = std::make_unique<AbsentPort>("no LCD port in this office");
        }
        // A fault on the LCD port stops the controller exchange, and the line hands the turn back
        // through RequestTurn. The booths are redrawn on the terminals through the callback.
        c.lcd = std::make_unique<LcdTerminal>(LcdTerminal::Dependencies{
            host_.scheduler, *c.lcdPort, c.committingRouter, c.indicator, host_.prompt,
            [&c] { c.exchange->StopForPortFault(); }, [&c] { c.exchange->RequestTurn(); },
            [&c] { return c.config.Get(kDtmf) != 0; }, [&c] { return !c.indicator.Abnormal(); },
            [&c] { ShowBoothsOnTerminals(c.booths, c.config, c.terminal); }});
        c.terminal.Attach(c.lcd.get());
    }
    c.outbound = std::make_unique<NotedOutbound>(host_.note);
    // The host's dialog is used when it gives one, otherwise the core's own.
    c.services = std::make_unique<BoothServices>(
        BoothServices{*c.line, *c.tariffs, *c.calls, *c.durableReceipts, c.terminal,
                      host_.dialog != nullptr ? *host_.dialog : c.dialog, *c.outbound});
    c.actions = std::make_unique<AdvanceDialogActions>(
        AdvanceDialogActions::Dependencies{c.booths, *c.line, *c.ledger, c.config, host_.clock});
    // Kinds must be registered before BuildBooths below creates the booths.
    c.factory.RegisterBuiltKinds(*c.services);

    const KabinLoad kabinLoad = LoadKabin(workDir_, c.kabin);
    if (kabinLoad.error) {
        return kabinLoad.error;
    }
    // The records are checked only when kabin.cfg actually opened.
    if (auto error = kabinLoad.opened ? CheckKabinRecords(c.kabin.Copy()) : std::nullopt) {
        return error;  // advances are never restored from a damaged record
    }
    if (!kabinLoad.warning.empty() && host_.note) {
        host_.note(kabinLoad.warning);
    }
    // Runs on the engine thread because the booths built here belong to it. RecoverMoney may
    // replace kabin.cfg and the till from the journal, and it updates both flags.
    const std::optional<LoadError> moneyError = OnEngine([&]() -> std::optional<LoadError> {
        bool kabinOpened = kabinLoad.opened;
        bool journalHasTill = false;
        if (auto error = RecoverMoney(kabinOpened, journalHasTill)) {
            return error;
        }
        // A kassa.dat that was cut short passes only when the journal supplied the till. Other
        // kassa errors were returned earlier.
        if (kassaError && !journalHasTill) {
            return kassaError;
        }
        // Booths resume from the kabin records. TurnOf supplies each resumed booth's open turn and
        // its calls so far.
        BuiltBooths built =
            BuildBooths(kabinOpened, c.factory, c.env,
                        [this](int panel, const BoothSlotRecord& r) { return TurnOf(panel, r); });
        c.booths = std::move(built.booths);
        c.restored = built.restored;
        c.restoredTotal = built.restoredTotal;
        return std::nullopt;
    });
    if (moneyError) {
        return moneyError;
    }

    // The one-second booth tick runs from now on; it works the booths only once running.
    ticking_ = true;
    c.secondTick = std::make_unique<PeriodicTask>(
        host_.scheduler, 1000, kSecondTickFailed, [this] { SecondTick(); },
        [this] { return ticking_.load(); }, c.indicator);
    c.secondTick->SetCatchUp(true);
    // The save timer runs on a thread of its own when the program gives one, so a question
    // the engine waits for never holds the files back.
    Scheduler& saveScheduler =
        host_.saveScheduler != nullptr ? *host_.saveScheduler : host_.scheduler;
    // The save tick fires the saver every 500 ms.
    c.saveTick = std::make_unique<PeriodicTask>(
        saveScheduler, 500, kSaveTimerFailed, [&c] { c.saver.Fire(); },
        [this] { return ticking_.load(); }, c.indicator);
    bool armed = OnEngine([&] { return c.secondTick->Start(); });
    // The save task is started on its own scheduler's thread. Both starts must succeed for the
    // start-up to go on.
    RunOn(saveScheduler, [&] { armed = c.saveTick->Start() && armed; });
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

void Office::SecondTick() {
    OfficeCore& c = *core_;
    // Outside the running phase, a tick only refreshes the day mark.
    preferential_ = c.tariffEngine->DayMark() != '0';
    if (phase_ == kPhaseRunning) {
        // Each panel, including an empty one, gets a tick event; BoothRouter ignores panels with
        // no booth. The ledger is then committed once for the whole tick.
        for (int panel = 0; panel < kBoothCount; ++panel) {
            c.router.RaiseBoothEvent(panel, BoothEvent::kSecondTick, 0);
        }
        c.debug.ToggleSecondTick();
        c.ledger->Commit();
        NotePanelChanges();
    }
}

void Office::AfterEngineWork() {
    // The durability of this commit is what LastDurability reports. During start-up and shutdown
    // there may be no core or no ledger.
    if (core_ && core_->ledger) {
        lastDurability_ = core_->ledger->Commit();
    }
    NotePanelChanges();
}

void Office::SetPanelsChanged(std::function<void()> changed) {
    panelsChanged_ = std::move(changed);
}

void Office::NotePanelChanges() {
    if (!core_ || !panelsChanged_) {
        return;
    }
    bool changed = false;
    // A panel's mark is its view version, state and pending redraw, and an empty panel has the
    // default mark. The callback runs at most once per call, however many panels changed.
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

MoneyState Office::MoneyStateNow() {
    OfficeCore& c = *core_;
    MoneyState state;
    // The state is the byte images of kassa and kabin, the journal counters by offset, and the
    // running call of each booth that has one.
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

std::optional<LoadError> Office::RecoverMoney(bool& kabinOpened, bool& tillTaken) {
    OfficeCore& c = *core_;
    MoneyLedger::Recovery recovery;
    try {
        // A throw from the ledger becomes the same load error a failed database open gives.
        recovery = c.ledger->Recover();
    } catch (const std::exception& e) {
        return LoadError{"Error open database", e.what()};
    }
    if (!recovery.error.empty()) {
        return LoadError{"Error open money.pending", recovery.error};
    }
    if (recovery.pendingUnits > 0 && host_.note) {
        host_.note("Движения денег из money.pending переносятся в базу данных: " +
                   std::to_string(recovery.pendingUnits));
    }
    // Their fiscal documents keep their ids, and print as an earlier run's.
    c.fiscalJobs->TakeIdsUpTo(c.ledger->HighestPending(kPrintJobTable, "ID"));
    if (!recovery.state) {
        return std::nullopt;  // the first start with a journal: the state files are the truth
    }
    const MoneyState& state = *recovery.state;
    // The images must be exactly the file sizes, because the fixed arrays below are filled from
    // them.
    if (state.kassa.size() != KassaData::kSize || state.kabin.size() != KabinData::kSize) {
        return LoadError{"Error open database", "состояние в журнале денег повреждено"};
    }
    // A talk is billed from what was recorded of it: a recorded value no booth meters is
    // refused as a damaged state file is, never billed.
    for (const RunningCall& call : state.running) {
        if (const std::string problem = RunningCallProblem(call); !problem.empty()) {
            return LoadError{"Error open database", "журнал денег: " + problem};
        }
    }
    // The journal wins: the files may lag it (written every half second, one after the
    // other), never lead it.
    KassaData::Bytes kassaBytes{};
    std::copy(state.kassa.begin(), state.kassa.end(), kassaBytes.begin());
    KabinData::Bytes kabinBytes{};
    std::copy(state.kabin.begin(), state.kabin.end(), kabinBytes.begin());
    // The kassa image is replaced only when it differs, and the operator is told when that
    // happens.
    if (c.kassa.Copy().ToBytes() != kassaBytes) {
        c.kassa.Modify([&](KassaData& d) { d = KassaData::FromBytes(kassaBytes); });
        if (host_.note) {
            host_.note("kassa.dat расходится с журналом денег; взяты счетчики из журнала");
        }
    }
    // The till counts as taken whenever the journal held a state, even one equal to the file.
    tillTaken = true;
    // The kabin image is taken from the journal also when kabin.cfg did not open, and it is then
    // checked like the file itself.
    if (!kabinOpened || c.kabin.Copy().ToBytes() != kabinBytes) {
        c.kabin.Modify([&](KabinData& d) { d = KabinData::FromBytes(kabinBytes); });
        if (host_.note) {
            host_.note("kabin.cfg расходится с журналом денег; кабины взяты из журнала");
        }
    }
    kabinOpened = true;
    if (auto error = CheckKabinRecords(c.kabin.Copy())) {
        error->detail = "журнал денег: " + error->detail;
        return error;
    }
    // Only offsets of the four journal counters are restored; any other offset in the journal is
    // ignored.
    for (const auto& [offset, value] : state.counters) {
        for (I32 counter : kJournalCounters) {
            if (counter.offset == offset && c.config.Get(counter) != value) {
                c.config.Set(counter, value);
            }
        }
    }
    for (const RunningCall& call : state.running) {
        BillInterruptedTalk(call);
    }
    return std::nullopt;
}

void Office::BillInterruptedTalk(const RunningCall& call) {
    OfficeCore& c = *core_;
    // A running call on a panel outside 0..15 is dropped without a note.
    if (call.panel < 0 || call.panel >= kBoothCount) {
        return;
    }
    const BoothSlotRecord slot = c.kabin.Copy().Record(call.panel);
    // The talk is billed as the kind of the booth that metered it bills talks; a booth of
    // another kind in its place now is not the one that talked.
    const std::optional<BillingOptions> options = BillingOptionsFor(call.kind, c.config);
    // The slot must still hold the kind that metered the talk, and the advance the call recorded
    // as left. Otherwise the talk is only reported, and nothing is billed.
    if (!options || slot.kind != KindCode(call.kind) || slot.advance != call.advanceLeft) {
        if (host_.note) {
            host_.note("Разговор в кабине " + std::to_string(call.boothNumber) +
                       ", прерванный остановкой программы, не совпадает с записью кабины и не "
                       "оплачен");
        }
        return;
    }
    const Bill bill =
        BillTalk({call.tariff, call.elapsed, call.remaining, call.flat, call.numberLength},
                 call.advanceLeft, *options);
    if (!bill.billed) {
        return;
    }
    // An advance left of 0 marks the booth as used up; anything else leaves it switched on.
    c.kabin.Modify([&](KabinData& d) {
        d.Record(call.panel).advance = bill.advanceLeft;
        d.Record(call.panel).state =
            StateCode(bill.advanceLeft == 0 ? BoothState::kAdvanceUsedUp : BoothState::kSwitchedOn);
    });
    Kassa(c.kassa).BillBoothCall(bill.charge);
    CallRow row;
    row.call.boothNumber = call.boothNumber;
    row.call.dialled = call.digits;
    row.call.durationSeconds = bill.seconds;
    row.call.charge = bill.charge;
    row.call.start = call.start;
    row.ticket = call.ticket;
    row.operatorNumber = call.operatorNumber;
    row.advance = call.advanceTaken;
    row.rest = bill.advanceLeft;
    row.tariff = call.tariff;
    // The call row and the charge are only staged and noted here. Both reach the database with the
    // start-up's commit.
    c.ledger->Stage(RecordOf(row));
    c.ledger->Note({MoneyMoveKind::kCharge, call.panel, call.boothNumber, call.ticket, bill.charge,
                    host_.clock.Now()});
    // Its row reaches the call table with the start-up's commit, after the booth resumes.
    InfoKabin billed;
    billed.boothNumber = call.boothNumber;
    billed.SetDigits(call.digits);
    billed.duration = bill.seconds;
    billed.charge = bill.charge;
    billed.tariff = call.tariff;
    billed.year = call.start.year;
    billed.month = static_cast<uint8_t>(call.start.month);
    billed.day = static_cast<uint8_t>(call.start.day);
    billed.hour = static_cast<uint8_t>(call.start.hour);
    billed.minute = static_cast<uint8_t>(call.start.minute);
    billed.second = static_cast<uint8_t>(call.start.second);
    billed.hundredths = static_cast<uint8_t>(call.start.hundredths);
    // The billed call is kept under its ticket so that TurnOf can add it to the resumed booth's
    // history.
    interruptedCalls_[call.panel].push_back({call.ticket, billed});
    if (host_.note) {
        host_.note("Кабина " + std::to_string(call.boothNumber) + ": разговор с " + call.digits +
                   ", прерванный остановкой программы, оплачен: " + MoneyReceiptText(bill.charge) +
                   " за " + std::to_string(bill.seconds) + " с");
    }
}

std::optional<TurnHistory> Office::TurnOf(int panel, const BoothSlotRecord& record) {
    OfficeCore& c = *core_;
    try {
        const std::optional<OpenTurn> turn =
            FindOpenTurn(c.dm->APPD_MAIN(), static_cast<int16_t>(panel));
        // An open turn counts only when its booth number matches the slot record.
        if (!turn || turn->boothNumber != record.boothNumber) {
            return std::nullopt;
        }
        TurnHistory history{turn->ticket, turn->taken, CallsOfReceipt(*c.dm, turn->ticket)};
        // Calls billed from the journal are appended after the database's calls for the same
        // receipt.
        for (const auto& [ticket, call] : interruptedCalls_[panel]) {
            if (ticket == turn->ticket) {
                history.calls.push_back(call);
            }
        }
        return history;
    } catch (const std::exception& e) {
        if (host_.note) {
            host_.note("Кабина " + std::to_string(record.boothNumber) +
                       ": звонки до остановки программы не прочитаны: " + e.what());
        }
        return std::nullopt;
    }
}

void Office::MainTimerTick() {
    if (!core_ || core_->indicator.WindowTimerDisabled()) {
        return;  // autonomous mode stops the main window timer for good
    }
    // While the fiscal link is down, each tick puts the exchange into autonomous mode, shows the
    // red state and logs it. The first tick does not run.
    if (fiscalFailed_ || core_->fiscalFlags.linkFailed) {
        OfficeCore& c = *core_;
        OnEngine([&c] { c.exchange->EnterAutonomous(kLinkStopFiscal); });
        c.indicator.ShowProgramState(kFiscalLinkLost, StateColour::Red, true);
        c.operatorLog.LogEvent(OperatorLogEvent::kError, {kFiscalLinkLost});
        return;
    }
    if (phase_ == kPhaseConstructed) {
        FirstTick();
    }
}

void Office::FirstTick() {
    OfficeCore& c = *core_;
    c.operatorLog.LogEvent(OperatorLogEvent::kProgramStart);
    // The phase leaves kPhaseConstructed at once, so a later main timer tick never starts the
    // first tick again.
    phase_ = kPhaseFirstTick;

    if (defaultsCreated_) {
        host_.prompt.Ask(
            {kDefaultConfigWarning, kDefaultConfigCaption, PromptButtons::Ok, PromptIcon::Warning});
    }

    // After three failures the rest of the start-up still runs (see LoginProcedure).
    LoginProcedure();

    SetPriority();
    c.operatorLog.LogEvent(OperatorLogEvent::kOperatorLogin);

    if (!OnEngine([&c] { return c.exchange->StartExchange(); })) {
        return;  // the port is missing: the office stays inert in phase 1
    }

    const int device = c.config.Get(kReceiptDevice);
    // Only the two fiscal registers have unfinished documents to offer and a pipeline to start.
    if (device == kReceiptMercury130F || device == kReceiptMercury1141F) {
        // What an earlier run left unprinted goes first, before anything this run queues.
        const std::size_t offered = c.fiscalJobs->OfferUnfinished();
        if (offered > 0 && host_.note) {
            host_.note("Документы ККМ, не напечатанные при прошлой работе, снова в очереди: " +
                       std::to_string(offered));
        }
        const FiscalPipeline::StartResult fiscal = c.fiscal->Start();
        if (!fiscal.error.empty()) {
            host_.prompt.Ask({fiscal.error, "Error", PromptButtons::Ok, PromptIcon::Error});
        }
    }

    // The menus are set up without the LCD first, and again with it once the line has opened.
    c.menus = MenuSetupFor(c.config, false);

    // The LCD and DTMF line; without its port the start-up stops here, as without the
    // controller's.
    if (c.lcd) {
        if (!OnEngine([&c] { return c.lcd->Open(); })) {
            return;
        }
        if (c.config.Get(kLcdTerminals)) {
            LcdTextsLoad texts = LoadLcdTexts(workDir_);
            if (!texts.problem.empty() && host_.note) {
                host_.note(texts.problem);
            }
            c.lcd->SetTexts(std::move(texts.texts));
        }
        c.menus = MenuSetupFor(c.config, true);
    }

    OnEngine([&c] {
        try {
            c.dm->tblInfo.Open();
            c.dm->tblEnterFax.Open();
        } catch (const std::exception&) {
            // the writers open their tables themselves and report through the retry loop
        }
    });

    // Restored booths have their lines marked connected before the phase becomes running.
    for (int panel = 0; panel < kBoothCount; ++panel) {
        if (c.restored[panel]) {
            c.line->SetLine(panel, LineState::kConnected);
        }
    }
    phase_ = kPhaseRunning;
    OnEngine([this, &c] {
        const Money before = c.kassa.Copy().Get(kKassaBoothAdvances);
        // The kassa booth-advances total is set to what the restored booths hold, and the
        // difference is noted when Reconcile reports a change. For example, 1000 before and 1500
        // restored notes +500.
        if (Kassa(c.kassa).Reconcile(c.restoredTotal)) {
            c.ledger->Note(
                {MoneyMoveKind::kReconcile, -1, 0, 0, c.restoredTotal - before, host_.clock.Now()});
        }
    });
    c.indicator.ShowProgramState(kStateNormalText, StateColour::Black, false);
}

LoginResult Office::LoginProcedure() {
    OfficeCore& c = *core_;
    // With no host password dialog, every attempt yields no password.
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
        closeRequested_ = RequestExit() == ExitOutcome::kClosing;
    }
    return login;
}

void Office::Login(const LoginResult& result) {
    OfficeCore& c = *core_;
    // In order: the operator is set, the exchange is asked to start, the shift start is recorded,
    // and the operator is registered at the register.
    operatorOnDuty_ = result.operatorNo;
    notAdministrator_ = result.type;
    c.exchange->RequestStart();
    RecordShiftStart(c.config, result.operatorNo);
    RegisterOperatorAtRegister(c.config, *c.fiscalQueue, c.fiscalFlags, result.operatorNo);
}

LoginResult Office::LoginWith(std::string_view password) {
    if (!core_) {
        return {};
    }
    const LoginResult result = CheckPassword(password, core_->passwords.get(), host_.prompt);
    if (result.LoggedIn()) {
        Login(result);
        // FirstTick logs its own login event; this path covers the later logins.
        core_->operatorLog.LogEvent(OperatorLogEvent::kOperatorLogin);
    }
    return result;
}

void Office::FiscalLinkFailed() {
    fiscalFailed_ = true;
    if (core_ && core_->exchange) {
        core_->exchange->SetFiscalFailed(true);
    }
}

bool Office::TakeTemporaryPrivileges(std::string_view password) {
    if (!core_ || privileges_) {
        return false;
    }
    const LoginResult result = CheckPassword(password, core_->passwords.get(), host_.prompt);
    // An administrator's password (type 0) is needed, and only while a non-administrator is on
    // duty. Only one grant is held at a time.
    if (!result.LoggedIn() || result.type != 0 || notAdministrator_ == 0) {
        return false;
    }
    // The indicator's text and colour are saved so that dropping the privileges can restore them.
    savedStateText_ = core_->indicator.Text();
    savedStateColour_ = core_->indicator.Colour();
    core_->indicator.ShowProgramState(kPrivilegesText, StateColour::Red,
                                      core_->indicator.Abnormal());
    core_->operatorLog.LogEvent(OperatorLogEvent::kError, {kPrivilegesText});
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
    notAdministrator_ = 1;
    privileges_ = false;
}

void Office::SetPriority() {
    const int level = core_->config.Get(kProcessPriority);
    // Only levels 1 and 2 pass through; any other level, such as 5, becomes 0.
    const int normalised = level == 1 || level == 2 ? level : 0;
    if (host_.setPriority && !host_.setPriority(normalised)) {
        // A desktop user may not raise his priority; the office still runs, only warned.
        if (host_.note) {
            host_.note(kPriorityRefused);
        }
    }
}

ExitOutcome Office::RequestExit() {
    if (!core_) {
        return ExitOutcome::kClosing;
    }
    OfficeCore& c = *core_;
    // An active booth refuses the exit before anything is asked.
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
    if (const std::size_t failed = FailedReceiptCount(); failed > 0) {
        const PromptAnswer keep =
            host_.prompt.Ask({kExitLosesFailedReceipts + std::to_string(failed),
                              kExitQuestionCaption, PromptButtons::OkCancel, PromptIcon::Warning});
        if (keep != PromptAnswer::Ok && keep != PromptAnswer::Yes) {
            return ExitOutcome::kCancelled;
        }
    }
    // The 130Ф question is asked only when that register is configured and its connection is open.
    const bool m130 =
        c.config.Get(kReceiptDevice) == kReceiptMercury130F && c.fiscal->M130ConnectionOpen();
    const PromptAnswer answer =
        host_.prompt.Ask({m130 ? kExitQuestion130F : kExitQuestion, kExitQuestionCaption,
                          PromptButtons::OkCancel, PromptIcon::Question});
    if (answer != PromptAnswer::Ok && answer != PromptAnswer::Yes) {
        return ExitOutcome::kCancelled;
    }
    // The stop order: terminal messages are flushed, the exchange and LCD line stop, queued fiscal
    // documents print, the pipeline stops, tables close, files save, and the end is logged.
    // endLogged_ keeps Terminate from logging the end a second time.
    FinishTerminalMessages();
    c.exchange->SetApplicationRunning(false);
    c.exchange->StopTimers();
    StopLcdLine();
    FinishFiscalDocuments();
    c.fiscal->Stop();  // closes a 130Ф session on the worker's own thread first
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
    c.operatorLog.LogEvent(OperatorLogEvent::kProgramEnd);
    endLogged_ = true;
    return ExitOutcome::kClosing;
}

void Office::StopLcdLine() {
    OfficeCore& c = *core_;
    OnEngine([&c] {
        if (c.lcd) {
            c.lcd->Stop();
        }
    });
}

// Returns true when the stop signal came during the wait. Without a stop object, it sleeps and
// returns false.
bool Office::ExitWaitStep(std::chrono::milliseconds ms) {
    if (host_.whileWaiting) {
        host_.whileWaiting();
    }
    if (host_.stop != nullptr) {
        return host_.stop->WaitFor(ms);
    }
    std::this_thread::sleep_for(ms);
    return false;
}

void Office::FinishFiscalDocuments() {
    OfficeCore& c = *core_;
    // The register prints what is queued while it works; a document it cannot take stays in
    // the print-job journal for the next start. Nothing queued is ever dropped.
    constexpr int kSteps = 1200;  // 100 ms each: two minutes at most
    std::size_t shown = 0;
    // Waits until the queue empties, the pipeline stops, the worker fails, a stop is requested, or
    // the 1200 steps run out.
    for (int step = 0; step < kSteps && c.fiscal->Running() && !c.fiscalQueue->WorkerFailing() &&
                       !StopRequested();
         ++step) {
        const std::size_t left = c.fiscalQueue->DocumentCount();
        if (c.fiscalQueue->Empty()) {
            break;
        }
        // The indicator is rewritten only when the count changes.
        if (left != shown) {
            shown = left;
            c.indicator.ShowProgramState(kExitPrinting + std::to_string(left), StateColour::Red,
                                         c.indicator.Abnormal());
        }
        if (ExitWaitStep(std::chrono::milliseconds(100))) {
            break;
        }
    }
    const std::size_t left = c.fiscalQueue->DocumentCount();
    // The operator is told about documents left for the next start, but not when a stop signal
    // ended the wait.
    if (!c.fiscalQueue->Empty() && !StopRequested()) {
        host_.prompt.Ask({kExitPrintsLater + std::to_string(left), kExitQuestionCaption,
                          PromptButtons::Ok, PromptIcon::Information});
    }
}

void Office::FinishTerminalMessages() {
    OfficeCore& c = *core_;
    if (!c.lcd) {
        return;
    }
    // Not cut short by a stop signal: it is part of the orderly end, and short.
    constexpr int kSteps = 150;  // 20 ms each: three seconds at most
    for (int step = 0; step < kSteps; ++step) {
        // AllSent is read on the engine thread every 20 ms until the line reports everything sent.
        if (RunOnEngine([&c] { return c.lcd->AllSent(); })) {
            return;
        }
        if (host_.whileWaiting) {
            host_.whileWaiting();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Office::Terminate() {
    if (!core_) {
        return;
    }
    OfficeCore& c = *core_;
    // Terminal messages are flushed, and the files saved, only after a start-up that went through.
    if (started_) {
        FinishTerminalMessages();
    }
    if (c.exchange) {
        c.exchange->SetApplicationRunning(false);
        c.exchange->StopTimers();
    }
    StopLcdLine();
    if (c.fiscal) {
        c.fiscal->Stop();
    }
    // An empty engine task makes this thread wait for the work already queued on the engine.
    OnEngine([] {});  // commits anything an operation left staged
    if (started_ && !c.saver.SaveAll() && host_.note) {
        host_.note(c.saver.LastError());
    }
    // The end is logged once, and only when the first tick ran.
    if (!endLogged_ && phase_ != kPhaseConstructed) {
        c.operatorLog.LogEvent(OperatorLogEvent::kProgramEnd);
        endLogged_ = true;
    }
    Shutdown();
}

void Office::Shutdown() {
    // core_ is reset at the end, so a second call returns here.
    if (!core_) {
        return;
    }
    // Cleared first, so the periodic tasks stop working the booths before anything is torn down.
    ticking_ = false;
    OfficeCore& c = *core_;
    if (c.fiscal) {
        c.fiscal->Stop();  // its failure report reaches the exchange, which goes next
    }
    if (c.saveTick) {
        Scheduler& saveScheduler =
            host_.saveScheduler != nullptr ? *host_.saveScheduler : host_.scheduler;
        // The save task is killed on the thread that runs it.
        RunOn(saveScheduler, [&c] { c.saveTick->Kill(); });
    }
    OnEngine([this, &c] {
        if (c.secondTick) {
            c.secondTick->Kill();
        }
        if (c.exchange) {
            c.exchange->SetApplicationRunning(false);
            c.exchange->StopTimers();
        }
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
        c.debugModel.reset();
        // The terminal is detached before the LCD line goes. The line goes before its port, which
        // it holds by reference, and before the exchange, which its callbacks call.
        c.terminal.Attach(nullptr);
        c.lcd.reset();
        c.lcdPort.reset();
        c.exchange.reset();
        c.secondTick.reset();
        c.saveTick.reset();
    });
    core_.reset();
}

std::string Office::StateText() const {
    return core_ ? core_->indicator.Text() : std::string();
}

bool Office::Autonomous() const {
    return core_ && core_->indicator.Abnormal();
}

int32_t Office::RestoredTotal() const {
    return core_ ? core_->restoredTotal : 0;
}

std::array<bool, kBoothCount> Office::RestoredMarks() const {
    return core_ ? core_->restored : std::array<bool, kBoothCount>{};
}

std::string Office::Caption() const {
    // -1 means nobody is on duty, so a waiting caption is shown.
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
    // Needs a core, so it is used only between a Start and the Shutdown.
    return core_->kassa.Copy();
}

AppConfig& Office::Config() {
    return core_->config;
}

BoothSnapshot Office::Snapshot(int panel) {
    return OnEngine([this, panel] {
        // at() throws std::out_of_range for a panel outside 0..15. An empty panel gives a default
        // snapshot.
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

Durability Office::ApplyAdvanceResult(int panel, AdvanceDialogResult result) {
    const DeskMove move = DeskMoveOf(result);
    // RunOnEngine returns only after the movement ran, so LastDurability reads its result.
    RunOnEngine([this, panel, move, result] {
        lastDurability_ = DeskMovement(
            panel, move, [this, panel, result] { core_->actions->Apply(panel, result); });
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

Durability Office::DeskMovement(int panel, DeskMove move, const std::function<void()>& work) {
    OfficeCore& c = *core_;
    // With no booth on the panel, nothing is saved first and nothing can be rolled back; the work
    // is simply committed.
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
    // Controller and terminal commands are held until the ledger decides. They are sent only when
    // the movement was saved, so a withdrawn movement reaches no device.
    c.line->Hold();
    c.terminal.Hold();
    work();
    const Durability durability = c.ledger->CommitOrWithdraw();
    if (durability != Durability::kNotSaved) {
        c.line->SendHeld();
        c.terminal.SendHeld();
        NotePanelChanges();
        return durability;
    }
    c.line->DropHeld();
    c.terminal.DropHeld();
    // On kNotSaved, the booth clone, both images and the counters go back to their state before
    // the work.
    c.booths[panel] = std::move(booth);
    c.kassa.Modify([&](KassaData& d) { d = kassa; });
    c.kabin.Modify([&](KabinData& d) { d = kabin; });
    for (const auto& [counter, value] : counters) {
        c.config.Set(counter, value);
    }
    const char* what = move == DeskMove::kAdvance ? kAdvanceNotSaved
                       : move == DeskMove::kTopUp ? kTopUpNotSaved
                                                  : kSettlementNotSaved;
    // The error is asked later, with no action on the answer, while the rolled-back state stays.
    host_.prompt.AskLater({what + c.ledger->LastFailure(), std::string(kMoneyNotSavedCaption),
                           PromptButtons::Ok, PromptIcon::Error},
                          [](PromptAnswer) {});
    NotePanelChanges();
    return durability;
}

void Office::PostDeskMovement(int panel, DeskMove move, std::function<void()> work,
                              std::function<void()> done) {
    auto run = [this, panel, move, work = std::move(work)] {
        lastDurability_ = DeskMovement(panel, move, work);
    };
    // With no window to post to, or already on the engine thread, the movement runs here and done
    // is called here.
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

void Office::Async(std::function<void()> work, std::function<void()> done) {
    // With nothing waiting for the result, the work is only posted. AfterEngineWork commits it and
    // notes the panel changes.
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
    // The work runs on the engine; its commit and panel notes follow, and then done is posted to
    // the window thread.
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
        panel, DeskMoveOf(result), [this, panel, result] { core_->actions->Apply(panel, result); },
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

void Office::DrainReceiptPrinter() {
    if (core_ && core_->printer) {
        core_->printer->Drain();
    }
}

BoothSnapshot Office::BillTalkForSettlement(int panel) {
    // The talk is ended first, so the snapshot returned shows the booth after its billing.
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
    return OnEngine([this, panel] { return core_->actions->Settled(panel); });
}

std::size_t Office::PendingMovements() {
    // Without a core there are no pending movements to count.
    return core_ ? OnEngine([this] { return core_->ledger->PendingUnits(); }) : 0;
}

void Office::WithBooths(const std::function<void(BoothArray&)>& work) {
    // The work gets the booth array on the engine thread and must not keep it past the call.
    OnEngine([this, &work] { work(core_->booths); });
}

}  // namespace miradel
