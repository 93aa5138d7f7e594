/*
 * Runs one advance-paid booth as a state machine driven by line events. HandleEvent passes each
 * event (switch-on, handset, digit, polarity reversal, inductor, second tick, close, error) to a
 * handler, and the handlers mostly change state through Enter, which maps a target state number to
 * its entry routine. A switch-on opens a turn with an advance and a receipt number. Digits are
 * matched against tariff prefixes to fix the number length, tariff and talk time, Enter(6) starts
 * the metered talk, and SecondTick counts it down. Enter(7) bills the talk into records_, the till
 * and the money journal, and Enter(1) or Enter(12) settles and clears the turn. Handlers share the
 * digit, meter and advance fields, so the order of Enter calls matters: Enter(7) runs before
 * Enter(14), so a talk is billed before the error state drops its data.
 */
#include "booths/KabinaAvtomat.h"

#include <algorithm>

#include "booths/Billing.h"
#include "booths/BoothEvents.h"
#include "state/Kassa.h"
#include "common/Money.h"

namespace miradel {

using namespace appcfg;

namespace {

// Command codes put on the line queue: kCmdSetLine is followed by the panel and a kLine* state
// (see LineState), while kCmdWhistle and kCmdAskLine are followed by the panel alone.
constexpr uint8_t kCmdSetLine = 3;
constexpr uint8_t kCmdAskLine = 4;
constexpr uint8_t kCmdWhistle = 7;
constexpr uint8_t kCmdCallOperator = 8;
constexpr uint8_t kCmdCancelCall = 9;
// Line states sent with kCmdSetLine: off in error, full-records and spent-advance states,
// connected between calls, talk while a call is metered.
constexpr uint8_t kLineOff = 0;
constexpr uint8_t kLineConnected = 1;
constexpr uint8_t kLineTalk = 2;
// True when state is one of the listed state numbers.
bool In(int16_t state, std::initializer_list<int16_t> states) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

// The log is named after the kind and the booth number, and SetUpAsKind fixes the kind before any
// event can arrive.
KabinaAvtomat::KabinaAvtomat(int panel, int16_t boothNumber, BoothEnvironment& env,
                             BoothServices& services)
    : Kabina(panel, boothNumber, env),
      services_(services),
      log_(KindInfo(kKindAvtomat).nameText, boothNumber) {
    SetUpAsKind(kKindAvtomat);
}

// Only digits and polarity reversals can return a dialling error code; every other event, known or
// not, returns kResultOk.
int16_t KabinaAvtomat::HandleEvent(uint32_t event, int32_t argument) {
    switch (event) {
        // A close first ends a running talk through Enter(7), so its charge is in records_ before
        // Enter(1) prints and settles.
        case kEventClose:
            idleSeconds_ = 0;
            // The inductor stays blocked after a close, so a ring that follows at once starts no
            // operator call; SecondTick lifts the block after kInductorBlockSeconds ticks.
            inductorBlock_ = true;
            inductorBlockSeconds_ = 0;
            if (State() == 6) {
                Enter(7);
            }
            Enter(1);
            return kResultOk;
        case kEventSwitchOn:
            SwitchOn(argument);
            return kResultOk;
        case kEventHandsetUp:
            HandsetUp();
            return kResultOk;
        case kEventDigit:
            return Digit(argument);
        case kEventPolarityReversal:
            return Polarity();
        case kEventHandsetDown:
            HandsetDown();
            return kResultOk;
        case kEventInductor:
            Inductor();
            return kResultOk;
        case kEventSecondTick:
            SecondTick();
            return kResultOk;
        // Like a close, except that Enter(12) prints the settlement receipt whenever a call was
        // billed, whatever kPrintSettlement says.
        case kEventCloseWithReceipt:
            inductorBlock_ = true;
            inductorBlockSeconds_ = 0;
            if (State() == 6) {
                Enter(7);
            }
            Enter(12);
            return kResultOk;
        // Enter(9) does nothing for a switched-off booth; otherwise it closes an open advance
        // dialog and cuts the line.
        case kEventError:
            idleSeconds_ = 0;
            Enter(9);
            return kResultOk;
        default:
            return kResultOk;
    }
}

// A copy of the turn for receipts and the dialog; calls is the number of calls billed so far.
BoothSnapshot KabinaAvtomat::GetInfo() {
    BoothSnapshot s;
    s.state = State();
    s.boothNumber = BoothNumber();
    s.panel = Panel();
    s.advanceLeft = advanceLeft_;
    s.advanceTaken = advanceTaken_;
    s.calls = static_cast<int16_t>(records_.size());
    s.kind = Kind();
    s.receiptNumber = receiptNumber_;
    s.digits = digits_;
    s.records = records_;
    return s;
}

// ---- events ----

void KabinaAvtomat::SwitchOn(int32_t amount) {
    // Only a switched-off booth opens a turn: the amount becomes both the advance taken and the
    // advance left, and slot 2 and the till record it. A switch-on in any other state only resets
    // the idle and inductor timers and repeats the LCD and lamp.
    if (State() == 1) {
        SetState(2);
        advanceTaken_ = advanceLeft_ = amount;
        // Example: with kNextBoothReceipt at 41, the turn prints under 41 and the config then
        // holds 42.
        receiptNumber_ = Env().config.Get(kNextBoothReceipt);
        Env().config.Set(kNextBoothReceipt, receiptNumber_ + 1);
        RequestRedraw();
        SetMoneyText(MoneyPanelText(amount));
        WriteSlot(2, amount);
        Kassa(Env().kassa).TakeBoothAdvance(amount);
        // During Resume the money move and the advance receipt are skipped; the till booking above
        // still happens.
        if (!resuming_) {
            NoteMove(MoneyMoveKind::kAdvance, receiptNumber_, amount);
            if (Option(kPrintAdvance)) {
                services_.receipts.PrintAdvanceReceipt(GetInfo());
            }
        }
        Lcd(kLcdSwitchedOn, amount);
    }
    idleSeconds_ = 0;
    inductorBlock_ = true;
    inductorBlockSeconds_ = 0;
    Lcd(kLcdSwitchedOn, advanceLeft_);
    Lamp(kLampOn);
}

// A lift starts dialling from states 2, 8 and 32. A lift while dialling with more than two digits
// in is an error. With kClearByCalledParty on and kShortPolarity off, a lift during talk bills the
// call and passes through state 31, which SecondTick resets after three ticks.
void KabinaAvtomat::HandsetUp() {
    idleSeconds_ = 0;
    LogMark("U");
    const int16_t state = State();
    if (In(state, {2, 8, 32})) {
        Enter(3);
        Lcd(kLcdHandsetUp);
    } else if (In(state, {4, 11}) && digitCount_ > 2) {
        Enter(14);
    } else if (state == 6 && Option(kClearByCalledParty) && !Option(kShortPolarity)) {
        Enter(7);
        Enter(31);
    }
}

// The controller reports 1 to 10, with 10 standing for the digit 0. A digit is taken only in state
// 3 (the first digit, which moves to 4), 4 or 11. In talk it ends and bills the call, and in any
// other state it is an error.
int16_t KabinaAvtomat::Digit(int32_t value) {
    if (value < 1 || value > 10) {
        return kResultOk;  // not a digit the controller can report: nothing was dialled
    }
    idleSeconds_ = 0;
    // A digit during an operator call withdraws the call; the state is still 8, so the test below
    // then sends the booth to error.
    if (State() == 8) {
        services_.line.Queue({kCmdCancelCall});
    }
    if (!In(State(), {3, 4, 6, 11})) {
        Enter(14);
        return kResultOk;
    }
    if (State() == 6) {  // dialling during talk ends the call
        Enter(7);
        Enter(14);
        return kResultOk;
    }
    const int digit = value == 10 ? 0 : value;
    const char digitChar = static_cast<char>('0' + digit);
    // Makes sure the first digit reaches the LCD once, as kLcdFirstDigit and not again as
    // kLcdDigit.
    bool firstDigitPosted = false;
    if (State() == 3) {
        Enter(4);
        SetMoneyText("");
        SetMoneyLook(Align::Left, View().moneyLabel.background);
        Lcd(kLcdFirstDigit, digit);
        firstDigitPosted = true;
    }
    if (In(State(), {4, 11})) {
        if (digitCount_ < kMaxDialledDigits) {
            digits_.push_back(digitChar);
            std::string label = View().moneyLabel.text;
            // digitCount_ is still the count before this digit, so the space goes between the
            // ninth and the tenth digit; for example 1234567890 is shown as "123456789 0".
            if (digitCount_ == 9) {
                label.push_back(' ');
            }
            label.push_back(digitChar);
            SetMoneyText(label);
            if (!firstDigitPosted) {
                Lcd(kLcdDigit, digit);
            }
            if (DialogOpen()) {
                services_.dialog.AppendDigit(digitChar);
            }
            LogMark(std::string_view(&digitChar, 1));
        }
        // Counted even past kMaxDialledDigits, so that the limit check at the end can end the
        // dialling.
        ++digitCount_;
    }

    if (State() == 4) {
        // Prefixes are tried at three, four and five digits, and no match at five is a dialling
        // error. A match sets the lengths, freeNumber_ for zone files 90–94, flatNumber_ for
        // 95–99, and the most digits allowed.
        if (digitCount_ >= 3 && digitCount_ <= 5) {
            const std::optional<PrefixMatch> match = services_.tariffs.FindPrefix(digits_);
            if (!match && digitCount_ == 5) {
                return DiallingError(kResultNoPrice);
            }
            if (match) {
                numberLength_ = match->numberLength;
                analysisLength_ = match->analysisLength;
                freeNumber_ = match->zoneFile >= 90 && match->zoneFile <= 94;
                flatNumber_ = match->zoneFile >= 95 && match->zoneFile <= 99;
                // Example: a number length of 7 allows 9 digits, and a length of 10 allows 14,
                // each capped at kMaxDialledDigits.
                maximumDigits_ = std::min(numberLength_ < 8 ? numberLength_ + 2 : numberLength_ + 4,
                                          kMaxDialledDigits);
            }
        }
        // From analysisLength_ digits on, each further digit looks the tariff up again, where -1
        // means no price. A freeNumber_ call with a price starts talking at once, before the
        // advance check.
        if (analysisLength_ > 0 && digitCount_ >= analysisLength_) {
            tariff_ = services_.tariffs.TariffNow(digits_);
            if (tariff_ != -1 && freeNumber_) {
                Enter(6);
                return kResultOk;
            }
            if (tariff_ == -1) {
                return DiallingError(kResultNoPrice);
            }
            // A talk starts only when the advance covers what it will cost at least (a
            // minute, the local minimum, or the flat price), so no charge outruns the advance.
            if (advanceLeft_ <
                LeastCharge(tariff_, flatNumber_, numberLength_, Option(kLocalMinimumMinutes))) {
                return DiallingError(kResultAdvanceTooSmall);
            }
            if (flatNumber_ && Option(kServiceWithoutPolarity)) {
                Enter(6);
                return kResultOk;
            }
            // The talk seconds the advance buys at this tariff; EnterTalk computes them again when
            // the talk starts.
            remaining_ = TalkSeconds(advanceLeft_, tariff_);
        }
        // With the whole number dialled, the booth waits in state 11 until the talk starts by
        // digit, polarity or time.
        if (digitCount_ == numberLength_) {
            Enter(11);
        }
    } else if (State() == 11 && Option(kAutoTariffStart) == 0) {
        if (startWait_ >= Option(kStartDelay) && value == Option(kStartDigit)) {
            Enter(6);
        }
        if (State() == 11) {
            startWait_ = 0;
        }
    }

    // Dialling past the limit ends any talk and goes to error. A maximumDigits_ of 0 means no
    // prefix has matched yet, so no limit applies.
    if (maximumDigits_ > 0 && digitCount_ > maximumDigits_) {
        Enter(7);
        Enter(14);
    }
    return kResultOk;
}

// A reversal during talk, or right after the first digit, is ignored. With polarity start
// (kAutoTariffStart 1), a reversal once the whole number is in starts the talk, and any other
// reversal is a dialling error. Under any other start mode, reversals do nothing.
int16_t KabinaAvtomat::Polarity() {
    idleSeconds_ = 0;
    LogMark("P");
    const int16_t state = State();
    if (state == 6 || (state == 4 && digitCount_ == 1)) {
        return kResultOk;
    }
    const bool byPolarity = Option(kAutoTariffStart) == 1;
    if (In(state, {4, 11, 32}) && numberLength_ > 0 && digitCount_ >= numberLength_ && byPolarity) {
        Enter(6);
        return kResultOk;
    }
    if (byPolarity) {
        return DiallingError(kResultBadPolarity);
    }
    return kResultOk;
}

// Flushes the app log to the work folder when logging is on, blocks the inductor, and ends the
// call through Enter(7). That bills a talk, withdraws an operator call, or returns from dialling
// to state 2.
void KabinaAvtomat::HandsetDown() {
    idleSeconds_ = 0;
    LogMark("D");
    if (Option(kWriteAppLog)) {
        log_.Flush(Env().workFolder / kAppLogName, Env().clock.Now());
    }
    inductorBlock_ = true;
    inductorBlockSeconds_ = 0;
    Enter(7);
}

// A ring that is not blocked calls the operator from states 1 and 2; savedState_ is the state
// HangUpAndBill restores when the call is withdrawn.
void KabinaAvtomat::Inductor() {
    LogMark("I");
    if (inductorBlock_) {
        return;
    }
    if (In(State(), {1, 2})) {
        savedState_ = State();
        SetState(8);
        RequestRedraw();
        services_.line.Queue({kCmdCallOperator});
    }
}

// Runs once a second, and each step reads the state the step before may have changed. The order
// is: idle counting, the start-by-time wait, the talk countdown, the 30-second warning, the error
// reset, then the inductor release.
void KabinaAvtomat::SecondTick() {
    RedrawIfRequested();

    // In idle state 32 the panel shows the idle seconds, and the remaining steps are skipped for
    // this tick.
    if (State() == 32) {
        ++idleSeconds_;
        SetMoneyText(TalkTimeText(idleSeconds_));
        return;
    }
    // States other than 1 and 6 count towards kIdleMaxSeconds; most events reset idleSeconds_ to
    // zero.
    if (!In(State(), {1, 6})) {
        ++idleSeconds_;
        if (Option(kIdleControl) && idleSeconds_ >= Option(kIdleMaxSeconds)) {
            Enter(32);
        }
    }

    // With digit start and kStartByTime on, state 11 starts the talk once kStartByTimeSeconds have
    // passed since the last digit.
    if (State() == 11) {
        ++startWait_;
        if (Option(kStartByTime) && startWait_ >= Option(kStartByTimeSeconds) &&
            Option(kAutoTariffStart) == 0) {
            Enter(6);
        }
    }

    if (State() == 6) {
        // The additional charge applies at second kExtraChargeGraceSeconds of a talk to a number
        // longer than seven digits. remaining_ drops to remainingAfterExtra_, and the dropped
        // seconds are added to elapsed_, so billing counts them as talk. Example: 600 left and 500
        // after the extra at that second gives elapsed_ +100 and 500 left.
        if (Option(kExtraChargeOn) && elapsed_ == Option(kExtraChargeGraceSeconds) &&
            numberLength_ > 7) {
            elapsed_ += remaining_ - remainingAfterExtra_;
            remaining_ = remainingAfterExtra_;
            Lcd(kLcdTalk, remaining_);
        }
        ++elapsed_;
        // A flatNumber_ talk never counts down; only its elapsed time grows.
        if (!flatNumber_) {
            --remaining_;
        }
        SetMoneyText(TalkTimeText(elapsed_));
        // At zero the talk ends and is billed through Enter(7).
        if (remaining_ <= 0) {
            remaining_ = 0;
            Enter(7);
        }
    }

    // Stepping remaining_ below 30 here makes sure the whistle is queued only once for this panel.
    if (remaining_ == 30) {  // the warning second is metered in addition
        ++elapsed_;
        --remaining_;
        services_.line.Queue({kCmdWhistle, static_cast<uint8_t>(Panel())});
        RequestRedraw();
    }

    // Error states 14 and 31 return to state 2 after three ticks.
    if (In(State(), {14, 31})) {
        if (++resetSeconds_ >= 3) {
            ResetAfterError();
        }
    }

    // Rings stay ignored until kInductorBlockSeconds ticks have passed since the block was raised.
    if (inductorBlock_) {
        if (++inductorBlockSeconds_ >= Option(kInductorBlockSeconds)) {
            inductorBlock_ = false;
            inductorBlockSeconds_ = 0;
        }
    }
}

// Replays a switch-on with resuming_ set, so its money move and advance receipt are skipped. The
// flag is cleared straight after, so later switch-ons journal as usual.
void KabinaAvtomat::Resume(int32_t advance) {
    resuming_ = true;
    HandleEvent(kEventSwitchOn, advance);
    resuming_ = false;
}

// Returns nothing outside state 6. The start time comes from the current_ that EnterTalk filled,
// with the weekday slot computed from the date.
std::optional<RunningCall> KabinaAvtomat::RunningCallNow() const {
    if (State() != 6) {
        return std::nullopt;
    }
    RunningCall call;
    call.panel = static_cast<int16_t>(Panel());
    call.boothNumber = BoothNumber();
    call.ticket = receiptNumber_;
    call.digits = digits_;
    call.tariff = tariff_;
    call.elapsed = elapsed_;
    call.remaining = remaining_;
    call.flat = flatNumber_;
    call.numberLength = numberLength_;
    call.advanceLeft = advanceLeft_;
    call.advanceTaken = advanceTaken_;
    call.operatorNumber = Env().config.Get(kOperatorOnDuty);
    call.start = {current_.year,   current_.month,  current_.day,        current_.hour,
                  current_.minute, current_.second, current_.hundredths, 0};
    call.start.weekday = WeekdayOf(call.start.year, call.start.month, call.start.day);
    return call;
}

// A running talk is billed so that a settlement sees its charge; in any other state nothing
// happens.
void KabinaAvtomat::EndTalkForSettlement() {
    if (State() == 6) {
        Enter(7);
    }
}

// A top-up is refused only when the booth is switched off. Taken and left both grow, and slot 2,
// the till and the journal record it. During talk the money buys more seconds; otherwise the panel
// and LCD show the new advance.
void KabinaAvtomat::AddAdvance(int32_t amount) {
    if (State() == 1) {
        return;
    }
    advanceTaken_ += amount;
    advanceLeft_ += amount;
    WriteSlot(2, advanceLeft_);
    Kassa(Env().kassa).TakeBoothAdvance(amount);
    NoteMove(MoneyMoveKind::kTopUp, receiptNumber_, amount);
    if (State() == 6) {
        // At a tariff of 0 the talk already has its full hour; the advance only waits. The
        // time after the additional charge grows too, or the charge's second would turn the
        // added money into billed talk.
        if (tariff_ > 0) {
            // Example: if the amount buys 60 seconds, both remaining_ and remainingAfterExtra_
            // grow by 60.
            const int32_t more = TalkSeconds(amount, tariff_);
            remaining_ += more;
            remainingAfterExtra_ += more;
        }
        Lcd(kLcdTalk, remaining_);
    } else {
        ShowAdvanceLeft();
        Lcd(kLcdSwitchedOn, advanceLeft_);
    }
    if (Option(kPrintAdvance)) {
        services_.receipts.PrintAdvanceReceipt(GetInfo());
    }
}

// ---- transitions ----

void KabinaAvtomat::Enter(int16_t target) {
    // Targets without a case of their own are only set as the state, with no redraw and no other
    // effect.
    switch (target) {
        case 1:
            EnterSwitchedOff(false);
            break;
        case 3:
            EnterHandsetUp();
            break;
        case 4:
            SetState(4);
            RequestRedraw();
            break;
        case 6:
            EnterTalk();
            break;
        case 7:
            HangUpAndBill();
            break;
        case 9:
            // A switched-off booth ignores the error.
            if (State() == 1) {
                break;
            }
            if (DialogOpen()) {
                services_.dialog.Close();
                SetDialogOpen(false);
            }
            LineState(kLineOff);
            SetState(9);
            RequestRedraw();
            Lcd(kLcdError);
            ShowAdvanceLeft();
            break;
        case 12:
            EnterSwitchedOff(true);
            break;
        // Reached from EnterHandsetUp when records_ is full: the line is cut and no call can be
        // dialled.
        case 13:
            LineState(kLineOff);
            SetState(13);
            RequestRedraw();
            break;
        case 14:
            EnterError(14, true);
            break;
        case 31:
            EnterError(31, false);
            break;
        case 32:
            EnterIdle();
            break;
        default:
            SetState(target);
            break;
    }
}

void KabinaAvtomat::EnterSwitchedOff(bool forceReceipt) {
    // Settlement: the receipt, the rest of the advance back to the client, the booth cleared.
    if (!records_.empty() && (forceReceipt || Option(kPrintSettlement))) {
        services_.receipts.PrintSettlementReceipt(GetInfo());
    }
    Kassa(Env().kassa).PayBackBoothAdvance(advanceLeft_);
    // Closing an already switched-off booth writes no journal entry.
    if (State() != 1) {
        NoteMove(MoneyMoveKind::kSettle, receiptNumber_, advanceLeft_);
    }
    SetState(1);
    RequestRedraw();
    // The fields are cleared only after the receipt and the payback have read them; slot 1 with 0
    // records the switched-off booth.
    advanceLeft_ = 0;
    SetMoneyText("0.00");
    remaining_ = 0;
    remainingAfterExtra_ = 0;
    elapsed_ = 0;
    ClearDigitData();
    numberLength_ = 0;
    analysisLength_ = 0;
    maximumDigits_ = 0;
    freeNumber_ = false;
    flatNumber_ = false;
    tariff_ = 0;
    advanceTaken_ = 0;
    receiptNumber_ = 0;
    records_.clear();
    current_ = {};
    WriteSlot(1, 0);
    Lcd(kLcdSwitchedOff);
    Lamp(kLampOff);
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

// A lift during an operator call withdraws the call. Once records_ holds kMaxCallRecords, the
// booth goes to state 13 instead of dialling.
void KabinaAvtomat::EnterHandsetUp() {
    if (State() == 8) {
        services_.line.Queue({kCmdCancelCall});
    }
    if (records_.size() >= kMaxCallRecords) {
        Enter(13);
        return;
    }
    SetState(3);
    RequestRedraw();
    Lcd(kLcdHandsetUp);
}

// The talk time is fixed before the state changes. With no positive tariff, the talk gets
// kTalkForFreeTariff seconds. Otherwise remainingAfterExtra_ is what the advance less
// kExtraChargePrice buys, minus the grace seconds, and at least 1. Example: 600 and 480 bought
// with grace 20 gives 600 and 460.
void KabinaAvtomat::EnterTalk() {
    const int32_t extraPrice = Option(kExtraChargePrice);
    const int32_t extraGrace = Option(kExtraChargeGraceSeconds);
    if (tariff_ <= 0) {
        remaining_ = kTalkForFreeTariff;
        remainingAfterExtra_ = kTalkForFreeTariff;
    } else {
        remaining_ = TalkSeconds(advanceLeft_, tariff_);
        remainingAfterExtra_ =
            std::max(TalkSeconds(std::max(advanceLeft_ - extraPrice, 0), tariff_) - extraGrace, 1);
    }
    SetState(6);
    RequestRedraw();
    Lcd(kLcdTalk, remaining_);
    // The start time goes into current_, which BillCall completes into the call record.
    const LocalDateTime now = Env().clock.Now();
    current_ = {};
    current_.year = now.year;
    current_.month = static_cast<uint8_t>(now.month);
    current_.day = static_cast<uint8_t>(now.day);
    current_.hour = static_cast<uint8_t>(now.hour);
    current_.minute = static_cast<uint8_t>(now.minute);
    current_.second = static_cast<uint8_t>(now.second);
    current_.hundredths = static_cast<uint8_t>(now.hundredths);
    LineState(kLineTalk);
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

// Ends whatever call is going on. An operator call is withdrawn and savedState_ restored, and the
// listed states are left alone. A talk is billed by BillTalk, while a free talk or dialling
// returns to state 2 with no record.
void KabinaAvtomat::HangUpAndBill() {
    const int16_t state = State();
    if (state == 8) {
        SetState(savedState_);
        RequestRedraw();
        services_.line.Queue({kCmdCancelCall});
        return;
    }
    if (In(state, {0, 1, 2, 7, 9, 10, 13, 14, 15, 31})) {
        return;
    }
    digitCount_ = 0;
    startWait_ = 0;
    maximumDigits_ = 0;
    freeNumber_ = false;
    const Bill bill = state == 6 ? BillTalk(Metered(), advanceLeft_, AutomaticBilling()) : Bill{};
    if (bill.billed) {
        BillCall(bill);
    } else if (state == 6) {  // within the grace time: free, no record
        LineState(kLineConnected);
        SetState(2);
        RequestRedraw();
        remaining_ = 0;
        digits_.clear();
        elapsed_ = 0;
        current_ = {};
        ShowAdvanceLeft();
        Lcd(kLcdSwitchedOn, advanceLeft_);
    } else {
        SetState(2);
        RequestRedraw();
        remaining_ = 0;
        tariff_ = 0;
        digits_.clear();
    }
    // An open advance dialog is refreshed with the advance left after the call.
    if (DialogOpen()) {
        services_.dialog.Refresh(GetInfo());
    }
    Lcd(kLcdSwitchedOn, advanceLeft_);
    ShowAdvanceLeft();
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

// The advance left comes from the bill. A spent advance cuts the line and moves to state 10;
// otherwise the booth returns to state 2. current_ is then completed with the digits, duration,
// charge and tariff, kept in records_, written out, booked on the till and journalled.
void KabinaAvtomat::BillCall(const Bill& bill) {
    LineState(kLineConnected);
    flatNumber_ = false;
    const int32_t charge = bill.charge;
    advanceLeft_ = bill.advanceLeft;
    elapsed_ = bill.seconds;
    lastCharge_ = charge;
    // Only exactly zero left counts as spent; any money left keeps the booth switched on.
    const bool exhausted = advanceLeft_ == 0;
    if (!exhausted) {
        SetState(2);
        RequestRedraw();
        remaining_ = 0;
        ShowAdvanceLeft();
        Lcd(kLcdSwitchedOn, advanceLeft_);
    } else {
        LineState(kLineOff);
        SetState(10);
        RequestRedraw();
        remaining_ = 0;
        SetMoneyText("0.00");
        Lcd(kLcdAdvanceUsedUp);
        WriteSlot(10, 0);
    }
    current_.boothNumber = BoothNumber();
    current_.SetDigits(digits_);
    digits_.clear();
    current_.duration = elapsed_;
    current_.charge = charge;
    current_.tariff = tariff_;
    records_.push_back(current_);
    elapsed_ = 0;
    // Written after advanceLeft_ was updated, so the record carries the advance left after this
    // charge.
    WriteCallRecord(records_.back());
    Kassa(Env().kassa).BillBoothCall(charge);
    NoteMove(MoneyMoveKind::kCharge, receiptNumber_, charge);
    // kabin.cfg keeps 10 for a booth whose advance is spent, 2 otherwise.
    WriteSlot(exhausted ? 10 : 2, advanceLeft_);
}

// The meter state BillTalk bills from: tariff, talk seconds, seconds left, the flat flag and the
// number length.
MeteredTalk KabinaAvtomat::Metered() const {
    return {tariff_, elapsed_, remaining_, flatNumber_, numberLength_};
}

// A negative kGraceTime is treated as zero.
BillingOptions KabinaAvtomat::AutomaticBilling() const {
    BillingOptions options;
    options.graceSeconds = std::max<int32_t>(Option(kGraceTime), 0);
    options.localMinimumMinutes = Option(kLocalMinimumMinutes);
    options.oneSecondCorrection = Option(kOneSecondCorrection);
    return options;
}

// Each record carries the turn's receipt number, the operator on duty, and the advance taken and
// left at that moment.
void KabinaAvtomat::WriteCallRecord(const InfoKabin& call) {
    services_.calls.WriteCallRecord(
        {call, receiptNumber_, Env().config.Get(kOperatorOnDuty), advanceTaken_, advanceLeft_});
}

// Ignored when switched off. Otherwise the digits and meter are dropped, the line is cut and the
// advance is shown. Only state 14 clears the number flags and posts the error to the LCD.
void KabinaAvtomat::EnterError(int16_t state, bool clearNumberFlags) {
    if (State() == 1) {
        return;
    }
    ClearDigitData();
    remaining_ = 0;
    tariff_ = 0;
    if (clearNumberFlags) {
        freeNumber_ = false;
        flatNumber_ = false;
    }
    LineState(kLineOff);
    SetState(state);
    RequestRedraw();
    if (state == 14) {
        Lcd(kLcdError);
    }
    ShowAdvanceLeft();
}

// Drawn at once instead of waiting for the next tick.
void KabinaAvtomat::EnterIdle() {
    SetState(32);
    DrawStateNow();
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

// The return to state 2 after an error. resetSeconds_ is cleared for the next error, kCmdAskLine
// is queued for the panel, and the line is set connected.
void KabinaAvtomat::ResetAfterError() {
    if (DialogOpen()) {
        services_.dialog.Refresh(GetInfo());
    }
    SetState(2);
    resetSeconds_ = 0;
    RequestRedraw();
    services_.line.Queue({kCmdAskLine, static_cast<uint8_t>(Panel())});
    LineState(kLineConnected);
    ShowAdvanceLeft();
    SetMoneyLook(Align::Centre, Colour::MenuBackground);
}

// kErrorReaction 0 leads to state 9, which SecondTick does not reset; any other value leads to
// state 14, which returns to state 2 after three ticks.
int16_t KabinaAvtomat::DiallingError(int16_t result) {
    Enter(Option(kErrorReaction) == 0 ? 9 : 14);
    return result;
}

void KabinaAvtomat::ClearDigitData() {
    digits_.clear();
    digitCount_ = 0;
    startWait_ = 0;
}

void KabinaAvtomat::ShowAdvanceLeft() {
    SetMoneyText(MoneyPanelText(advanceLeft_));
}

void KabinaAvtomat::LogMark(std::string_view mark) {
    if (Option(kWriteAppLog)) {
        log_.Append(mark);
    }
}

// LCD messages go out only with kLcdTerminals on and a terminal active.
void KabinaAvtomat::Lcd(int type, int32_t value) {
    if (Option(kLcdTerminals) && services_.terminal.LcdActive()) {
        services_.terminal.PostLcd(type, Panel(), value);
    }
}

// The lamp's address is the kLampMap entry at this panel's index.
void KabinaAvtomat::Lamp(int type) {
    if (Option(kLightingControl)) {
        services_.terminal.PostLamp(type, Env().config.Get(kLampMap)[Panel()]);
    }
}

// Queues kCmdSetLine with this panel and the given line state.
void KabinaAvtomat::LineState(uint8_t state) {
    services_.line.Queue({kCmdSetLine, static_cast<uint8_t>(Panel()), state});
}

}  // namespace miradel
