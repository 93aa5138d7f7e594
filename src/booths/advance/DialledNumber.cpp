/*
 * Counts the digits a client dials, keeping only as many as the rules allow, and stores what a
 * found prefix says of the number: its length, its pricing length, its digit limit and its class.
 * The clear methods reset parts of this for a new number or all of it at the settlement.
 */
#include "booths/advance/DialledNumber.h"

#include <algorithm>

namespace miradel {

bool DialledNumber::Add(char digit) {
    const bool kept = count_ < rules_.keptDigits;
    if (kept) {
        digits_.push_back(digit);
    }
    ++count_;
    return kept;
}

void DialledNumber::TakePrefix(const PrefixMatch& match) {
    numberLength_ = match.numberLength;
    analysisLength_ = match.analysisLength;
    if (rules_.classes) {
        free_ = match.zoneFile >= 90 && match.zoneFile <= 94;
        flat_ = match.zoneFile >= 95 && match.zoneFile <= 99;
    }
    // Example with the default rules: a 7-digit number allows 9 digits, a 10-digit one 14, then at
    // most maximumCap of them.
    maximum_ =
        numberLength_ < 8 ? numberLength_ + rules_.extraShort : numberLength_ + rules_.extraLong;
    if (!rules_.limitDigits) {
        maximum_ = 0;
    } else if (rules_.maximumCap > 0) {
        maximum_ = std::min(maximum_, rules_.maximumCap);
    }
}

void DialledNumber::ClearDigits() {
    digits_.clear();
    count_ = 0;
    priced_ = false;
}

void DialledNumber::ClearClasses() {
    free_ = false;
    flat_ = false;
}

void DialledNumber::Forget() {
    ClearDigits();
    numberLength_ = 0;
    analysisLength_ = 0;
    maximum_ = 0;
    ClearClasses();
}

}  // namespace miradel
