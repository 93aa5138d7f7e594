#pragma once
// The operator log (hdop.log): its writer exists from the first line of the start-up, so the
// money ledger, the controller link, the printers and the office write their events to it, and
// it goes last, after everything that writes to it.
#include <memory>

#include "app/log/OperatorLog.h"
#include "module/Module.h"

namespace miradel {

class OperatorLogModule final : public Module {
  public:
    std::string_view Name() const override { return "operator log"; }
    void Open(ModuleBasics& basics) override;
    std::optional<LoadError> Load(ModuleContext& /*context*/) override { return std::nullopt; }

  private:
    std::unique_ptr<OperatorLog> log_;
};

}  // namespace miradel
