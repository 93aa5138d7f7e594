#pragma once
// What the advance dialog ended with, for the office to carry out: nothing, an advance (the
// booth switched on with it, event 1), or one of the three settlements (event 0 or 8). A type
// of its own, so that an amount is never taken for a settlement nor a settlement for an
// amount.

#include <cstdint>

#include "common/Money.h"

namespace miradel {

enum class AdvanceAction : uint8_t {
    kNone,            // closed without an action, an advance of 0, or "Доплата"
    kDeposit,         // "Внести": the booth switched on with the amount
    kSettle,          // "Расчитать": the booth settled (event 0)
    kSettleAndPrint,  // "Печать": settled, the receipt printed (event 8)
    kUnclaimed,  // "Невостребованно": settled, the rest kept as unclaimed (event 0)
};

class AdvanceDialogResult {
  public:
    constexpr AdvanceDialogResult() = default;

    // An advance of `amount`; nothing for an amount that is not positive.
    static constexpr AdvanceDialogResult Deposit(Money amount) {
        return amount > 0 ? AdvanceDialogResult(AdvanceAction::kDeposit, amount)
                          : AdvanceDialogResult();
    }
    static constexpr AdvanceDialogResult Settle() {
        return AdvanceDialogResult(AdvanceAction::kSettle, 0);
    }
    static constexpr AdvanceDialogResult SettleAndPrint() {
        return AdvanceDialogResult(AdvanceAction::kSettleAndPrint, 0);
    }
    static constexpr AdvanceDialogResult Unclaimed() {
        return AdvanceDialogResult(AdvanceAction::kUnclaimed, 0);
    }

    constexpr AdvanceAction Action() const { return action_; }
    // The advance of a deposit; 0 for every other action.
    constexpr Money Amount() const { return amount_; }
    constexpr bool IsNone() const { return action_ == AdvanceAction::kNone; }
    // One of the three settlements.
    constexpr bool Settles() const {
        return action_ == AdvanceAction::kSettle || action_ == AdvanceAction::kSettleAndPrint ||
               action_ == AdvanceAction::kUnclaimed;
    }

    friend constexpr bool operator==(const AdvanceDialogResult&,
                                     const AdvanceDialogResult&) = default;

  private:
    constexpr AdvanceDialogResult(AdvanceAction action, Money amount)
        : action_(action), amount_(amount) {}

    AdvanceAction action_ = AdvanceAction::kNone;
    Money amount_ = 0;
};

}  // namespace miradel
