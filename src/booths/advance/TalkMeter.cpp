/*
 * Turns an advance and a tariff into a countdown of talk seconds and keeps it in step as seconds
 * are metered, the additional charge falls due and money is added.
 */
#include "booths/advance/TalkMeter.h"

#include <algorithm>

namespace miradel {

void TalkMeter::Start(Money advanceLeft, const ExtraCharge& extra) {
    if (tariff <= 0) {
        remaining = kTalkForFreeTariff;
        remainingAfterExtra = kTalkForFreeTariff;
        return;
    }
    remaining = TalkSeconds(advanceLeft, tariff);
    // The charge's price comes off the advance, never below zero, and its grace seconds come off
    // the time bought. The floor of one second keeps the countdown above zero once the charge is
    // taken.
    remainingAfterExtra = std::max(
        TalkSeconds(std::max(advanceLeft - extra.price, 0), tariff) - extra.graceSeconds, 1);
}

bool TalkMeter::TakeExtraCharge(const ExtraCharge& extra, int32_t numberLength) {
    if (!extra.on || elapsed != extra.graceSeconds || numberLength <= 7) {
        return false;
    }
    // The seconds the charge costs are billed at once as elapsed talk.
    elapsed += remaining - remainingAfterExtra;
    remaining = remainingAfterExtra;
    return true;
}

void TalkMeter::MeterSecond(bool flat) {
    ++elapsed;
    if (!flat) {
        --remaining;
    }
}

bool TalkMeter::WarningSecond() {
    if (remaining != 30) {
        return false;
    }
    ++elapsed;
    --remaining;
    return true;
}

void TalkMeter::TopUp(Money amount) {
    if (tariff > 0) {
        const int32_t more = TalkSeconds(amount, tariff);
        remaining += more;
        remainingAfterExtra += more;
    }
}

}  // namespace miradel
