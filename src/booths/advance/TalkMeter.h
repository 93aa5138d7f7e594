#pragma once
// The talk of an advance booth as it is metered: the price of its minute, the seconds the
// advance still buys (the countdown), those left once the additional charge is taken, and the
// seconds metered. Only numbers and rules; the booth decides when each step is taken and what
// the line and the terminal hear of it.

#include <cstdint>

#include "booths/Billing.h"
#include "common/Money.h"

namespace miradel {

// "Дополнительная стоимость": a fixed charge on long-distance talks that last past a few
// seconds, taken as talk time.
struct ExtraCharge {
    bool on = false;
    int32_t graceSeconds = 0;  // the second at which it falls due
    Money price = 0;
};

struct TalkMeter {
    int32_t tariff = 0;               // price of a minute, hundredths; -1 cannot be priced
    int32_t remaining = 0;            // seconds the advance still buys
    int32_t remainingAfterExtra = 0;  // seconds left once the additional charge is taken
    int32_t elapsed = 0;              // seconds metered, later the billed duration

    // The talk time the advance buys at the tariff, known once the number is priced.
    void Price(Money advanceLeft) { remaining = TalkSeconds(advanceLeft, tariff); }
    // Metering starts: the talk time bought, and what stays of it after the additional charge
    // (at least a second). A free tariff talks for its hour either way.
    void Start(Money advanceLeft, const ExtraCharge& extra);
    // The additional charge falls due at this second of a long-distance talk: the elapsed time
    // jumps by its seconds and the countdown drops by as many. True when it did.
    bool TakeExtraCharge(const ExtraCharge& extra, int32_t numberLength);
    // One second metered; a flat-price talk does not count down.
    void MeterSecond(bool flat);
    // 30 seconds before the end the warning second is metered in addition. True at that second.
    bool WarningSecond();
    // An advance added during the talk buys more time at its tariff; at a tariff of 0 the talk
    // has its hour already. The time after the additional charge grows too, or the charge's
    // second would turn the added money into billed talk.
    void TopUp(Money amount);

    // What billing needs of the talk.
    MeteredTalk Metered(bool flat, int32_t numberLength) const {
        return {tariff, elapsed, remaining, flat, numberLength};
    }
};

}  // namespace miradel
