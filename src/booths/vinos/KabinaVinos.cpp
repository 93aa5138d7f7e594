/*
 * Implements the remote-line booth on AdvanceBooth with VinosRules. It keeps its own count of
 * billed calls for the turn, apart from the call list. That list is cut to the last kListedCalls
 * entries on resume and after each billed call. The inductor lets a switched-off or switched-on
 * line call the operator, and savedState_ remembers which of the two it was. A switched-off line
 * that then lifts its handset or dials goes back to switched off instead of dialling.
 */
#include "booths/vinos/KabinaVinos.h"

#include <algorithm>

namespace miradel {

using namespace appcfg;
using S = BoothState;

namespace {

AdvanceBoothRules VinosRules() {
    AdvanceBoothRules rules;
    rules.number.keptDigits = 23;
    rules.number.firstLookup = 5;
    rules.number.lastLookup = 5;
    rules.number.limitDigits = false;
    rules.number.classes = false;
    rules.number.priceOnce = true;
    rules.redrawOnTick = false;
    rules.terminal = false;
    rules.idleControl = false;
    rules.digitEndsTalk = false;
    rules.digitsResetStartWait = false;
    rules.talkNeedsPrice = true;
    return rules;
}

}  // namespace

KabinaVinos::KabinaVinos(int panel, int16_t boothNumber, BoothEnvironment& env,
                         BoothServices& services)
    : AdvanceBooth(BoothKind::kVinos, panel, boothNumber, env, services, VinosRules()) {}

std::unique_ptr<Kabina> KabinaVinos::Clone() const {
    return std::unique_ptr<Kabina>(new KabinaVinos(*this));
}

BoothSnapshot KabinaVinos::GetInfo() {
    BoothSnapshot s = AdvanceBooth::GetInfo();
    s.calls = callCount_;
    return s;
}

void KabinaVinos::Resume(int32_t advance, const TurnHistory* history) {
    AdvanceBooth::Resume(advance, history);
    // The restored calls are counted before the list is cut. A turn resumed with 20 calls reports
    // 20, while the list keeps only the newest 15 at its end.
    callCount_ = static_cast<int16_t>(account_.calls.size());
    if (account_.calls.size() > static_cast<std::size_t>(kListedCalls)) {
        account_.calls.erase(account_.calls.begin(), account_.calls.end() - kListedCalls);
    }
}

int32_t KabinaVinos::PriceOfMinute(std::string_view digits) {
    const int32_t tariff = AdvanceBooth::PriceOfMinute(digits);
    // A tariff of 0 or below becomes -1, the cannot-price value.
    return tariff > 0 ? tariff : -1;
}

StartRule KabinaVinos::TalkStartRule() const {
    StartRule rule = AdvanceBooth::TalkStartRule();
    rule.byTime = false;
    return rule;
}

int KabinaVinos::SettlementCopies(bool forced) const {
    // With the option on and forced, 3 copies; with the option on and not forced, 2; with the
    // option off and forced, 1; otherwise 0.
    return (Option(kPrintSettlement) ? 2 : 0) + (forced ? 1 : 0);
}

bool KabinaVinos::OffLineCalling() const {
    // True only while an operator call placed from the switched-off state is still in progress.
    return State() == S::kCallingOperator && savedState_ == S::kSwitchedOff;
}

void KabinaVinos::EndOffLineCall() {
    // No dialling on a line without an advance: it would only end in an error whose reset
    // shows the line switched on with nothing to pay for a call.
    services_.line.CancelCall();
    SetState(S::kSwitchedOff);
    ShowState();
}

void KabinaVinos::HandsetUp() {
    if (OffLineCalling()) {
        EndOffLineCall();
    } else if (State() == S::kSwitchedOn || State() == S::kCallingOperator) {
        ReadyToDial();
    }
}

int16_t KabinaVinos::Digit(int32_t value) {
    // Only values 1 to 10 end the off-line call; any other value goes to the base handling.
    if (value >= 1 && value <= 10 && OffLineCalling()) {
        EndOffLineCall();
        return kResultOk;
    }
    return AdvanceBooth::Digit(value);
}

int16_t KabinaVinos::Polarity() {
    const BoothState state = State();
    // While exactly one digit is held, a reversal is accepted and nothing else happens.
    if (state == S::kDialling && number_.Count() == 1) {
        return kResultOk;
    }
    const bool byPolarity = TalkStartRule().byPolarity;
    // Talk starts on a reversal only once the number is reached and the start rule is by polarity.
    if ((state == S::kDialling || state == S::kNumberComplete) && number_.Reached() && byPolarity) {
        StartTalk();
        return kResultOk;
    }
    // A reversal in talk bills and ends the call and then falls through. With start by polarity,
    // it is also returned as a bad-polarity dialling error.
    if (state == S::kTalk) {
        HangUpAndBill();  // the called party hung up
    }
    if (byPolarity) {
        return DiallingError(kResultBadPolarity);
    }
    return kResultOk;
}

void KabinaVinos::Inductor() {
    // The call is placed only from switched-off or switched-on, and the state is saved first so
    // OffLineCalling can tell the two apart later.
    if (State() == S::kSwitchedOff || State() == S::kSwitchedOn) {
        savedState_ = State();
        SetState(S::kCallingOperator);
        ShowState();
        services_.line.CallOperator();
    }
}

void KabinaVinos::KeepDigit(int digit, bool firstDigitPosted) {
    // Digits that arrive after the number is complete are dropped.
    if (State() == S::kNumberComplete) {
        return;
    }
    AdvanceBooth::KeepDigit(digit, firstDigitPosted);
}

void KabinaVinos::ReadyToDial() {
    // Lifting the handset during an operator call cancels that call before the booth goes to
    // handset-up.
    if (State() == S::kCallingOperator) {
        services_.line.CancelCall();
    }
    SetState(S::kHandsetUp);
    ShowState();
}

void KabinaVinos::BillCall(const Bill& bill) {
    AdvanceBooth::BillCall(bill);
    ++callCount_;
    // The oldest entry is dropped once the list passes kListedCalls, while callCount_ still counts
    // it.
    if (account_.calls.size() > static_cast<std::size_t>(kListedCalls)) {
        account_.calls.erase(account_.calls.begin());
    }
}

void KabinaVinos::Settle(bool forceReceipt) {
    AdvanceBooth::Settle(forceReceipt);
    // The count restarts with the next turn.
    callCount_ = 0;
}

}  // namespace miradel
