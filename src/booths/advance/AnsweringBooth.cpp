/*
 * An advance booth that also answers calls coming in on its line. A ring on a switched-off or
 * switched-on booth, or in the short wait after an unanswered ring, calls the operator as
 * kCallingOperator and remembers the earlier state in savedState_. Lifting the handset while it
 * rings turns the ring into an incoming talk, which is timed but never billed. A hang-up, a close
 * or a link error ends the talk and returns the booth to the remembered state. Ringing() and
 * incoming_ are checked first in each override, and every other case goes to AdvanceBooth. Several
 * overrides restore the inductor block afterwards, so the base handler's block does not stop the
 * next ring.
 */
#include "booths/advance/AnsweringBooth.h"

#include "common/Money.h"

namespace miradel {

using namespace appcfg;
using S = BoothState;

namespace {

// The number of ticks kIncomingEnded waits for a lift before the booth goes back to its remembered
// state.
constexpr int16_t kIncomingReturnSeconds = 5;

}  // namespace

bool AnsweringBooth::Ringing() const {
    return State() == S::kCallingOperator || State() == S::kIncomingEnded;
}

// While a booth whose turn is off rings or talks, its slot is kept as switched off with no money.
std::optional<BoothSlotRecord> AnsweringBooth::KeptRecord() const {
    if ((Ringing() || incoming_) && TurnOff()) {
        return BoothSlotRecord{StateCode(S::kSwitchedOff), BoothNumber(), KindCode(Kind()), 0};
    }
    return std::nullopt;
}

void AnsweringBooth::AddAdvance(int32_t amount) {
    if ((Ringing() || incoming_) && TurnOff()) {
        return;  // no turn to add it to
    }
    AdvanceBooth::AddAdvance(amount);
}

// A ring in kIncomingEnded keeps the line and savedState_ as they were at the first ring. Only a
// ring on a booth that is off or on puts the telephone on the line.
void AnsweringBooth::Inductor() {
    if (inductor_.raised) {
        return;
    }
    const BoothState state = State();
    if (state != S::kSwitchedOff && state != S::kSwitchedOn && state != S::kIncomingEnded) {
        return;
    }
    incomingCountdown_ = 0;
    if (state != S::kIncomingEnded) {
        SwitchLine(LineState::kTalk);  // the booth's telephone on the line
        savedState_ = state;
    }
    SetState(S::kCallingOperator);
    ShowState();
    services_.line.CallOperator();
}

// A lift while the booth rings answers the call: the operator call is cancelled and the incoming
// talk is timed from 0.
void AnsweringBooth::ReadyToDial() {
    if (!Ringing()) {
        AdvanceBooth::ReadyToDial();
        return;
    }
    inductor_.seconds = 0;
    services_.line.CancelCall();
    incoming_ = true;
    meter_.elapsed = 0;
    SetState(S::kIncomingTalk);
    ShowState();
    Lcd(LcdMessage::kSwitchedOn, 0);
    SetMoneyText(TalkTimeText(0));
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

// A hang-up during the ring starts the five-second wait in kIncomingEnded. An incoming talk ends
// without a bill.
void AnsweringBooth::HangUpAndBill() {
    if (State() == S::kCallingOperator) {
        SetState(S::kIncomingEnded);
        ShowState();
        services_.line.CancelCall();
        incomingCountdown_ = 0;
        return;
    }
    if (incoming_) {
        EndIncomingTalk();
        return;
    }
    AdvanceBooth::HangUpAndBill();
}

// The elapsed seconds are read before the meter is zeroed, and they are reported after the booth
// is back in its state.
void AnsweringBooth::EndIncomingTalk() {
    incoming_ = false;
    const int32_t seconds = meter_.elapsed;
    meter_.elapsed = 0;
    BackToRememberedState();
    ReportIncomingEnd(seconds);
}

void AnsweringBooth::BackToRememberedState() {
    SetState(savedState_);
    ShowState();
    if (TurnOff()) {
        SwitchLine(LineState::kOff);
        Lcd(LcdMessage::kSwitchedOff);
        Lamp(false);
    } else {
        // Back to dial tone: the line never stays open for a talk nobody meters.
        SwitchLine(LineState::kConnected);
        Lcd(LcdMessage::kSwitchedOn, account_.left);
    }
    ShowAdvanceLeft();
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

// Ends whichever call is in progress: an incoming talk, or a ring whose operator call is
// cancelled. Otherwise it does nothing.
void AnsweringBooth::EndIncomingCall() {
    if (incoming_) {
        EndIncomingTalk();
    } else if (Ringing()) {
        if (State() == S::kCallingOperator) {
            services_.line.CancelCall();
        }
        BackToRememberedState();
    }
}

// A switch-on during a ring keeps the inductor block as it was, so the ring in progress is not
// blocked.
void AnsweringBooth::SwitchOn(int32_t amount) {
    const bool ringing = Ringing();
    const InductorBlock before = inductor_;
    AdvanceBooth::SwitchOn(amount);
    if (ringing) {
        inductor_ = before;
    }
}

void AnsweringBooth::HandsetDown() {
    const bool ringing = Ringing();
    const InductorBlock before = inductor_;
    AdvanceBooth::HandsetDown();
    if (ringing) {
        inductor_ = before;
    }
}

// A ring that came to a switched-off booth ends the call and settles nothing.
void AnsweringBooth::Close() {
    const bool answering = Ringing() || incoming_;
    const InductorBlock before = inductor_;
    EndIncomingCall();
    if (answering && State() == S::kSwitchedOff) {
        return;  // the ring came to a switched-off booth: there is no turn to settle
    }
    AdvanceBooth::Close();
    if (answering) {
        inductor_ = before;  // a ring or its five seconds do not block the next ring
    }
}

void AnsweringBooth::CloseWithReceipt() {
    const bool answering = Ringing() || incoming_;
    const InductorBlock before = inductor_;
    EndIncomingCall();
    if (answering && State() == S::kSwitchedOff) {
        return;
    }
    AdvanceBooth::CloseWithReceipt();
    if (answering) {
        inductor_ = before;
    }
}

void AnsweringBooth::LinkError() {
    EndIncomingCall();
    if (State() == S::kSwitchedOff) {
        return;
    }
    AdvanceBooth::LinkError();
}

// An incoming talk ignores digits. A ring to a booth whose turn is off ends at a digit.
int16_t AnsweringBooth::Digit(int32_t value) {
    if (value < 1 || value > 10) {
        return kResultOk;
    }
    if (incoming_) {
        return kResultOk;  // tones on an incoming talk do not end it
    }
    if (Ringing() && TurnOff()) {
        // A switched-off booth whose line rang: the ring ends, the booth stays off.
        EndIncomingCall();
        return kResultOk;
    }
    return AdvanceBooth::Digit(value);
}

void AnsweringBooth::HandsetUp() {
    if (State() == S::kIncomingEnded) {
        idleSeconds_ = 0;
        ReadyToDial();
        Lcd(LcdMessage::kHandsetUp);
        return;
    }
    AdvanceBooth::HandsetUp();
}

int16_t AnsweringBooth::Polarity() {
    if (Ringing() || incoming_) {
        idleSeconds_ = 0;
        return kResultOk;
    }
    return AdvanceBooth::Polarity();
}

// Incoming time only grows here, with no advance counted down. After kIncomingReturnSeconds in
// kIncomingEnded the booth goes back, and the inductor block still ticks.
void AnsweringBooth::SecondTick() {
    const BoothState state = State();
    if (state == S::kIncomingEnded || state == S::kIncomingTalk || state == S::kCallingOperator) {
        // No idle control and no metering while the line rings or carries an incoming call.
        RedrawIfRequested();
        if (state == S::kIncomingTalk) {
            ++meter_.elapsed;
            SetMoneyText(TalkTimeText(meter_.elapsed));
        } else if (state == S::kIncomingEnded && ++incomingCountdown_ >= kIncomingReturnSeconds) {
            incomingCountdown_ = 0;
            inductor_.seconds = 0;
            BackToRememberedState();
        }
        inductor_.Tick(Option(kInductorBlockSeconds));
        return;
    }
    AdvanceBooth::SecondTick();
}

}  // namespace miradel
