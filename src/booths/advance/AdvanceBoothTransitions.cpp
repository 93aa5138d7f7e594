// The advance booth's transitions: the states it enters and what each entry does, the billing
// of a call at its hang-up and the settlement.
#include <algorithm>
#include <initializer_list>

#include "booths/advance/AdvanceBooth.h"
#include "common/Money.h"

namespace miradel {

using namespace appcfg;
using S = BoothState;

namespace {

// True when `state` is one of `states`; an empty list gives false.
bool In(BoothState state, std::initializer_list<BoothState> states) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

void AdvanceBooth::BeginDialling() {
    SetState(S::kDialling);
    ShowState();
}

void AdvanceBooth::AwaitStart() {
    SetState(S::kNumberComplete);
}

// A switched-off booth stays as it is. The dialog is closed before the line goes off.
// HangUpAndBill ignores kBlocked, so hanging up does not unblock the booth.
void AdvanceBooth::BlockOnError(LcdMessage text) {
    if (State() == S::kSwitchedOff) {
        return;
    }
    if (DialogOpen()) {
        services_.dialog.Close();
        SetDialogOpen(false);
    }
    SwitchLine(LineState::kOff);
    SetState(S::kBlocked);
    ShowState();
    Lcd(text);
    ShowAdvanceLeft();
}

void AdvanceBooth::RefuseAtCallLimit() {
    SwitchLine(LineState::kOff);
    SetState(S::kCallLimit);
    ShowState();
}

// The number classes are cleared, unlike when the called party clears the line. Only this reset
// shows `text` on the terminal.
void AdvanceBooth::ResetOnError(LcdMessage text) {
    SwitchLineOffOnError(S::kErrorReset, true, text);
}

void AdvanceBooth::ClearedByCalledParty() {
    SwitchLineOffOnError(S::kLineCleared, false, LcdMessage::kError);
}

// Receipts print only for a turn with calls, as many copies as SettlementCopies gives. A booth
// already switched off notes no settlement move, so closing it twice records the move once. The
// move is noted before account_.Close, with the turn's receipt number and the advance left.
void AdvanceBooth::Settle(bool forceReceipt) {
    // The receipt, the rest of the advance back to the client, the booth cleared.
    if (!account_.calls.empty()) {
        const BoothSnapshot turn = GetInfo();
        for (int copy = SettlementCopies(forceReceipt); copy > 0; --copy) {
            services_.receipts.PrintSettlementReceipt(turn);
        }
    }
    PayBackOnTill();
    if (State() != S::kSwitchedOff) {
        NoteMove(MoneyMoveKind::kSettle, account_.receiptNumber, account_.left);
    }
    SetState(S::kSwitchedOff);
    ShowState();
    account_.Close();
    SetMoneyText("0.00");
    SetMoneyHint("");
    meter_ = {};
    ClearDigitData();
    number_.Forget();
    current_ = {};
    WriteSlot(S::kSwitchedOff, 0);
    Lcd(LcdMessage::kSwitchedOff);
    Lamp(false);
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

// The operator call is cancelled first. At the call limit the booth refuses and stays off the line
// instead of reaching kHandsetUp.
void AdvanceBooth::ReadyToDial() {
    SetMoneyHint("");
    if (State() == S::kCallingOperator) {
        services_.line.CancelCall();
    }
    if (account_.AtCallLimit()) {
        RefuseAtCallLimit();
        return;
    }
    SetState(S::kHandsetUp);
    ShowState();
    Lcd(LcdMessage::kHandsetUp);
}

// With talkNeedsPrice, a tariff of 0 or -1 is refused here as a number that cannot be priced. The
// call's start time goes into current_ now; BillCall adds its number, duration, charge and tariff
// at the hang-up.
void AdvanceBooth::StartTalk() {
    if (rules_.talkNeedsPrice && meter_.tariff <= 0) {
        // A number never priced (its analysis length beyond its length) talks at no price:
        // refused as a number that cannot be priced.
        DiallingError(kResultNoPrice);
        return;
    }
    meter_.Start(account_.left, ExtraChargeOption());
    SetState(S::kTalk);
    ShowState();
    Lcd(LcdMessage::kTalk, meter_.remaining);
    const LocalDateTime now = Env().clock.Now();
    current_ = {};
    current_.year = now.year;
    current_.month = static_cast<uint8_t>(now.month);
    current_.day = static_cast<uint8_t>(now.day);
    current_.hour = static_cast<uint8_t>(now.hour);
    current_.minute = static_cast<uint8_t>(now.minute);
    current_.second = static_cast<uint8_t>(now.second);
    current_.hundredths = static_cast<uint8_t>(now.hundredths);
    SwitchLine(LineState::kTalk);
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

// A hang-up while calling the operator returns the booth to the state saved at the ring. States
// without a talk or a dial in progress are left as they are.
void AdvanceBooth::HangUpAndBill() {
    const BoothState state = State();
    if (state == S::kCallingOperator) {
        SetState(savedState_);
        ShowState();
        services_.line.CancelCall();
        return;
    }
    if (In(state, {S::kAbsent, S::kSwitchedOff, S::kSwitchedOn, S::kBetweenCalls, S::kBlocked,
                   S::kAdvanceUsedUp, S::kCallLimit, S::kErrorReset, S::kIncomingEnded,
                   S::kLineCleared})) {
        return;
    }
    number_.ResetCount();
    startWait_ = 0;
    number_.ForgetMaximum();
    number_.ClearFree();
    // Only talk is billed: BillTalk gets the metered seconds and the advance left. Any other state
    // gets an empty, unbilled bill and goes back to switched on with the tariff cleared.
    const Bill bill = state == S::kTalk
                          ? BillTalk(meter_.Metered(number_.Flat(), number_.NumberLength()),
                                     account_.left, Billing())
                          : Bill{};
    if (bill.billed) {
        BillCall(bill);
    } else if (state == S::kTalk) {  // within the grace time: free, no record
        SwitchLine(LineState::kConnected);
        SetState(S::kSwitchedOn);
        ShowState();
        meter_.remaining = 0;
        number_.ClearKept();
        meter_.elapsed = 0;
        current_ = {};
        ShowAdvanceLeft();
        Lcd(LcdMessage::kSwitchedOn, account_.left);
    } else {
        SetState(S::kSwitchedOn);
        ShowState();
        meter_.remaining = 0;
        meter_.tariff = 0;
        number_.ClearKept();
    }
    if (DialogOpen()) {
        services_.dialog.Refresh(GetInfo());
    }
    Lcd(LcdMessage::kSwitchedOn, account_.left);
    ShowAdvanceLeft();
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

void AdvanceBooth::BillCall(const Bill& bill) {
    SwitchLine(LineState::kConnected);
    number_.ClearFlat();
    account_.Charge(bill);
    meter_.elapsed = bill.seconds;
    const bool exhausted = account_.left == 0;
    if (!exhausted) {
        SetState(S::kSwitchedOn);
        ShowState();
        meter_.remaining = 0;
        ShowAdvanceLeft();
        Lcd(LcdMessage::kSwitchedOn, account_.left);
    } else {
        SwitchLine(LineState::kOff);
        SetState(S::kAdvanceUsedUp);
        ShowState();
        meter_.remaining = 0;
        SetMoneyText("0.00");
        Lcd(LcdMessage::kAdvanceUsedUp);
        WriteSlot(S::kAdvanceUsedUp, 0);
    }
    current_.boothNumber = BoothNumber();
    current_.SetDigits(number_.Digits());
    number_.ClearKept();
    current_.duration = meter_.elapsed;
    current_.charge = bill.charge;
    current_.tariff = meter_.tariff;
    account_.calls.push_back(current_);
    meter_.elapsed = 0;
    WriteCallRecord(account_.calls.back());
    BookCallOnTill();
    NoteMove(MoneyMoveKind::kCharge, account_.receiptNumber, bill.charge);
    // kabin.cfg keeps a spent advance as such, so the booth resumes as it was.
    WriteSlot(exhausted ? S::kAdvanceUsedUp : S::kSwitchedOn, account_.left);
}

// A switched-off booth is left as it is. The digits, start wait and tariff are cleared so the next
// lift starts a fresh number. SecondTick reconnects the booth after three seconds.
void AdvanceBooth::SwitchLineOffOnError(BoothState state, bool clearNumberClasses,
                                        LcdMessage text) {
    if (State() == S::kSwitchedOff) {
        return;
    }
    ClearDigitData();
    meter_.remaining = 0;
    meter_.tariff = 0;
    if (clearNumberClasses) {
        number_.ClearClasses();
    }
    SwitchLine(LineState::kOff);
    SetState(state);
    ShowState();
    if (state == S::kErrorReset) {
        Lcd(text);
    }
    ShowAdvanceLeft();
}

// The idle state is drawn at once, not through ShowState, so redrawOnTick does not delay it.
void AdvanceBooth::GoIdle() {
    SetState(S::kIdle);
    DrawStateNow();
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

// resetSeconds_ is cleared here, so the next error counts its three seconds from 0.
void AdvanceBooth::ReconnectAfterError() {
    if (DialogOpen()) {
        services_.dialog.Refresh(GetInfo());
    }
    SetState(S::kSwitchedOn);
    resetSeconds_ = 0;
    ShowState();
    services_.line.AskLine(Panel());
    SwitchLine(LineState::kConnected);
    ShowAdvanceLeft();
    SetMoneyLook(Align::Centre, Colour::MenuBackground);
}

// kErrorReaction 0 blocks the booth and any other value resets it. The result is returned
// unchanged so that callers can return it directly.
int16_t AdvanceBooth::DiallingError(int16_t result, LcdMessage text) {
    if (Option(kErrorReaction) == 0) {
        BlockOnError(text);
    } else {
        ResetOnError(text);
    }
    return result;
}

// The hint names the rule that set the least charge. A flat price comes first. The local minimum
// is named only for a number no longer than kLocalNumberLength with a minimum of more than one
// minute. Otherwise the rule is one minute at the tariff.
int16_t AdvanceBooth::AdvanceTooSmall(int32_t leastCharge) {
    std::string why;
    if (number_.Flat()) {
        why = "цена услуги " + MoneyReceiptText(meter_.tariff);
    } else if (number_.NumberLength() <= kLocalNumberLength && Option(kLocalMinimumMinutes) > 1) {
        why = "городской минимум " + std::to_string(Option(kLocalMinimumMinutes)) + " мин. по " +
              MoneyReceiptText(meter_.tariff);
    } else {
        why = "минута по " + MoneyReceiptText(meter_.tariff);
    }
    SetMoneyHint("Аванса " + MoneyReceiptText(account_.left) +
                 " не хватает на разговор: " + MoneyReceiptText(leastCharge) + " (" + why + ")");
    // The terminal's texts for a client whose money is short ("Кончились деньги").
    return DiallingError(kResultAdvanceTooSmall, LcdMessage::kAdvanceUsedUp);
}

}  // namespace miradel
