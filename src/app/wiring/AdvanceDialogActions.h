#pragma once
// What the office does with the advance dialog's result, the same whether the dialog was
// opened by a panel click or by booth number: the booth event, the controller commands, the
// advance log row and the unclaimed-balance row. One engine operation per result; the rows go
// to the money journal with the movement (the caller commits it).

#include <array>

#include "app/wiring/BoothWiring.h"
#include "cashdesk/AdvanceDialogResult.h"
#include "common/Clock.h"
#include "common/LedgerPort.h"
#include "state/AppConfig.h"

namespace miradel {

class AdvanceDialogActions {
  public:
    struct Dependencies {
        BoothArray& booths;
        ControllerLine& line;
        LedgerPort& ledger;
        AppConfig& config;
        const Clock& clock;
    };

    explicit AdvanceDialogActions(Dependencies deps) : d_(deps) {}

    // A deposit switches the booth on with the advance; each settlement settles it. Runs on
    // the engine thread.
    void Apply(int panel, AdvanceDialogResult result);

    // The booth as the last settlement of the panel found it (after billing a talk under
    // way): what was taken, the calls, the rest.
    BoothSnapshot Settled(int panel) const { return settled_.at(panel); }

  private:
    Dependencies d_;
    std::array<BoothSnapshot, kBoothCount> settled_{};
};

}  // namespace miradel
