/*
 * Implements the fax booth as an AnsweringBooth set up by FaxRules. Minutes are priced by
 * FaxPriceOfMinute from the current tariff and the fax coefficient, and a config option picks
 * whether talk starts by digit or by polarity. A ringing line can be taken by lifting the handset
 * or by the machine's polarity reversal. The end of an incoming fax is reported to the outbound
 * service.
 */
#include "booths/fax/KabinaFax.h"

#include <cmath>
#include <limits>

#include "common/Money.h"

namespace miradel {

using namespace appcfg;
using S = BoothState;

int32_t FaxPriceOfMinute(int32_t tariff, float coefficient) {
    if (tariff <= 0 || !std::isfinite(coefficient) || coefficient <= 0.0f || coefficient > 1.0e6f) {
        return -1;
    }
    // The coefficient is rounded to ten-thousandths in double before the integer product, and the
    // division cuts toward zero. For example, tariff 350 at coefficient 1.5 gives 15000, then 350
    // * 15000 / 10000 = 525.
    const int64_t tenThousandths = std::llround(static_cast<double>(coefficient) * 10000.0);
    const int64_t price = int64_t{tariff} * tenThousandths / 10000;
    // A product that cuts to 0 is refused as well: tariff 1 at 0.5 gives 1 * 5000 / 10000 = 0, so
    // the result is -1.
    if (price <= 0 || price > std::numeric_limits<int32_t>::max()) {
        return -1;
    }
    return static_cast<int32_t>(price);
}

namespace {

AdvanceBoothRules FaxRules() {
    AdvanceBoothRules rules;
    rules.number.firstLookup = 5;
    rules.number.lastLookup = 5;
    rules.number.extraShort = 1;
    rules.number.extraLong = 3;
    rules.number.maximumCap = 0;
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

KabinaFax::KabinaFax(int panel, int16_t boothNumber, BoothEnvironment& env, BoothServices& services)
    : AnsweringBooth(BoothKind::kFax, panel, boothNumber, env, services, FaxRules()) {}

std::unique_ptr<Kabina> KabinaFax::Clone() const {
    return std::unique_ptr<Kabina>(new KabinaFax(*this));
}

int32_t KabinaFax::PriceOfMinute(std::string_view digits) {
    return FaxPriceOfMinute(services_.tariffs.TariffNow(digits), Env().config.Get(kFaxCoefficient));
}

StartRule KabinaFax::TalkStartRule() const {
    const int32_t mode = Option(kFaxTariffStart);  // 0 "Цифра", 1 "Переполюсовка"
    return {.byDigit = mode == 0, .byPolarity = mode == 1, .byTime = false};
}

void KabinaFax::ReportIncomingEnd(int32_t seconds) {
    services_.outbound.Report(IncomingFaxEnded{Panel(), BoothNumber(), seconds});
}

void KabinaFax::HandsetUp() {
    const BoothState state = State();
    // A ringing line counts like a switched-on one, so lifting the handset answers the incoming
    // fax.
    if (state == S::kSwitchedOn || Ringing()) {
        ReadyToDial();
    } else if (state == S::kTalk && Option(kClearByCalledParty) && !Option(kShortPolarity)) {
        HangUpAndBill();
        ClearedByCalledParty();
    }
}

int16_t KabinaFax::Polarity() {
    if (Ringing()) {
        ReadyToDial();  // the machine answers
        return kResultOk;
    }
    return AnsweringBooth::Polarity();
}

void KabinaFax::MeterTalkSecond() {
    AnsweringBooth::MeterTalkSecond();
    // The base step runs first, and the label is set to the time left only if the booth is still
    // in talk afterwards.
    if (State() == S::kTalk) {
        SetMoneyText(TalkTimeText(meter_.remaining));
    }
}

}  // namespace miradel
