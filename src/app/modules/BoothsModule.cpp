/*
 * Starts the booths at program load. Load wires their services and kinds onto the shelf and loads
 * kabin.cfg. On the engine thread it then recovers the money journal and builds the booths, and
 * only after that arms the one-second tick. RecoverMoney lets the journal's saved state replace
 * the kassa and kabin images and the journal counters, and bills talks a stop cut short. Those
 * billed talks are kept per panel, so TurnOf, called while the booths are built, can rebuild each
 * resumed booth's turn from the database, money.pending and those talks. FirstTick then connects
 * the restored booths' lines and reconciles the till with their advances.
 */
#include "app/modules/BoothsModule.h"

#include <algorithm>

#include "app/wiring/KabinCheck.h"
#include "app/wiring/StateIndicator.h"
#include "app/wiring/StoreAdapters.h"
#include "app/wiring/ledger/FiscalJobs.h"
#include "app/wiring/ledger/JournalCounters.h"
#include "booths/Billing.h"
#include "booths/BoothKindRegistry.h"
#include "common/Money.h"
#include "controller/ExchangeDebugView.h"
#include "module/OfficeDuty.h"
#include "state/KabinCfg.h"
#include "state/Kassa.h"
#include "state/KassaDat.h"
#include "state/StateFiles.h"
#include "store/JournalRows.h"

