#pragma once
// The remote station's module: reads remote.cfg, runs the server on its network thread from
// the start-up to the last step of the way out, and offers the station as the dial-around's
// RemoteNoticeSink, the "Remote" label's model, and the server (its bound ports).
#include <memory>

#include "module/Module.h"
#include "remote/RemoteLabel.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteStation.h"

namespace miradel {

class RemoteModule final : public Module {
  public:
    std::string_view Name() const override { return "remote"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    void Stop(ModuleContext& context, StopReason reason) override;
    void Shutdown(ModuleContext& context) override;

  private:
    RemoteLabelModel label_;
    std::unique_ptr<RemoteServer> server_;
    std::shared_ptr<RemoteStation> station_;
};

}  // namespace miradel
