#pragma once
// The booth controller's link: its port (app.cfg's COM index), the exchange that talks to the
// controller, the line the booths send their commands on, and the link window's model. The
// exchange starts on the first tick (without its port the start-up stops there) and stops on
// the way out. "Восстановить связь" and "Снять вызов" are its commands.
#include <functional>
#include <memory>

#include "app/wiring/BoothWiring.h"
#include "controller/ControllerDebugModel.h"
#include "controller/ControllerExchange.h"
#include "controller/ExchangeDebugView.h"
#include "controller/LinkDebugServices.h"
#include "controller/SerialPort.h"
#include "module/Module.h"

namespace miradel {

// How the office opens the controller's port for its COM index.
struct ControllerPortFactory {
    std::function<std::unique_ptr<SerialPort>(int comIndex)> make;
};

class LinkModule final : public Module, public LinkDebugServices {
  public:
    std::string_view Name() const override { return "link"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    bool FirstTick(ModuleContext& context) override;
    void RegisterDesk(DeskRegistry& desk) override;
    void Stop(ModuleContext& context, StopReason reason) override;
    void Shutdown(ModuleContext& context) override;

    // LinkDebugServices: the model is made on first use; both are worked on the engine thread.
    ControllerDebugModel& DebugModel() override;
    ExchangeDebugView& DebugView() override { return debug_; }
    void PostToEngine(std::function<void()> work) override;

  private:
    ModuleContext* context_ = nullptr;
    std::unique_ptr<SerialPort> port_;
    ExchangeDebugView debug_;
    std::unique_ptr<ControllerExchange> exchange_;
    std::unique_ptr<ExchangeLine> line_;
    std::unique_ptr<ControllerDebugModel> debugModel_;
};

}  // namespace miradel