namespace miradel {

using namespace appcfg;

// Must run before every other method: they all reach the office through context_ and ledger_,
// which are set here.
std::optional<LoadError> BoothsModule::Load(ModuleContext& context) {
    context_ = &context;
    ServiceShelf& shelf = context.shelf;
    BoothArray& booths = shelf.Need<BoothArray>();
    ledger_ = &shelf.Need<MoneyLedger>();
    calls_ = std::make_unique<JournalCallRecords>(context.ledger);
    outbound_ = std::make_unique<NotedOutbound>(context.note, &shelf);
    // The advance dialog is optional on the shelf. Without it, the booths get the module's own
    // noDialog_.
    AdvanceDialogLink* dialog = shelf.Find<AdvanceDialogLink>();
    // BoothServices holds references to *calls_ and *outbound_, which are owned by this module and
    // live as long as it does.
    services_ = std::make_unique<BoothServices>(
        BoothServices{shelf.Need<ControllerLine>(), shelf.Need<TariffLookup>(), *calls_,
                      shelf.Need<BoothReceipts>(), shelf.Need<BoothTerminal>(),
                      dialog != nullptr ? *dialog : noDialog_, *outbound_, &shelf});
    actions_ = std::make_unique<AdvanceDialogActions>(AdvanceDialogActions::Dependencies{
        booths, shelf.Need<ControllerLine>(), context.ledger, context.config, context.clock});
    // The kinds are registered before the factory is offered, so no one sees an empty factory.
    factory_.RegisterBuiltKinds(*services_);
    shelf.Offer<AdvanceDialogActions>(*actions_);
    shelf.Offer<BoothFactory>(factory_);
    // Offered by reference while still empty. The engine step below fills it, and readers see the
    // filled values.
    shelf.Offer<RestoredBooths>(restored_);

    KabinImage& kabin = shelf.Need<KabinImage>();
    // A load error stops the start-up before any journal work is done.
    const KabinLoad kabinLoad = LoadKabin(context.workDir, kabin);
    if (kabinLoad.error) {
        return kabinLoad.error;
    }
    // The records are checked only when kabin.cfg was opened; when it was not, there is nothing to
    // check yet.
    if (auto error = kabinLoad.opened ? CheckKabinRecords(kabin.Copy()) : std::nullopt) {
        return error;  // advances are never restored from a damaged record
    }
    if (!kabinLoad.warning.empty()) {
        context.Note(kabinLoad.warning);
    }
    std::optional<LoadError> moneyError;
    // The lambda writes moneyError and the booths, and the check below reads moneyError.
    context.onEngine([&] {
        // A local copy, because RecoverMoney sets it true once the journal has supplied the kabin
        // image.
        bool kabinOpened = kabinLoad.opened;
        bool tillTaken = false;
        if ((moneyError = RecoverMoney(kabinOpened, tillTaken))) {
            return;
        }
        // kassa.dat a power cut left short is the journal's to replace; without it the
        // start-up stops here with the file's error.
        if (const KassaCutShort* cut = shelf.Find<KassaCutShort>(); cut && !tillTaken) {
            moneyError = cut->error;
            return;
        }
        // BuildBooths calls TurnOf for resumed booths. RecoverMoney has run first, so
        // interruptedCalls_ already holds the talks it billed.
        BuiltBooths built =
            BuildBooths(kabinOpened, factory_, shelf.Need<BoothEnvironment>(),
                        [this](int panel, const BoothSlotRecord& r) { return TurnOf(panel, r); });
        booths = std::move(built.booths);
        restored_.marks = built.restored;
        restored_.total = built.restoredTotal;
    });
    if (moneyError) {
        return moneyError;
    }

    // The one-second booth tick runs from now on; it works the booths only once the office
    // runs.
    ticking_ = true;
    secondTick_ = std::make_unique<PeriodicTask>(
        context.engine, 1000, kSecondTickFailed, [this] { SecondTick(); },
        [this] { return ticking_.load(); }, shelf.Need<StateIndicator>());
    secondTick_->SetCatchUp(true);
    bool armed = false;
    // Started on the engine thread. If the scheduler refuses, Load fails with the main-timer
    // error.
    context.onEngine([this, &armed] { armed = secondTick_->Start(); });
    if (!armed) {
        return LoadError{kMainTimerFailed, "планировщик не принял первый такт"};
    }
    return std::nullopt;
}

// The everySecond hook runs every tick, even while the office is not running. The booths are
// worked only when an OfficeDuty is on the shelf and it is running.
void BoothsModule::SecondTick() {
    ServiceShelf& shelf = context_->shelf;
    const BoothTickHooks* hooks = shelf.Find<BoothTickHooks>();
    if (hooks != nullptr && hooks->everySecond) {
        hooks->everySecond();
    }
    const OfficeDuty* duty = shelf.Find<OfficeDuty>();
    if (duty == nullptr || !duty->Running()) {
        return;
    }
    BoothEventSink& router = shelf.Need<BoothRouter>();
    // Every panel gets one second event before the single commit below, so one commit covers all
    // the moves of that second.
    for (int panel = 0; panel < kBoothCount; ++panel) {
        router.RaiseBoothEvent(panel, BoothEvent::kSecondTick, 0);
    }
    shelf.Need<ExchangeDebugView>().ToggleSecondTick();
    ledger_->Commit();
    // Runs after the commit, so its listeners see the second's moves already committed.
    if (hooks != nullptr && hooks->ticked) {
        hooks->ticked();
    }
}

// Only the booths marked at start-up have their lines set to connected.
bool BoothsModule::FirstTick(ModuleContext& context) {
    ControllerLine& line = context.shelf.Need<ControllerLine>();
    for (int panel = 0; panel < kBoothCount; ++panel) {
        if (restored_.marks[panel]) {
            line.SetLine(panel, LineState::kConnected);
        }
    }
    KassaImage& kassa = context.shelf.Need<KassaImage>();
    context.onEngine([this, &context, &kassa] {
        // The reconcile move is the change in booth advances the till held. For example, 500
        // before and 800 restored notes +300, and only when Reconcile reports it changed
        // something.
        const Money before = kassa.Copy().Get(kKassaBoothAdvances);
        if (Kassa(kassa).Reconcile(restored_.total)) {
            context.ledger.Note({MoneyMoveKind::kReconcile, -1, 0, 0, restored_.total - before,
                                 context.clock.Now()});
        }
    });
    return true;
}

// Only a shutdown stops the tick from running. Other stops leave it ticking, and SecondTick skips
// the booths through OfficeDuty.
void BoothsModule::Stop(ModuleContext& /*context*/, StopReason reason) {
    if (reason == StopReason::kShutdown) {
        ticking_ = false;
    }
}

// The task is killed before it is destroyed, and both steps are skipped when no task was made.
void BoothsModule::Shutdown(ModuleContext& /*context*/) {
    if (secondTick_) {
        secondTick_->Kill();
    }
    secondTick_.reset();
}

std::optional<LoadError> BoothsModule::RecoverMoney(bool& kabinOpened, bool& tillTaken) {
    KassaImage& kassa = context_->shelf.Need<KassaImage>();
    KabinImage& kabin = context_->shelf.Need<KabinImage>();
    MoneyLedger::Recovery recovery;
    // A throwing recovery becomes a load error instead of leaving the start-up.
    try {
        recovery = ledger_->Recover();
    } catch (const std::exception& e) {
        return LoadError{"Error open database", e.what()};
    }
    if (!recovery.error.empty()) {
        return LoadError{"Error open money.pending", recovery.error};
    }
    if (recovery.pendingUnits > 0) {
        context_->Note("Движения денег из money.pending переносятся в базу данных: " +
                       std::to_string(recovery.pendingUnits));
    }
    // Their fiscal documents keep their ids, and print as an earlier run's.
    context_->shelf.Need<FiscalJobs>().TakeIdsUpTo(ledger_->HighestPending(kPrintJobTable, "ID"));
    // Here tillTaken stays false and kabinOpened stays as loaded, so a short kassa.dat still stops
    // the start-up.
    if (!recovery.state) {
        return std::nullopt;  // the first start with a journal: the state files are the truth
    }
    const MoneyState& state = *recovery.state;
    // Sizes must match the state files exactly; anything else is treated as damage, and nothing
    // has been changed yet.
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
    // The kassa image is rewritten only when it differs, and only then is a note left.
    if (kassa.Copy().ToBytes() != kassaBytes) {
        kassa.Modify([&](KassaData& d) { d = KassaData::FromBytes(kassaBytes); });
        context_->Note("kassa.dat расходится с журналом денег; взяты счетчики из журнала");
    }
    // Set even when the bytes already matched, because the image now is the journal's till.
    tillTaken = true;
    // The kabin image is also replaced when kabin.cfg could not be opened, and from then on it
    // counts as opened.
    if (!kabinOpened || kabin.Copy().ToBytes() != kabinBytes) {
        kabin.Modify([&](KabinData& d) { d = KabinData::FromBytes(kabinBytes); });
        context_->Note("kabin.cfg расходится с журналом денег; кабины взяты из журнала");
    }
    kabinOpened = true;
    // The journal's kabin records go through the same check as the file's, with the error marked
    // as coming from the journal.
    if (auto error = CheckKabinRecords(kabin.Copy())) {
        error->detail = "журнал денег: " + error->detail;
        return error;
    }
    // Only offsets found in kJournalCounters are applied, and only values that differ are set. Any
    // other offset is ignored.
    for (const auto& [offset, value] : state.counters) {
        for (I32 counter : kJournalCounters) {
            if (counter.offset == offset && context_->config.Get(counter) != value) {
                context_->config.Set(counter, value);
            }
        }
    }
    // Billing runs last, against kabin records that now equal the journal's.
    for (const RunningCall& call : state.running) {
        BillInterruptedTalk(call);
    }
    return std::nullopt;
}

void BoothsModule::BillInterruptedTalk(const RunningCall& call) {
    KassaImage& kassa = context_->shelf.Need<KassaImage>();
    KabinImage& kabin = context_->shelf.Need<KabinImage>();
    // A talk recorded for a panel outside the booth range is skipped without a note.
    if (call.panel < 0 || call.panel >= kBoothCount) {
        return;
    }
    const BoothSlotRecord slot = kabin.Copy().Record(call.panel);
    // The talk is billed as the kind of the booth that metered it bills talks; a booth of
    // another kind in its place now is not the one that talked.
    const std::optional<BillingOptions> options = BillingOptionsFor(call.kind, context_->config);
    // The talk is billed only when its kind still has billing options, the slot holds that kind,
    // and the slot's advance equals what the talk recorded as left.
    if (!options || slot.kind != KindCode(call.kind) || slot.advance != call.advanceLeft) {
        context_->Note("Разговор в кабине " + std::to_string(call.boothNumber) +
                       ", прерванный остановкой программы, не совпадает с записью кабины и не "
                       "оплачен");
        return;
    }
    const Bill bill =
        BillTalk({call.tariff, call.elapsed, call.remaining, call.flat, call.numberLength},
                 call.advanceLeft, *options);
    // An unbilled talk changes nothing: no slot update, no till booking, no row.
    if (!bill.billed) {
        return;
    }
    kabin.Modify([&](KabinData& d) {
        d.Record(call.panel).advance = bill.advanceLeft;
        // A bill that uses up the advance leaves the booth as advance-used-up; otherwise it stays
        // switched on.
        d.Record(call.panel).state =
            StateCode(bill.advanceLeft == 0 ? BoothState::kAdvanceUsedUp : BoothState::kSwitchedOn);
    });
    // The till books what the charge took of the part of the advance it holds.
    Money tillSpent = 0;
    switch (KindTraits(call.kind).till) {
        case TillBooking::kWholeTurn:
            tillSpent = bill.charge;
            break;
        case TillBooking::kTopUpsOnly:
            // Example: first advance 100, taken 300, 250 left before the bill, so held =
            // clamp(200, 0, 250) = 200. A bill leaving 120 books 80; one leaving 230 books 0.
            // Without a turn history, 0 is booked.
            if (const std::optional<TurnHistory> turn = TurnOf(call.panel, slot)) {
                const Money held =
                    std::clamp(turn->advanceTaken - turn->firstAdvance, 0, call.advanceLeft);
                tillSpent = held - std::min(held, bill.advanceLeft);
            }
            break;
        case TillBooking::kNone:
            break;
    }
    Kassa(kassa).BillBoothCall(tillSpent);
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
    // The row is staged and the charge noted here; the commit happens later in the start-up.
    context_->ledger.Stage(RecordOf(row));
    context_->ledger.Note({MoneyMoveKind::kCharge, call.panel, call.boothNumber, call.ticket,
                           bill.charge, context_->clock.Now()});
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
    // Kept by panel and receipt, so TurnOf can count this talk before its row is in the call
    // table.
    interruptedCalls_[call.panel].push_back({call.ticket, billed});
    context_->Note("Кабина " + std::to_string(call.boothNumber) + ": разговор с " + call.digits +
                   ", прерванный остановкой программы, оплачен: " + MoneyReceiptText(bill.charge) +
                   " за " + std::to_string(bill.seconds) + " с");
}

// Any exception from the store or the journal becomes a note and no history, rather than a failed
// start-up.
std::optional<TurnHistory> BoothsModule::TurnOf(int panel, const BoothSlotRecord& record) {
    try {
        const std::optional<OpenTurn> stored =
            FindOpenTurn(context_->store.APPD_MAIN(), static_cast<int16_t>(panel));
        // Starts from the database's open turn, or an empty one that counts as closed.
        OpenTurn turn = stored.value_or(OpenTurn{});
        bool open = stored.has_value();
        // What money.pending held comes after what the database has: it may open, top up or
        // settle a turn the database does not show yet.
        ledger_->VisitPending([&](const JournalUnit& unit) {
            for (const MoneyMove& move : unit.moves) {
                if (move.panel != panel) {
                    continue;
                }
                if (move.kind == MoneyMoveKind::kAdvance) {
                    turn = OpenTurn{move.ticket, move.boothNumber, move.amount, move.amount};
                    open = true;
                } else if (move.kind == MoneyMoveKind::kTopUp) {
                    turn.taken += move.amount;
                } else if (move.kind == MoneyMoveKind::kSettle) {
                    open = false;
                }
            }
        });
        // A turn open for a different booth number than the slot now holds is not this booth's
        // turn.
        if (!open || turn.boothNumber != record.boothNumber) {
            return std::nullopt;
        }
        // The calls are gathered from the call table, then from pending journal rows, then from
        // the talks billed at start-up.
        TurnHistory history{turn.ticket, turn.taken, CallsOfReceipt(context_->store, turn.ticket),
                            turn.first};
        ledger_->VisitPending([&](const JournalUnit& unit) {
            for (const JournalRecord& row : unit.rows) {
                if (std::optional<InfoKabin> call = CallOfReceipt(row, turn.ticket)) {
                    history.calls.push_back(*call);
                }
            }
        });
        for (const auto& [ticket, call] : interruptedCalls_[panel]) {
            if (ticket == turn.ticket) {
                history.calls.push_back(call);
            }
        }
        return history;
    } catch (const std::exception& e) {
        context_->Note("Кабина " + std::to_string(record.boothNumber) +
                       ": звонки до остановки программы не прочитаны: " + e.what());
        return std::nullopt;
    }
}

}  // namespace miradel
