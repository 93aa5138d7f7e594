/*
 * Applies the pricing rules shared by every advance booth. TalkSeconds gives how long a sum lasts,
 * and LeastCharge gives the price a talk must be able to cover before it starts. BillTalk turns
 * the metered seconds into a charge, which is always capped by what is left of the advance.
 */
#include "booths/Billing.h"

#include <algorithm>

namespace miradel {

namespace {

int32_t ClampToMoney(int64_t value) {
    // Negative results become 0, and anything beyond int32 becomes INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
}

}  // namespace

int32_t TalkSeconds(Money money, int32_t tariff) {
    if (tariff <= 0) {
        return kTalkForFreeTariff;
    }
    // Widened to 64 bits before multiplying. For example, 500 at a tariff of 120 gives 500*60/120
    // = 250 seconds.
    return ClampToMoney(int64_t{std::max<Money>(money, 0)} * 60 / tariff);
}

Money LeastCharge(int32_t tariff, bool flat, int32_t numberLength, int32_t localMinimumMinutes) {
    if (tariff <= 0) {
        return 0;
    }
    if (flat) {
        return tariff;
    }
    // A local minimum of 0 still counts as one minute. For example, a tariff of 100 on a 7-digit
    // number with a 3-minute minimum gives 300.
    const int64_t minutes =
        numberLength <= kLocalNumberLength ? std::max<int32_t>(localMinimumMinutes, 1) : 1;
    return ClampToMoney(int64_t{tariff} * minutes);
}

Bill BillTalk(const MeteredTalk& talk, Money advanceLeft, const BillingOptions& options) {
    Bill bill;
    bill.advanceLeft = std::max<Money>(advanceLeft, 0);
    bill.seconds = std::max(talk.elapsed, 0);
    // With a grace of 5, a 5-second talk is free; a grace of -1 skips this test.
    if (options.graceSeconds >= 0 && talk.elapsed <= options.graceSeconds) {
        return bill;  // within the grace time: free
    }
    bill.billed = true;
    int32_t remaining = talk.remaining;
    // Applies only while more than a second remained; counting the second in progress wins over
    // the correction when both are set.
    if (remaining > 1 && options.chargeSecondInProgress) {
        --remaining;
        ++bill.seconds;
    } else if (remaining > 1 && options.oneSecondCorrection) {
        ++remaining;
        --bill.seconds;
    }
    int64_t charge;
    if (remaining <= 0 && !talk.flat && talk.tariff > 0) {
        charge = bill.advanceLeft;  // the advance ran out: the rest of it is spent
    } else {
        if (talk.numberLength <= kLocalNumberLength) {
            // For example, 90 seconds on a local number with a 2-minute minimum become 120, so a
            // tariff of 120 charges 240.
            bill.seconds = std::max(bill.seconds, options.localMinimumMinutes * 60);
        }
        // A free number costs nothing, even when its hour ran out.
        charge = talk.tariff <= 0 ? 0
                 : talk.flat      ? int64_t{talk.tariff}
                                  : int64_t{talk.tariff} * bill.seconds / 60;
    }
    // Even the flat price or the local minimum cannot take more than the advance left.
    bill.charge = static_cast<Money>(std::clamp<int64_t>(charge, 0, bill.advanceLeft));
    bill.advanceLeft -= bill.charge;
    return bill;
}

}  // namespace miradel
