#include "booths/avtomat/KabinaAvtomat.h"

#include <algorithm>

#include "booths/Billing.h"
#include "booths/BoothKindRegistry.h"
#include "common/EngineThread.h"
#include "common/Money.h"
#include "state/Kassa.h"

namespace miradel {

using namespace appcfg;
using S = BoothState;

namespace {

bool In(BoothState state, std::initializer_list<BoothState> states) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

KabinaAvtomat::KabinaAvtomat(int panel, int16_t boothNumber, BoothEnvironment& env,
                             BoothServices& services)
    : Kabina(panel, boothNumber, env),
      services_(services),
      log_(KindTraits(kKindAvtomat).nameText, boothNumber) {
    SetUpAsKind(kKindAvtomat);
}

int16_t KabinaAvtomat::HandleEvent(BoothEvent event, int32_t argument) {
    AssertEngineThread(Env().engine, "KabinaAvtomat::HandleEvent");
    switch (event) {
        case BoothEvent::kClose:
            idleSeconds_ = 0;
            inductorBlock_ = true;
            inductorBlockSeconds_ = 0;
            if (State() == S::kTalk) {
                HangUpAndBill();
            }
            SwitchOff();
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
            inductorBlock_ = true;
            inductorBlockSeconds_ = 0;
            if (State() == S::kTalk) {
                HangUpAndBill();
            }
            SettleWithReceipt();
            return kResultOk;
        case BoothEvent::kError:
            idleSeconds_ = 0;
            BlockOnError();
            return kResultOk;
        default:
            return kResultOk;
    }
}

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
    if (State() == S::kSwitchedOff) {
        SetState(S::kSwitchedOn);
        advanceTaken_ = advanceLeft_ = amount;
        receiptNumber_ = Env().config.Get(kNextBoothReceipt);
        Env().config.Set(kNextBoothReceipt, receiptNumber_ + 1);
        RequestRedraw();
        SetMoneyText(MoneyPanelText(amount));
        WriteSlot(S::kSwitchedOn, amount);
        Kassa(Env().kassa).TakeBoothAdvance(amount);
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

void KabinaAvtomat::HandsetUp() {
    idleSeconds_ = 0;
    LogMark("U");
    const BoothState state = State();
    if (In(state, {S::kSwitchedOn, S::kCallingOperator, S::kIdle})) {
        ReadyToDial();
        Lcd(kLcdHandsetUp);
    } else if (In(state, {S::kDialling, S::kNumberComplete}) && digitCount_ > 2) {
        ResetOnError();
    } else if (state == S::kTalk && Option(kClearByCalledParty) && !Option(kShortPolarity)) {
        HangUpAndBill();
        ClearedByCalledParty();
    }
}

int16_t KabinaAvtomat::Digit(int32_t value) {
    if (value < 1 || value > 10) {
        return kResultOk;  // not a digit the controller can report: nothing was dialled
    }
    idleSeconds_ = 0;
    if (State() == S::kCallingOperator) {
        services_.line.CancelCall();
    }
    if (!In(State(), {S::kHandsetUp, S::kDialling, S::kTalk, S::kNumberComplete})) {
        ResetOnError();
        return kResultOk;
    }
    if (State() == S::kTalk) {  // dialling during talk ends the call
        HangUpAndBill();
        ResetOnError();
        return kResultOk;
    }
    const int digit = value == 10 ? 0 : value;
    const char digitChar = static_cast<char>('0' + digit);
    bool firstDigitPosted = false;
    if (State() == S::kHandsetUp) {
        BeginDialling();
        SetMoneyText("");
        SetMoneyLook(Align::Left, View().moneyLabel.background);
        Lcd(kLcdFirstDigit, digit);
        firstDigitPosted = true;
    }
    if (In(State(), {S::kDialling, S::kNumberComplete})) {
        if (digitCount_ < kMaxDialledDigits) {
            digits_.push_back(digitChar);
            std::string label = View().moneyLabel.text;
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
        ++digitCount_;
    }

    if (State() == S::kDialling) {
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
                maximumDigits_ = std::min(numberLength_ < 8 ? numberLength_ + 2 : numberLength_ + 4,
                                          kMaxDialledDigits);
            }
        }
        if (analysisLength_ > 0 && digitCount_ >= analysisLength_) {
            tariff_ = services_.tariffs.TariffNow(digits_);
            if (tariff_ != -1 && freeNumber_) {
                StartTalk();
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
                StartTalk();
                return kResultOk;
            }
            remaining_ = TalkSeconds(advanceLeft_, tariff_);
        }
        if (digitCount_ == numberLength_) {
            AwaitStart();
        }
    } else if (State() == S::kNumberComplete && Option(kAutoTariffStart) == 0) {
        if (startWait_ >= Option(kStartDelay) && value == Option(kStartDigit)) {
            StartTalk();
        }
        if (State() == S::kNumberComplete) {
            startWait_ = 0;
        }
    }

    if (maximumDigits_ > 0 && digitCount_ > maximumDigits_) {
        HangUpAndBill();
        ResetOnError();
    }
    return kResultOk;
}

int16_t KabinaAvtomat::Polarity() {
    idleSeconds_ = 0;
    LogMark("P");
    const BoothState state = State();
    if (state == S::kTalk || (state == S::kDialling && digitCount_ == 1)) {
        return kResultOk;
    }
    const bool byPolarity = Option(kAutoTariffStart) == 1;
    if (In(state, {S::kDialling, S::kNumberComplete, S::kIdle}) && numberLength_ > 0 &&
        digitCount_ >= numberLength_ && byPolarity) {
        StartTalk();
        return kResultOk;
    }
    if (byPolarity) {
        return DiallingError(kResultBadPolarity);
    }
    return kResultOk;
}

void KabinaAvtomat::HandsetDown() {
    idleSeconds_ = 0;
    LogMark("D");
    if (Option(kWriteAppLog)) {
        log_.Flush(Env().workFolder / kAppLogName, Env().clock.Now());
    }
    inductorBlock_ = true;
    inductorBlockSeconds_ = 0;
    HangUpAndBill();
}

void KabinaAvtomat::Inductor() {
    LogMark("I");
    if (inductorBlock_) {
        return;
    }
    if (In(State(), {S::kSwitchedOff, S::kSwitchedOn})) {
        savedState_ = State();
        SetState(S::kCallingOperator);
        RequestRedraw();
        services_.line.CallOperator();
    }
}

void KabinaAvtomat::SecondTick() {
    RedrawIfRequested();

    if (State() == S::kIdle) {
        ++idleSeconds_;
        SetMoneyText(TalkTimeText(idleSeconds_));
        return;
    }
    if (!In(State(), {S::kSwitchedOff, S::kTalk})) {
        ++idleSeconds_;
        if (Option(kIdleControl) && idleSeconds_ >= Option(kIdleMaxSeconds)) {
            GoIdle();
        }
    }

    if (State() == S::kNumberComplete) {
        ++startWait_;
        if (Option(kStartByTime) && startWait_ >= Option(kStartByTimeSeconds) &&
            Option(kAutoTariffStart) == 0) {
            StartTalk();
        }
    }

    if (State() == S::kTalk) {
        if (Option(kExtraChargeOn) && elapsed_ == Option(kExtraChargeGraceSeconds) &&
            numberLength_ > 7) {
            elapsed_ += remaining_ - remainingAfterExtra_;
            remaining_ = remainingAfterExtra_;
            Lcd(kLcdTalk, remaining_);
        }
        ++elapsed_;
        if (!flatNumber_) {
            --remaining_;
        }
        SetMoneyText(TalkTimeText(elapsed_));
        if (remaining_ <= 0) {
            remaining_ = 0;
            HangUpAndBill();
        }
    }

    if (remaining_ == 30) {  // the warning second is metered in addition
        ++elapsed_;
        --remaining_;
        services_.line.Whistle(Panel());
        RequestRedraw();
    }

    if (In(State(), {S::kErrorReset, S::kLineCleared})) {
        if (++resetSeconds_ >= 3) {
            ReconnectAfterError();
        }
    }

    if (inductorBlock_) {
        if (++inductorBlockSeconds_ >= Option(kInductorBlockSeconds)) {
            inductorBlock_ = false;
            inductorBlockSeconds_ = 0;
        }
    }
}

void KabinaAvtomat::Resume(int32_t advance) {
    resuming_ = true;
    HandleEvent(BoothEvent::kSwitchOn, advance);
    resuming_ = false;
}

std::unique_ptr<Kabina> KabinaAvtomat::Clone() const {
    return std::unique_ptr<Kabina>(new KabinaAvtomat(*this));
}

std::optional<RunningCall> KabinaAvtomat::RunningCallNow() const {
    if (State() != S::kTalk) {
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

void KabinaAvtomat::EndTalkForSettlement() {
    if (State() == S::kTalk) {
        HangUpAndBill();
    }
}

void KabinaAvtomat::AddAdvance(int32_t amount) {
    if (State() == S::kSwitchedOff) {
        return;
    }
    advanceTaken_ += amount;
    advanceLeft_ += amount;
    WriteSlot(S::kSwitchedOn, advanceLeft_);
    Kassa(Env().kassa).TakeBoothAdvance(amount);
    NoteMove(MoneyMoveKind::kTopUp, receiptNumber_, amount);
    if (State() == S::kTalk) {
        // At a tariff of 0 the talk already has its full hour; the advance only waits. The
        // time after the additional charge grows too, or the charge's second would turn the
        // added money into billed talk.
        if (tariff_ > 0) {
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

void KabinaAvtomat::SwitchOff() {
    Settle(false);
}

void KabinaAvtomat::SettleWithReceipt() {
    Settle(true);
}

void KabinaAvtomat::BeginDialling() {
    SetState(S::kDialling);
    RequestRedraw();
}

void KabinaAvtomat::AwaitStart() {
    SetState(S::kNumberComplete);
}

void KabinaAvtomat::BlockOnError() {
    if (State() == S::kSwitchedOff) {
        return;
    }
    if (DialogOpen()) {
        services_.dialog.Close();
        SetDialogOpen(false);
    }
    SwitchLine(LineState::kOff);
    SetState(S::kBlocked);
    RequestRedraw();
    Lcd(kLcdError);
    ShowAdvanceLeft();
}

void KabinaAvtomat::RefuseAtCallLimit() {
    SwitchLine(LineState::kOff);
    SetState(S::kCallLimit);
    RequestRedraw();
}

void KabinaAvtomat::ResetOnError() {
    SwitchLineOffOnError(S::kErrorReset, true);
}

void KabinaAvtomat::ClearedByCalledParty() {
    SwitchLineOffOnError(S::kLineCleared, false);
}

void KabinaAvtomat::Settle(bool forceReceipt) {
    // The receipt, the rest of the advance back to the client, the booth cleared.
    if (!records_.empty() && (forceReceipt || Option(kPrintSettlement))) {
        services_.receipts.PrintSettlementReceipt(GetInfo());
    }
    Kassa(Env().kassa).PayBackBoothAdvance(advanceLeft_);
    if (State() != S::kSwitchedOff) {
        NoteMove(MoneyMoveKind::kSettle, receiptNumber_, advanceLeft_);
    }
    SetState(S::kSwitchedOff);
    RequestRedraw();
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
    WriteSlot(S::kSwitchedOff, 0);
    Lcd(kLcdSwitchedOff);
    Lamp(kLampOff);
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

void KabinaAvtomat::ReadyToDial() {
    if (State() == S::kCallingOperator) {
        services_.line.CancelCall();
    }
    if (records_.size() >= kMaxCallRecords) {
        RefuseAtCallLimit();
        return;
    }
    SetState(S::kHandsetUp);
    RequestRedraw();
    Lcd(kLcdHandsetUp);
}

void KabinaAvtomat::StartTalk() {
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
    SetState(S::kTalk);
    RequestRedraw();
    Lcd(kLcdTalk, remaining_);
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

void KabinaAvtomat::HangUpAndBill() {
    const BoothState state = State();
    if (state == S::kCallingOperator) {
        SetState(savedState_);
        RequestRedraw();
        services_.line.CancelCall();
        return;
    }
    if (In(state, {S::kAbsent, S::kSwitchedOff, S::kSwitchedOn, S::kBetweenCalls, S::kBlocked,
                   S::kAdvanceUsedUp, S::kCallLimit, S::kErrorReset, S::kIncomingEnded,
                   S::kLineCleared})) {
        return;
    }
    digitCount_ = 0;
    startWait_ = 0;
    maximumDigits_ = 0;
    freeNumber_ = false;
    const Bill bill =
        state == S::kTalk ? BillTalk(Metered(), advanceLeft_, AutomaticBilling()) : Bill{};
    if (bill.billed) {
        BillCall(bill);
    } else if (state == S::kTalk) {  // within the grace time: free, no record
        SwitchLine(LineState::kConnected);
        SetState(S::kSwitchedOn);
        RequestRedraw();
        remaining_ = 0;
        digits_.clear();
        elapsed_ = 0;
        current_ = {};
        ShowAdvanceLeft();
        Lcd(kLcdSwitchedOn, advanceLeft_);
    } else {
        SetState(S::kSwitchedOn);
        RequestRedraw();
        remaining_ = 0;
        tariff_ = 0;
        digits_.clear();
    }
    if (DialogOpen()) {
        services_.dialog.Refresh(GetInfo());
    }
    Lcd(kLcdSwitchedOn, advanceLeft_);
    ShowAdvanceLeft();
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

void KabinaAvtomat::BillCall(const Bill& bill) {
    SwitchLine(LineState::kConnected);
    flatNumber_ = false;
    const int32_t charge = bill.charge;
    advanceLeft_ = bill.advanceLeft;
    elapsed_ = bill.seconds;
    lastCharge_ = charge;
    const bool exhausted = advanceLeft_ == 0;
    if (!exhausted) {
        SetState(S::kSwitchedOn);
        RequestRedraw();
        remaining_ = 0;
        ShowAdvanceLeft();
        Lcd(kLcdSwitchedOn, advanceLeft_);
    } else {
        SwitchLine(LineState::kOff);
        SetState(S::kAdvanceUsedUp);
        RequestRedraw();
        remaining_ = 0;
        SetMoneyText("0.00");
        Lcd(kLcdAdvanceUsedUp);
        WriteSlot(S::kAdvanceUsedUp, 0);
    }
    current_.boothNumber = BoothNumber();
    current_.SetDigits(digits_);
    digits_.clear();
    current_.duration = elapsed_;
    current_.charge = charge;
    current_.tariff = tariff_;
    records_.push_back(current_);
    elapsed_ = 0;
    WriteCallRecord(records_.back());
    Kassa(Env().kassa).BillBoothCall(charge);
    NoteMove(MoneyMoveKind::kCharge, receiptNumber_, charge);
    // kabin.cfg keeps a spent advance as such, so the booth resumes as it was.
    WriteSlot(exhausted ? S::kAdvanceUsedUp : S::kSwitchedOn, advanceLeft_);
}

MeteredTalk KabinaAvtomat::Metered() const {
    return {tariff_, elapsed_, remaining_, flatNumber_, numberLength_};
}

BillingOptions KabinaAvtomat::AutomaticBilling() const {
    BillingOptions options;
    options.graceSeconds = std::max<int32_t>(Option(kGraceTime), 0);
    options.localMinimumMinutes = Option(kLocalMinimumMinutes);
    options.oneSecondCorrection = Option(kOneSecondCorrection);
    return options;
}

void KabinaAvtomat::WriteCallRecord(const InfoKabin& call) {
    services_.calls.WriteCallRecord(
        {call, receiptNumber_, Env().config.Get(kOperatorOnDuty), advanceTaken_, advanceLeft_});
}

void KabinaAvtomat::SwitchLineOffOnError(BoothState state, bool clearNumberFlags) {
    if (State() == S::kSwitchedOff) {
        return;
    }
    ClearDigitData();
    remaining_ = 0;
    tariff_ = 0;
    if (clearNumberFlags) {
        freeNumber_ = false;
        flatNumber_ = false;
    }
    SwitchLine(LineState::kOff);
    SetState(state);
    RequestRedraw();
    if (state == S::kErrorReset) {
        Lcd(kLcdError);
    }
    ShowAdvanceLeft();
}

void KabinaAvtomat::GoIdle() {
    SetState(S::kIdle);
    DrawStateNow();
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

void KabinaAvtomat::ReconnectAfterError() {
    if (DialogOpen()) {
        services_.dialog.Refresh(GetInfo());
    }
    SetState(S::kSwitchedOn);
    resetSeconds_ = 0;
    RequestRedraw();
    services_.line.AskLine(Panel());
    SwitchLine(LineState::kConnected);
    ShowAdvanceLeft();
    SetMoneyLook(Align::Centre, Colour::MenuBackground);
}

int16_t KabinaAvtomat::DiallingError(int16_t result) {
    if (Option(kErrorReaction) == 0) {
        BlockOnError();
    } else {
        ResetOnError();
    }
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

void KabinaAvtomat::Lcd(int type, int32_t value) {
    if (Option(kLcdTerminals) && services_.terminal.LcdActive()) {
        services_.terminal.PostLcd(type, Panel(), value);
    }
}

void KabinaAvtomat::Lamp(int type) {
    if (Option(kLightingControl)) {
        services_.terminal.PostLamp(type, Env().config.Get(kLampMap)[Panel()]);
    }
}

void KabinaAvtomat::SwitchLine(LineState state) {
    services_.line.SetLine(Panel(), state);
}

}  // namespace miradel
