#pragma once
// What every advance booth does, the way the automatic booth does it: the client pays an
// advance, the operator switches the booth on, the client dials; the booth analyses the number
// and prices it, starts metering by its start rule, counts the talk down against the advance,
// warns 30 seconds before the end, cuts the line when the money is spent, bills and records
// each call, and is settled and switched off by the operator.
//
// A kind derives from it and changes only what sets it apart:
// - the rules it is built with (AdvanceBoothRules: the number's rules, how its button shows a
//   new state, whether it has a terminal and lamp, idle control);
// - the named hooks: the price of a minute (PriceOfMinute), the start rule (TalkStartRule),
//   the protocol marks (ProtocolMark, ProtocolFlush);
// - any event or transition, each a protected virtual of its own (a ringing line, an incoming
//   talk, another hang-up), reusing the rest.
// Its registration gives the rest: the billing options (BillingOptionsFor), whether the till
// holds its advance, its receipt family. The parts are units of their own: DialledNumber (digit
// analysis), TalkMeter (the meter and countdown), AdvanceAccount (the advance, the receipt
// number, the calls), TerminalScreen (terminal texts and lamp); BillTalk bills.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "booths/Billing.h"
#include "booths/BoothServices.h"
#include "booths/Kabina.h"
#include "booths/advance/AdvanceAccount.h"
#include "booths/advance/DialledNumber.h"
#include "booths/advance/TalkMeter.h"
#include "booths/advance/TerminalScreen.h"
#include "common/LcdCodes.h"
#include "state/AppConfigFields.h"

namespace miradel {

// HandleEvent results (informational).
enum BoothResult : int16_t {
    kResultOk = 0,
    kResultAdvanceTooSmall = 1,  // less than the least the talk would cost
    kResultNoPrice = 2,          // no prefix, or the number cannot be priced
    kResultBadPolarity = 3,      // a polarity reversal that is not a valid start
};

// What a kind sets once.
struct AdvanceBoothRules {
    NumberRules number{};
    // A new state shows on the next second tick, with the recovery of a picture that cannot
    // be set; otherwise the button is repainted at once.
    bool redrawOnTick = true;
    bool terminal = true;       // texts to its LCD terminal, and a lamp
    bool idleControl = true;    // "Простой кабины"
    bool digitEndsTalk = true;  // a digit during talk bills it and is an error; else ignored
    // A digit with the number complete starts the start delay again.
    bool digitsResetStartWait = true;
    // A talk starts only on a number priced above 0 (no free numbers); otherwise a number
    // priced at 0 talks for its hour.
    bool talkNeedsPrice = false;
};

// How metering starts once the number is complete (a free or flat number may start it sooner).
struct StartRule {
    bool byDigit = false;     // the start digit, after the start delay
    bool byPolarity = false;  // the called party's answer
    bool byTime = false;      // by itself after some seconds with the number complete
};

// The inductor is ignored for some seconds after a switch-on or a hang-up.
struct InductorBlock {
    bool raised = false;
    int16_t seconds = 0;

    void Raise() {
        raised = true;
        seconds = 0;
    }
    // A second passed; the block is lowered at `limit` seconds.
    void Tick(int32_t limit);
};

class AdvanceBooth : public Kabina {
  public:
    AdvanceBooth(BoothKind kind, int panel, int16_t boothNumber, BoothEnvironment& env,
                 BoothServices& services, const AdvanceBoothRules& rules = {});

    int16_t HandleEvent(BoothEvent event, int32_t argument) override;
    BoothSnapshot GetInfo() override;
    void AddAdvance(int32_t amount) override;
    void Resume(int32_t advance, const TurnHistory* history = nullptr) override;
    std::optional<RunningCall> RunningCallNow() const override;
    void EndTalkForSettlement() override;
    void ShowOnTerminal() override;
    std::optional<bool> LampLit() const override;
    int32_t TillHeld() const override { return tillHeld_; }

    // For tests and the debug window.
    int32_t Remaining() const { return meter_.remaining; }
    int32_t Elapsed() const { return meter_.elapsed; }
    int32_t Tariff() const { return meter_.tariff; }
    int32_t AdvanceLeft() const { return account_.left; }
    int32_t IdleSeconds() const { return idleSeconds_; }
    bool InductorBlocked() const { return inductor_.raised; }

