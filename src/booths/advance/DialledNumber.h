#pragma once
// The number a client dials at an advance booth, and what the prefix table says of it: the
// digits as dialled, how many were dialled (those not kept too), and once a prefix is found the
// number's length, the digits after which it can be priced, how many digits may be dialled
// before that is a dialling error, and its class (free or flat-price). What a prefix found for
// one number says stays until the next prefix found replaces it or the booth forgets the number
// at its settlement, so a next number can be priced on it before its own prefix is known.
//
// The kinds differ in the rules: how many digits they keep, when they look the prefix up, how
// many digits they allow beyond the number, and whether numbers have classes.

#include <string>
#include <string_view>

#include "booths/BoothServices.h"
#include "booths/InfoKabin.h"

namespace miradel {

struct NumberRules {
    int keptDigits = kMaxDialledDigits;  // digits kept; further ones are only counted
    // The prefix is looked up at each digit count from `firstLookup` to `lastLookup`; no prefix
    // by the last one is a dialling error.
    int firstLookup = 3;
    int lastLookup = 5;
    // Digits allowed beyond the number's length: for a number shorter than 8 digits, and for
    // the longer ones; at most `maximumCap` digits in all (0: no cap).
    int extraShort = 2;
    int extraLong = 4;
    int maximumCap = kMaxDialledDigits;
    bool limitDigits = true;  // false: no number is ever too long
    bool classes = true;      // zone files 90..94 are free numbers, 95..99 flat-price ones
    // The number is priced once, at the first digit that makes it priceable; otherwise again
    // at every further digit.
    bool priceOnce = false;
};

class DialledNumber {
  public:
    explicit DialledNumber(const NumberRules& rules = {}) : rules_(rules) {}

    // Counts one dialled digit ('0'..'9') and keeps it while fewer than the rules' digits are
    // kept. True when it was kept.
    bool Add(char digit);

    const std::string& Digits() const { return digits_; }
    int Count() const { return count_; }  // digits dialled, kept or not

    // The digit count reached now is one at which the prefix is looked up ...
    bool LookUpNow() const { return count_ >= rules_.firstLookup && count_ <= rules_.lastLookup; }
    // ... and the last such count: no prefix now is a dialling error.
    bool LastLookUp() const { return count_ == rules_.lastLookup; }
    // What the prefix found says of the number.
    void TakePrefix(const PrefixMatch& match);

    int NumberLength() const { return numberLength_; }  // 0 while no prefix is known
    int AnalysisLength() const { return analysisLength_; }
    int MaximumDigits() const { return maximum_; }  // 0 while none is set
    bool Free() const { return free_; }
    bool Flat() const { return flat_; }

    // Enough digits to price the number (and, priced once, not priced yet).
    bool Priceable() const {
        return analysisLength_ > 0 && count_ >= analysisLength_ && !(rules_.priceOnce && priced_);
    }
    void MarkPriced() { priced_ = true; }
    // The digit count equals the number's length ...
    bool Complete() const { return count_ == numberLength_; }
    // ... or has reached a known length.
    bool Reached() const { return numberLength_ > 0 && count_ >= numberLength_; }
    // More digits than the prefix allows.
    bool TooLong() const { return maximum_ > 0 && count_ > maximum_; }

    // The digits and their count: a new number starts.
    void ClearDigits();
    void ClearKept() { digits_.clear(); }  // the kept digits only; the count stays
    void ResetCount() {
        count_ = 0;
        priced_ = false;
    }
    void ForgetMaximum() { maximum_ = 0; }
    void ClearFree() { free_ = false; }
    void ClearFlat() { flat_ = false; }
    void ClearClasses();
    // Everything, the prefix's lengths too (the settlement).
    void Forget();

  private:
    NumberRules rules_;
    std::string digits_;
    int count_ = 0;
    int numberLength_ = 0;
    int analysisLength_ = 0;
    int maximum_ = 0;
    bool free_ = false;
    bool flat_ = false;
    bool priced_ = false;
};

}  // namespace miradel
