#pragma once
// The money of one turn at an advance booth, from its switch-on to its settlement: what was
// paid in, what is left of it, the receipt number the turn prints under, and the calls billed
// against it, oldest first. Only the account; the booth books each change on the till and in
// the money journal.

#include <cstdint>
#include <vector>

#include "booths/Billing.h"
#include "booths/InfoKabin.h"
#include "booths/Kabina.h"
#include "common/Money.h"

namespace miradel {

struct AdvanceAccount {
    Money taken = 0;  // the advance and its top-ups
    Money left = 0;
    int32_t receiptNumber = 0;
    Money lastCharge = 0;
    std::vector<InfoKabin> calls;

    // The switch-on: a turn with this advance under this receipt number.
    void Open(Money amount, int32_t receipt);
    // At start-up: the turn as it was when the office stopped (the advance left stays).
    void GoOn(const TurnHistory& turn);
    void TopUp(Money amount);
    // A billed call's charge taken: the advance left after it. The booth keeps the call in
    // `calls` once its record is complete.
    void Charge(const Bill& bill);
    // A booth holds so many calls per advance; it refuses the next.
    bool AtCallLimit() const { return calls.size() >= static_cast<std::size_t>(kMaxCallRecords); }
    // The settlement: nothing held.
    void Close() { *this = {}; }
};

}  // namespace miradel
