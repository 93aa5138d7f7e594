#pragma once
// The remote-line booth: a telephone carried out to another place on its own line, paid from
// an advance like the automatic booth, but a plainer machine: it repaints its button at once,
// keeps no protocol log, has no terminal, lamp, idle control or inductor block, no free or
// flat numbers, no additional charge, no grace time and no start by time; a polarity reversal
// during talk ends the call; it keeps the last 15 calls for its receipt and has no call limit.
// Its receipts go to the plain printer and the till books only the advances added at the desk
// (its registration).

#include <memory>
#include <string_view>

#include "booths/advance/AdvanceBooth.h"

namespace miradel {

class KabinaVinos : public AdvanceBooth {
  public:
    // Calls listed on the settlement receipt; older ones are dropped from the list (the call
    // table keeps every one).
    static constexpr int kListedCalls = 15;

    KabinaVinos(int panel, int16_t boothNumber, BoothEnvironment& env, BoothServices& services);

    std::unique_ptr<Kabina> Clone() const override;
    BoothSnapshot GetInfo() override;  // the calls count counts every call of the turn
    void Resume(int32_t advance, const TurnHistory* history = nullptr) override;

  protected:
    int32_t PriceOfMinute(std::string_view digits) override;  // 0 cannot be priced
    StartRule TalkStartRule() const override;                 // never by time
    ExtraCharge ExtraChargeOption() const override { return {}; }
    // Printed twice with "Печать расчета" on, once more for "Печать".
    int SettlementCopies(bool forced) const override;

    // States 2 and 8 only, never an error; a switched-off line that called the operator goes
    // back to switched off when its handset is lifted or a digit dialled.
    void HandsetUp() override;
    int16_t Digit(int32_t value) override;
    int16_t Polarity() override;
    void Inductor() override;                                   // no inductor block
    void KeepDigit(int digit, bool firstDigitPosted) override;  // none kept once complete
    void ReadyToDial() override;                                // no call limit
    void BillCall(const Bill& bill) override;
    void Settle(bool forceReceipt) override;

  private:
    KabinaVinos(const KabinaVinos&) = default;  // Clone only
    bool OffLineCalling() const;
    void EndOffLineCall();

    int16_t callCount_ = 0;  // every billed call of the turn
};

}  // namespace miradel
