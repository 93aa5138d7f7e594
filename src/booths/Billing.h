#pragma once
// The one rule by which every advance booth turns a metered talk into a charge. Pure: the
// booths give what they metered and the options that matter, the rule gives the charge and
// what stays of the advance. Booth kinds differ only in the options they pass.
//
// Whatever the inputs, a charge is never negative and never more than the advance left, so
// the till never books money nobody paid.

#include <cstdint>

#include "common/Money.h"

namespace miradel {

// Seconds a tariff of 0 buys: a free number talks for an hour at most.
inline constexpr int32_t kTalkForFreeTariff = 3600;

// The talk as the booth metered it.
struct MeteredTalk {
    int32_t tariff = 0;     // price of one minute, hundredths
    int32_t elapsed = 0;    // seconds metered, the extra-charge jump included
    int32_t remaining = 0;  // seconds the advance still bought when the talk ended
    bool flat = false;      // one tariff per call, whatever its length
    int32_t numberLength = 0;
};

// What differs between booth kinds and offices.
struct BillingOptions {
    // A talk not longer than this many seconds is free and leaves no record; -1 bills every
    // talk (a remote line has no grace time).
    int32_t graceSeconds = 0;
    int32_t localMinimumMinutes = 0;   // a local number (7 digits or fewer) is billed at least this
    bool oneSecondCorrection = false;  // the last second is not counted
    bool chargeSecondInProgress = false;  // the second in progress is counted
};

struct Bill {
    bool billed = false;  // false: a free talk within the grace time, no record
    int32_t seconds = 0;  // the duration the record shows
    Money charge = 0;
    Money advanceLeft = 0;  // after the charge
};

// Talk time a sum buys at a tariff, in whole seconds (an hour at a tariff of 0).
int32_t TalkSeconds(Money money, int32_t tariff);

// A number of at most this many digits is local: "Min. время гор." applies to it.
inline constexpr int32_t kLocalNumberLength = 7;

// The least a talk on this number will cost once it starts: the flat price, or the local
// minimum, or one minute. A talk may start only when the advance left covers it.
Money LeastCharge(int32_t tariff, bool flat, int32_t numberLength, int32_t localMinimumMinutes);

Bill BillTalk(const MeteredTalk& talk, Money advanceLeft, const BillingOptions& options);

}  // namespace miradel
