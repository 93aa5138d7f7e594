#pragma once
// An advance booth whose line also takes incoming calls (the universal and fax booths): the
// line rings, the booth calls the operator ("звонят!"), the call is answered, the incoming
// talk is timed without charge, and when it ends the booth tells the desk (the kind says what
// the desk goes on with) and returns to what it was doing. A call not answered leaves the
// booth waiting five seconds (state 15) before it returns.

#include <cstdint>
#include <memory>
#include <optional>

#include "booths/advance/AdvanceBooth.h"

namespace miradel {

class AnsweringBooth : public AdvanceBooth {
  public:
    using AdvanceBooth::AdvanceBooth;

    // A switched-off booth whose line rings keeps its kabin.cfg record switched off.
    std::optional<BoothSlotRecord> KeptRecord() const override;
    // Nothing is added to a switched-off booth, even while its line rings.
    void AddAdvance(int32_t amount) override;

    bool InIncomingTalk() const { return incoming_; }

  protected:
    // The incoming talk has ended after so many seconds: the kind tells the desk.
    virtual void ReportIncomingEnd(int32_t seconds) = 0;

    // While the line rings (8, 15) the switch-on and the hang-up do not block the next ring.
    void SwitchOn(int32_t amount) override;
    void HandsetDown() override;
    void Close() override;
    void CloseWithReceipt() override;
    int16_t Digit(int32_t value) override;
    // Lifted while the line rings, or in the five seconds after: the call is answered.
    void HandsetUp() override;
    // Ignored while the line rings and during an incoming talk.
    int16_t Polarity() override;
    void Inductor() override;
    void SecondTick() override;
    void LinkError() override;
    // From a ringing line (8) or one that just stopped ringing (15): the incoming call is
    // answered; otherwise dialling begins.
    void ReadyToDial() override;
    // A ringing line goes quiet (15); an incoming talk ends; otherwise the call is billed.
    void HangUpAndBill() override;

    bool Ringing() const;  // states 8 and 15
    // Whether the turn the ring interrupted is switched off.
    bool TurnOff() const { return savedState_ == BoothState::kSwitchedOff; }

  private:
    void EndIncomingTalk();
    void BackToRememberedState();
    // Before a settlement or a link stop: an incoming talk is reported, a ring ends.
    void EndIncomingCall();

    bool incoming_ = false;
    int16_t incomingCountdown_ = 0;  // seconds in state 15
};

}  // namespace miradel
