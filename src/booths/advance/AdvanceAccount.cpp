/*
 * Keeps one turn's money. Open sets taken and left to the advance, TopUp grows both, Charge takes
 * left from a bill, and GoOn restores receipt, taken and calls without touching left.
 */
#include "booths/advance/AdvanceAccount.h"

namespace miradel {

void AdvanceAccount::Open(Money amount, int32_t receipt) {
    taken = amount;
    left = amount;
    receiptNumber = receipt;
}

void AdvanceAccount::GoOn(const TurnHistory& turn) {
    receiptNumber = turn.receiptNumber;
    taken = turn.advanceTaken;
    calls = turn.calls;
}

void AdvanceAccount::TopUp(Money amount) {
    taken += amount;
    left += amount;
}

void AdvanceAccount::Charge(const Bill& bill) {
    // left is taken from the bill as it stands, not by subtracting the charge here.
    left = bill.advanceLeft;
    lastCharge = bill.charge;
}

}  // namespace miradel