  protected:
    // ---- Hooks ----
    // The price of a minute of the number dialled, in hundredths; -1 when it cannot be priced.
    virtual int32_t PriceOfMinute(std::string_view digits);
    // By "Старт тарифа авт." and "Старт по времени".
    virtual StartRule TalkStartRule() const;
    // The booth protocol log (app.log): a mark of what happened on the line, and the line
    // written out at a hang-up. Kinds without the log keep none.
    virtual void ProtocolMark(std::string_view /*mark*/) {}
    virtual void ProtocolFlush() {}
    // Copies of the settlement receipt of a turn with calls: one when the operator asks for it
    // ("Печать") or "Печать расчета" is on.
    virtual int SettlementCopies(bool forced) const;
    // The options the kind's registration bills its talks with.
    BillingOptions Billing() const;

    // ---- Events ----
    virtual void Close();             // "Расчитать" or "Невостребованно"
    virtual void CloseWithReceipt();  // "Печать"
    virtual void SwitchOn(int32_t amount);
    virtual void HandsetUp();
    virtual int16_t Digit(int32_t value);
    virtual int16_t Polarity();
    virtual void HandsetDown();
    virtual void Inductor();
    virtual void SecondTick();
    virtual void LinkError();

    // The steps of a digit: kept and shown; the number analysed while dialling (a result when
    // the digit started the talk or was an error); the start digit once the number is complete.
    virtual void KeepDigit(int digit, bool firstDigitPosted);
    virtual std::optional<int16_t> AnalyseNumber();
    virtual void StartByDigit(int32_t value);
    // The steps of a second: the talk metered, and the warning 30 seconds before its end.
    virtual void MeterTalkSecond();
    virtual void WarnBeforeTheEnd();

    // ---- Transitions ----
    virtual void Settle(bool forceReceipt);  // the receipt, the rest paid back, switched off
    virtual void ReadyToDial();              // handset lifted; refused at the call limit
    virtual void BeginDialling();
    virtual void AwaitStart();  // the number is complete
    virtual void StartTalk();
    virtual void HangUpAndBill();  // a call under way is billed; the line back to dial tone
    virtual void BillCall(const Bill& bill);
    // Line off until the operator settles the booth; the terminal shows `text`.
    virtual void BlockOnError(LcdMessage text = LcdMessage::kError);
    virtual void RefuseAtCallLimit();
    // Line off, reconnected after three seconds.
    virtual void ResetOnError(LcdMessage text = LcdMessage::kError);
    virtual void ClearedByCalledParty();  // the same, after the called party hung up
    virtual void GoIdle();
    virtual void ReconnectAfterError();
    // By "Реакция на ошибку": blocked or reset.
    int16_t DiallingError(int16_t result, LcdMessage text = LcdMessage::kError);
    // The advance left does not cover the least the talk would cost: the terminal says the
    // money is short and the panel's hint says why.
    int16_t AdvanceTooSmall(int32_t leastCharge);
    void SwitchLineOffOnError(BoothState state, bool clearNumberClasses, LcdMessage text);

    // ---- Helpers ----
    // The new state shows as the rules say: on the next tick, or at once.
    void ShowState();
    void ShowAdvanceLeft();
    void ClearDigitData();  // the digits, their count and the start wait
    void WriteCallRecord(const InfoKabin& call);
    void PrintAdvanceReceipt();
    void Lcd(LcdMessage type, int32_t value = 0);
    void Lamp(bool on);
    void SwitchLine(LineState state);
    // The till's part of each move, by the kind's till booking: the switch-on's advance, a
    // top-up, what a call spent of the till's part (after the account is charged), the till's
    // part paid back at the settlement.
    void BookAdvanceOnTill(Money amount);
    void BookTopUpOnTill(Money amount);
    void BookCallOnTill();
    void PayBackOnTill();
    bool Option(appcfg::Flag flag) const { return Env().config.Get(flag); }
    int32_t Option(appcfg::I32 field) const { return Env().config.Get(field); }
    int32_t Option(appcfg::I16 field) const { return Env().config.Get(field); }
    // "Дополнительная стоимость"; a kind without it gives none.
    virtual ExtraCharge ExtraChargeOption() const;

    // ---- What the booth holds ----
    BoothServices& services_;
    const AdvanceBoothRules rules_;
    DialledNumber number_;
    TalkMeter meter_;
    AdvanceAccount account_;
    TerminalScreen screen_;
    InfoKabin current_;  // the call under way, from the start of its talk
    int16_t startWait_ = 0;
    int16_t resetSeconds_ = 0;
    BoothState savedState_ = BoothState::kAbsent;  // before the call to the operator
    InductorBlock inductor_;
    int32_t idleSeconds_ = 0;
    Money tillHeld_ = 0;  // the part of the advance left in the till's counter 0
    bool resuming_ = false;
    const TurnHistory* resumedTurn_ = nullptr;  // while resuming with the turn's history
};

}  // namespace miradel
