// The advance booth's construction, what it tells of itself, the advance added to it and its
// resume at start-up, its terminal, its hooks and helpers. The events are in
// AdvanceBoothEvents.cpp, the transitions in AdvanceBoothTransitions.cpp.
#include "booths/advance/AdvanceBooth.h"

#include <algorithm>

#include "booths/BoothKindRegistry.h"
#include "common/Money.h"
#include "state/Kassa.h"

namespace miradel {

using namespace appcfg;
using S = BoothState;

// Counts ticks only while raised; on reaching limit the block lifts and the count starts again.
// Example: with limit 3, the block lifts on the third tick.
void InductorBlock::Tick(int32_t limit) {
    if (raised && ++seconds >= limit) {
        raised = false;
        seconds = 0;
    }
}

// The screen keeps rules.number.keptDigits digits for this panel, and number_ starts from the
// rules' number settings.
AdvanceBooth::AdvanceBooth(BoothKind kind, int panel, int16_t boothNumber, BoothEnvironment& env,
                           BoothServices& services, const AdvanceBoothRules& rules)
    : Kabina(panel, boothNumber, env),
      services_(services),
      rules_(rules),
      number_(rules.number),
      screen_(services.terminal, env.config, panel,
              static_cast<std::size_t>(rules.number.keptDigits)) {
    SetUpAsKind(kind);
}

BoothSnapshot AdvanceBooth::GetInfo() {
    BoothSnapshot s;
    s.state = State();
    s.boothNumber = BoothNumber();
    s.panel = Panel();
    s.advanceLeft = account_.left;
    s.advanceTaken = account_.taken;
    s.calls = static_cast<int16_t>(account_.calls.size());
    s.kind = Kind();
    s.receiptNumber = account_.receiptNumber;
    s.digits = number_.Digits();
    s.records = account_.calls;
    return s;
}

void AdvanceBooth::Resume(int32_t advance, const TurnHistory* history) {
    // A history that cannot be this turn's (less paid in than is left) is not taken.
    const bool fits = history != nullptr && history->advanceTaken >= advance &&
                      history->calls.size() <= static_cast<std::size_t>(kMaxCallRecords);
    // resumedTurn_ is set only for the switch-on run here and cleared after it, so a later
    // switch-on opens a fresh turn. A history with more calls than kMaxCallRecords is not taken
    // either.
    resuming_ = true;
    resumedTurn_ = fits ? history : nullptr;
    HandleEvent(BoothEvent::kSwitchOn, advance);
    resumedTurn_ = nullptr;
    resuming_ = false;
}

// Returns nothing outside talk, and otherwise the talk in progress, including the booth's kind.
std::optional<RunningCall> AdvanceBooth::RunningCallNow() const {
    if (State() != S::kTalk) {
        return std::nullopt;
    }
    RunningCall call;
    call.panel = static_cast<int16_t>(Panel());
    call.boothNumber = BoothNumber();
    call.ticket = account_.receiptNumber;
    call.digits = number_.Digits();
    call.tariff = meter_.tariff;
    call.elapsed = meter_.elapsed;
    call.remaining = meter_.remaining;
    call.flat = number_.Flat();
    call.numberLength = number_.NumberLength();
    call.advanceLeft = account_.left;
    call.advanceTaken = account_.taken;
    call.operatorNumber = Env().config.Get(kOperatorOnDuty);
    call.start = {current_.year,   current_.month,  current_.day,        current_.hour,
                  current_.minute, current_.second, current_.hundredths, 0};
    call.start.weekday = WeekdayOf(call.start.year, call.start.month, call.start.day);
    call.kind = Kind();
    return call;
}

// A running talk is billed so the settlement sees its charge.
void AdvanceBooth::EndTalkForSettlement() {
    if (State() == S::kTalk) {
        HangUpAndBill();
    }
}

// Clears the money hint and writes the new advance left to the switched-on slot. The till booking
// depends on the kind. During talk, the meter adds the seconds the money buys.
void AdvanceBooth::AddAdvance(int32_t amount) {
    if (State() == S::kSwitchedOff) {
        return;
    }
    account_.TopUp(amount);
    SetMoneyHint("");
    WriteSlot(S::kSwitchedOn, account_.left);
    BookTopUpOnTill(amount);
    NoteMove(MoneyMoveKind::kTopUp, account_.receiptNumber, amount);
    if (State() == S::kTalk) {
        meter_.TopUp(amount);
        Lcd(LcdMessage::kTalk, meter_.remaining);
    } else {
        ShowAdvanceLeft();
        Lcd(LcdMessage::kSwitchedOn, account_.left);
    }
    if (Option(kPrintAdvance)) {
        PrintAdvanceReceipt();
    }
}

// Posts the screen again, with the seconds left while a talk runs.
void AdvanceBooth::ShowOnTerminal() {
    if (rules_.terminal) {
        screen_.ShowAgain(State() == S::kTalk ? std::optional<int32_t>(meter_.remaining)
                                              : std::nullopt);
    }
}

// No answer for a booth without a terminal; otherwise the lamp is lit whenever the booth is not
// switched off.
std::optional<bool> AdvanceBooth::LampLit() const {
    if (!rules_.terminal) {
        return std::nullopt;
    }
    return State() != S::kSwitchedOff;
}

// ---- hooks ----

int32_t AdvanceBooth::PriceOfMinute(std::string_view digits) {
    return services_.tariffs.TariffNow(digits);
}

// Digit start also allows start by time when kStartByTime is on; polarity start allows neither,
// and any other mode allows no start at all.
StartRule AdvanceBooth::TalkStartRule() const {
    const int32_t mode = Option(kAutoTariffStart);  // 0 "Цифра", 1 "Переполюсовка"
    return {
        .byDigit = mode == 0, .byPolarity = mode == 1, .byTime = mode == 0 && Option(kStartByTime)};
}

// One copy when forced or with kPrintSettlement on, otherwise none.
int AdvanceBooth::SettlementCopies(bool forced) const {
    return forced || Option(kPrintSettlement) ? 1 : 0;
}

// Falls back to default BillingOptions when the kind has none in the config.
BillingOptions AdvanceBooth::Billing() const {
    return BillingOptionsFor(Kind(), Env().config).value_or(BillingOptions{});
}

// ---- helpers ----

void AdvanceBooth::ShowState() {
    // The kind's rules choose between a redraw on the next tick and a repaint now.
    if (rules_.redrawOnTick) {
        RequestRedraw();
    } else {
        RepaintNow();
    }
}

void AdvanceBooth::ShowAdvanceLeft() {
    SetMoneyText(MoneyPanelText(account_.left));
}

void AdvanceBooth::ClearDigitData() {
    number_.ClearDigits();
    startWait_ = 0;
}

void AdvanceBooth::WriteCallRecord(const InfoKabin& call) {
    services_.calls.WriteCallRecord({call, account_.receiptNumber,
                                     Env().config.Get(kOperatorOnDuty), account_.taken,
                                     account_.left});
}

void AdvanceBooth::PrintAdvanceReceipt() {
    services_.receipts.PrintAdvanceReceipt(GetInfo());
}

void AdvanceBooth::Lcd(LcdMessage type, int32_t value) {
    if (rules_.terminal) {
        screen_.Post(type, value);
    }
}

void AdvanceBooth::Lamp(bool on) {
    if (rules_.terminal) {
        screen_.Lamp(on);
    }
}

void AdvanceBooth::SwitchLine(LineState state) {
    services_.line.SetLine(Panel(), state);
}

// Only a whole-turn kind books the opening advance; tillHeld_ counts what the till holds for this
// turn.
void AdvanceBooth::BookAdvanceOnTill(Money amount) {
    if (KindTraits(Kind()).till == TillBooking::kWholeTurn) {
        Kassa(Env().kassa).TakeBoothAdvance(amount);
        tillHeld_ += amount;
    }
}

// Any kind other than kNone books top-ups, so a kind that does not book the opening advance holds
// only its top-ups.
void AdvanceBooth::BookTopUpOnTill(Money amount) {
    if (KindTraits(Kind()).till != TillBooking::kNone) {
        Kassa(Env().kassa).TakeBoothAdvance(amount);
        tillHeld_ += amount;
    }
}

void AdvanceBooth::BookCallOnTill() {
    // The till's part is spent last: what the call took of it is what the advance left no
    // longer covers. For a whole turn that is the charge itself.
    const Money spent = tillHeld_ - std::min(tillHeld_, account_.left);
    // Example: with 50 held and 30 left after the call, 20 is billed and 30 stays held; with 60
    // left, nothing is billed.
    if (spent > 0) {
        Kassa(Env().kassa).BillBoothCall(spent);
        tillHeld_ -= spent;
    }
}

// Pays back what the till holds for the turn; tillHeld_ is zeroed for every kind.
void AdvanceBooth::PayBackOnTill() {
    if (KindTraits(Kind()).till != TillBooking::kNone) {
        Kassa(Env().kassa).PayBackBoothAdvance(tillHeld_);
    }
    tillHeld_ = 0;
}

// The on switch, the grace seconds and the price of the additional charge, in that order.
ExtraCharge AdvanceBooth::ExtraChargeOption() const {
    return {Option(kExtraChargeOn), Option(kExtraChargeGraceSeconds), Option(kExtraChargePrice)};
}

}  // namespace miradel
