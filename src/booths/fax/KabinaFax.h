#pragma once
// The fax booth: the line of the office's fax machine. Outgoing faxes are paid from an advance
// like calls at the automatic booth, at the fax price of a minute (the tariff times
// "Факс-коэффиц.") and started by "Старт тарифа факс"; the countdown shows the time left.
// Incoming faxes ring the line, are answered by the machine (the polarity reversal) or the
// handset, timed, and handed to the desk to be billed by their pages. It repaints its button at
// once, posts nothing to terminals or lamps and has no idle control.

#include <memory>
#include <string_view>

#include "booths/advance/AnsweringBooth.h"

namespace miradel {

// The fax price of a minute: the tariff times the coefficient, cut toward zero; -1 when it
// cannot be priced (no tariff, a tariff of 0, a coefficient that is not above 0, or a price
// beyond what money holds). The coefficient is taken to four decimals, as typed.
int32_t FaxPriceOfMinute(int32_t tariff, float coefficient);

class KabinaFax : public AnsweringBooth {
  public:
    KabinaFax(int panel, int16_t boothNumber, BoothEnvironment& env, BoothServices& services);

    std::unique_ptr<Kabina> Clone() const override;

  protected:
    int32_t PriceOfMinute(std::string_view digits) override;
    StartRule TalkStartRule() const override;  // "Старт тарифа факс", never by time
    void ReportIncomingEnd(int32_t seconds) override;

    // States 2, 8 and 15 lift; in talk the called party's hang-up with "Отбой абонента Б";
    // nothing else (no dialling error).
    void HandsetUp() override;
    // The fax machine answers a ringing line with a polarity reversal.
    int16_t Polarity() override;
    void MeterTalkSecond() override;  // the label counts the time left

  private:
    KabinaFax(const KabinaFax&) = default;  // Clone only
};

}  // namespace miradel
