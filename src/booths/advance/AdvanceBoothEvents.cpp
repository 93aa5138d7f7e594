// The advance booth's events: what each booth event does in each state.
#include <algorithm>
#include <initializer_list>

#include "booths/BoothKindRegistry.h"
#include "booths/advance/AdvanceBooth.h"
#include "common/EngineThread.h"
#include "common/Money.h"

namespace miradel {

using namespace appcfg;
using S = BoothState;

namespace {

// True when `state` is one of `states`, by a linear search of the short list; an empty list gives
// false.
bool In(BoothState state, std::initializer_list<BoothState> states) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

// Each event goes to its own protected virtual, so a kind changes an event by overriding that
// handler and not this switch. Only Digit and Polarity return a result; every other event, and any
// event not listed, answers kResultOk. `argument` is the amount for a switch-on and the
// controller's digit value for a digit; the other handlers take none. The engine-thread assertion
// runs before any handler touches the booth.
int16_t AdvanceBooth::HandleEvent(BoothEvent event, int32_t argument) {
    AssertEngineThread(Env().engine, "AdvanceBooth::HandleEvent");
    switch (event) {
        case BoothEvent::kClose:
            Close();
            return kResultOk;
        case BoothEvent::kSwitchOn:
            SwitchOn(argument);
            return kResultOk;
        case BoothEvent::kHandsetUp:
            HandsetUp();
            return kResultOk;
        case BoothEvent::kDigit:
            return Digit(argument);
        case BoothEvent::kPolarityReversal:
            return Polarity();
        case BoothEvent::kHandsetDown:
            HandsetDown();
            return kResultOk;
        case BoothEvent::kInductor:
            Inductor();
            return kResultOk;
        case BoothEvent::kSecondTick:
            SecondTick();
            return kResultOk;
        case BoothEvent::kCloseWithReceipt:
            CloseWithReceipt();
            return kResultOk;
        case BoothEvent::kError:
            LinkError();
            return kResultOk;
        default:
            return kResultOk;
    }
}

// A talk under way is hung up and billed before Settle, so the settlement receipt and the payback
// include that call. Raising the inductor block makes a ring right after the settlement be ignored
// for kInductorBlockSeconds.
void AdvanceBooth::Close() {
    idleSeconds_ = 0;
    inductor_.Raise();
    if (State() == S::kTalk) {
        HangUpAndBill();
    }
    Settle(false);
}

// The same as Close but with the receipt forced; unlike Close it leaves idleSeconds_ as it is.
void AdvanceBooth::CloseWithReceipt() {
    inductor_.Raise();
    if (State() == S::kTalk) {
        HangUpAndBill();
    }
    Settle(true);
}

// A link error blocks the line until the operator settles the booth; BlockOnError does nothing on
// a switched-off booth.
void AdvanceBooth::LinkError() {
    idleSeconds_ = 0;
    BlockOnError();
}

// Only a switched-off booth opens a new turn here. A switch-on of a booth already on skips the
// account and runs only the steps after the if: idle time reset, inductor block raised, the
// advance left shown on the terminal and the lamp lit.
void AdvanceBooth::SwitchOn(int32_t amount) {
    if (State() == S::kSwitchedOff) {
        SetState(S::kSwitchedOn);
        // Resuming with a turn's history continues that turn through GoOn, so kNextBoothReceipt is
        // neither read nor advanced.
        if (resumedTurn_ != nullptr) {
            account_.Open(amount, 0);
            account_.GoOn(*resumedTurn_);
        } else {
            // A new turn takes the configured receipt number and stores the next one, so two fresh
            // switch-ons get consecutive numbers, e.g. 41 and then 42.
            account_.Open(amount, Env().config.Get(kNextBoothReceipt));
            Env().config.Set(kNextBoothReceipt, account_.receiptNumber + 1);
        }
        ShowState();
        SetMoneyText(MoneyPanelText(amount));
        WriteSlot(S::kSwitchedOn, amount);
        BookAdvanceOnTill(amount);
        // Example: first advance 100, advance taken this turn 250 and amount 180 give top-ups of
        // 150, within 0..180, so the till holds 150. With an amount of 120 the clamp gives 120.
        if (resumedTurn_ != nullptr && KindTraits(Kind()).till == TillBooking::kTopUpsOnly) {
            // The till kept the top-ups it took this turn, as far as they are not spent.
            tillHeld_ =
                std::clamp(resumedTurn_->advanceTaken - resumedTurn_->firstAdvance, 0, amount);
        }
        // Only a fresh switch-on notes the advance move and may print its receipt; a resumed booth
        // does neither.
        if (!resuming_) {
            NoteMove(MoneyMoveKind::kAdvance, account_.receiptNumber, amount);
            if (Option(kPrintAdvance)) {
                PrintAdvanceReceipt();
            }
        }
        Lcd(LcdMessage::kSwitchedOn, amount);
    }
    idleSeconds_ = 0;
    inductor_.Raise();
    Lcd(LcdMessage::kSwitchedOn, account_.left);
    Lamp(true);
}

void AdvanceBooth::HandsetUp() {
    idleSeconds_ = 0;
    ProtocolMark("U");
    const BoothState state = State();
    if (In(state, {S::kSwitchedOn, S::kCallingOperator, S::kIdle})) {
        ReadyToDial();
        Lcd(LcdMessage::kHandsetUp);
    } else if (In(state, {S::kDialling, S::kNumberComplete}) && number_.Count() > 2) {
        ResetOnError();
    } else if (state == S::kTalk && Option(kClearByCalledParty) && !Option(kShortPolarity)) {
        HangUpAndBill();
        ClearedByCalledParty();
    }
}

// Values outside 1..10 change nothing, not even idle time. The controller reports 0 as 10, and the
// mapping below turns it back into the digit 0.
int16_t AdvanceBooth::Digit(int32_t value) {
    if (value < 1 || value > 10) {
        return kResultOk;  // not a digit the controller can report: nothing was dialled
    }
    idleSeconds_ = 0;
    // The operator call is cancelled before the state check below, and that check does not list
    // kCallingOperator.
    if (State() == S::kCallingOperator) {
        services_.line.CancelCall();
    }
    // A digit in any state but these four is a dialling error, and the line is reset.
    if (!In(State(), {S::kHandsetUp, S::kDialling, S::kTalk, S::kNumberComplete})) {
        ResetOnError();
        return kResultOk;
    }
    // With digitEndsTalk, a digit bills what was metered so far and then resets the line.
    if (State() == S::kTalk) {  // dialling during talk ends the call
        if (!rules_.digitEndsTalk) {
            return kResultOk;
        }
        HangUpAndBill();
        ResetOnError();
        return kResultOk;
    }
    const int digit = value == 10 ? 0 : value;
    bool firstDigitPosted = false;
    // The first digit after the lift starts dialling and clears the money label so that it can
    // show the digits. The digit goes to the terminal here as the first digit, so KeepDigit does
    // not send it a second time.
    if (State() == S::kHandsetUp) {
        BeginDialling();
        SetMoneyText("");
        SetMoneyLook(Align::Left, View().moneyLabel.background);
        Lcd(LcdMessage::kFirstDigit, digit);
        firstDigitPosted = true;
    }
    if (In(State(), {S::kDialling, S::kNumberComplete})) {
        KeepDigit(digit, firstDigitPosted);
    }

    // The number is analysed only while dialling; once it is complete, a digit can only be the
    // start digit. A result from the analysis (a talk started or an error) returns at once and
    // skips the length check.
    if (State() == S::kDialling) {
        if (const std::optional<int16_t> result = AnalyseNumber()) {
            return *result;
        }
    } else if (State() == S::kNumberComplete) {
        StartByDigit(value);
    }

    // HangUpAndBill bills only when this digit left the booth in talk; in any other state it
    // returns the booth to switched on. The reset then switches the line off.
    if (number_.TooLong()) {
        HangUpAndBill();
        ResetOnError();
    }
    return kResultOk;
}

// `tenth` is read before Add, so the label gets a space before the tenth digit; ten digits show as
// "123456789 0". A digit that Add counts but does not keep is neither shown, sent nor marked.
void AdvanceBooth::KeepDigit(int digit, bool firstDigitPosted) {
    const char digitChar = static_cast<char>('0' + digit);
    const bool tenth = number_.Count() == 9;
    if (!number_.Add(digitChar)) {
        return;  // counted, not kept
    }
    std::string label = View().moneyLabel.text;
    if (tenth) {
        label.push_back(' ');
    }
    label.push_back(digitChar);
    SetMoneyText(label);
    if (!firstDigitPosted) {
        Lcd(LcdMessage::kDigit, digit);
    }
    if (DialogOpen()) {
        services_.dialog.AppendDigit(digitChar);
    }
    ProtocolMark(std::string_view(&digitChar, 1));
}

// The prefix is looked up only at the points the number sets. A miss is an error only on the last
// lookup; earlier misses wait for more digits. MarkPriced makes the tariff be fetched once. The
// method returns nullopt while dialling goes on, including when the number has just become
// complete.
std::optional<int16_t> AdvanceBooth::AnalyseNumber() {
    if (number_.LookUpNow()) {
        const std::optional<PrefixMatch> match = services_.tariffs.FindPrefix(number_.Digits());
        if (!match && number_.LastLookUp()) {
            return DiallingError(kResultNoPrice);
        }
        if (match) {
            number_.TakePrefix(*match);
        }
    }
    if (number_.Priceable()) {
        number_.MarkPriced();
        meter_.tariff = PriceOfMinute(number_.Digits());
        // A free number with a valid price starts before the advance check, so it talks even when
        // the advance left is below the least charge.
        if (meter_.tariff != -1 && number_.Free()) {
            StartTalk();
            return kResultOk;
        }
        if (meter_.tariff == -1) {
            return DiallingError(kResultNoPrice);
        }
        // A talk starts only when the advance covers what it will cost at least (a minute,
        // the local minimum, or the flat price), so no charge outruns the advance.
        const int32_t least = LeastCharge(meter_.tariff, number_.Flat(), number_.NumberLength(),
                                          Option(kLocalMinimumMinutes));
        // Example: a least charge of 250 against 200 left refuses the talk and leaves the advance
        // untouched.
        if (account_.left < least) {
            return AdvanceTooSmall(least);
        }
        if (number_.Flat() && Option(kServiceWithoutPolarity)) {
            StartTalk();
            return kResultOk;
        }
        meter_.Price(account_.left);
    }
    if (number_.Complete()) {
        AwaitStart();
    }
    return std::nullopt;
}

// The digit is compared as the raw controller value, so a start digit of 0 has to be configured as
// 10. A digit sent before kStartDelay seconds, or any other digit, does not start the talk and,
// with digitsResetStartWait, restarts the wait.
void AdvanceBooth::StartByDigit(int32_t value) {
    if (!TalkStartRule().byDigit) {
        return;
    }
    if (startWait_ >= Option(kStartDelay) && value == Option(kStartDigit)) {
        StartTalk();
    }
    if (State() == S::kNumberComplete && rules_.digitsResetStartWait) {
        startWait_ = 0;
    }
}

// A reversal in talk, or right after the first digit, is ignored. It starts the talk only when the
// number is reached and the kind starts by polarity. Any other reversal is a dialling error under
// a polarity start and is ignored otherwise.
int16_t AdvanceBooth::Polarity() {
    idleSeconds_ = 0;
    ProtocolMark("P");
    const BoothState state = State();
    if (state == S::kTalk || (state == S::kDialling && number_.Count() == 1)) {
        return kResultOk;
    }
    const bool byPolarity = TalkStartRule().byPolarity;
    if (In(state, {S::kDialling, S::kNumberComplete, S::kIdle}) && number_.Reached() &&
        byPolarity) {
        StartTalk();
        return kResultOk;
    }
    if (byPolarity) {
        return DiallingError(kResultBadPolarity);
    }
    return kResultOk;
}

// The protocol line is written out before the billing. HangUpAndBill leaves the states it lists
// untouched.
void AdvanceBooth::HandsetDown() {
    idleSeconds_ = 0;
    ProtocolMark("D");
    ProtocolFlush();
    inductor_.Raise();
    HangUpAndBill();
}

// The ring is marked in the protocol even while it is blocked. Only a switched-off or switched-on
// booth calls the operator; savedState_ lets HangUpAndBill return to that state.
void AdvanceBooth::Inductor() {
    ProtocolMark("I");
    if (inductor_.raised) {
        return;
    }
    if (In(State(), {S::kSwitchedOff, S::kSwitchedOn})) {
        savedState_ = State();
        SetState(S::kCallingOperator);
        ShowState();
        services_.line.CallOperator();
    }
}

// In kIdle the method counts and shows idle time, then returns early. While idle, none of the
// later per-second steps run: no reset countdown and no inductor block tick.
void AdvanceBooth::SecondTick() {
    RedrawIfRequested();

    if (rules_.idleControl) {
        if (State() == S::kIdle) {
            ++idleSeconds_;
            SetMoneyText(TalkTimeText(idleSeconds_));
            return;
        }
        // Idle time grows in every state but switched off and talk. It reaches kIdle only when
        // kIdleControl is on and the count reaches kIdleMaxSeconds.
        if (!In(State(), {S::kSwitchedOff, S::kTalk})) {
            ++idleSeconds_;
            if (Option(kIdleControl) && idleSeconds_ >= Option(kIdleMaxSeconds)) {
                GoIdle();
            }
        }
    }

    if (State() == S::kNumberComplete) {
        ++startWait_;
        // With kStartByTimeSeconds at 5, the talk starts on the fifth tick after the number is
        // complete, unless a digit restarted the wait.
        if (TalkStartRule().byTime && startWait_ >= Option(kStartByTimeSeconds)) {
            StartTalk();
        }
    }

    if (State() == S::kTalk) {
        MeterTalkSecond();
    }
    // This runs on every tick whatever the state; it acts only on the second the meter reports as
    // the warning second.
    WarnBeforeTheEnd();

    // resetSeconds_ counts up to 3, and ReconnectAfterError sets it back to 0.
    if (In(State(), {S::kErrorReset, S::kLineCleared})) {
        if (++resetSeconds_ >= 3) {
            ReconnectAfterError();
        }
    }

    inductor_.Tick(Option(kInductorBlockSeconds));
}

// The terminal is refreshed only when an extra charge was taken this second. When the meter
// reaches 0, or below, it is clamped to 0 and the talk is hung up and billed on this same tick.
void AdvanceBooth::MeterTalkSecond() {
    if (meter_.TakeExtraCharge(ExtraChargeOption(), number_.NumberLength())) {
        Lcd(LcdMessage::kTalk, meter_.remaining);
    }
    meter_.MeterSecond(number_.Flat());
    SetMoneyText(TalkTimeText(meter_.elapsed));
    if (meter_.remaining <= 0) {
        meter_.remaining = 0;
        HangUpAndBill();
    }
}

void AdvanceBooth::WarnBeforeTheEnd() {
    // The warning second is metered in addition.
    if (meter_.WarningSecond()) {
        services_.line.Whistle(Panel());
        ShowState();
    }
}

}  // namespace miradel
