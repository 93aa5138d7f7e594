#pragma once
#include "cashdesk/KassaWindowModel.h"
#include "common/Clock.h"
#include "common/Money.h"

namespace miradel {

// "Касса": its model, the operator's rights, the office clock, the printouts and the sum of the
// open unclaimed balances (the booths' own, read on the engine thread).
class CashDeskServices {
  public:
    virtual ~CashDeskServices() = default;
    virtual KassaWindowModel& Window() = 0;
    virtual DeskState Desk() const = 0;
    virtual LocalDateTime Now() const = 0;
    virtual CollectionPrinter& Output() = 0;
    virtual Money UnclaimedTotal() = 0;
};

}  // namespace miradel
