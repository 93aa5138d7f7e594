#pragma once
// The LCD and DTMF line and the lamps: the line exists when one of its options is on, opens on
// the first tick (the start-up stops without its port, as without the controller's), takes
// its texts from lcd.cfg, and stops at the exit. Its windows ("ЖКИ - терминалы",
// "Освещение") and "Сброс БУОТ" are its commands. The booths post to its terminal line; at the
// exit what is queued goes out before the line stops.
#include <functional>
#include <memory>

#include "app/wiring/BoothWiring.h"
#include "controller/SerialPort.h"
#include "module/Module.h"
#include "peripherals/LcdTerminal.h"

namespace miradel {

// How the office opens the LCD line's port for its COM index (app.cfg). Empty: the office has
// no such line, and opening it fails as with a missing port.
struct LcdPortFactory {
    std::function<std::unique_ptr<SerialPort>(int comIndex)> make;
};

class LcdModule final : public Module {
  public:
    std::string_view Name() const override { return "lcd"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    bool FirstTick(ModuleContext& context) override;
    void RegisterDesk(DeskRegistry& desk) override;
    void Stop(ModuleContext& context, StopReason reason) override;
    void Shutdown(ModuleContext& context) override;

  private:
    // The way out: the booths' terminals and lamps get the frame under way and what is queued
    // (the lamp-off and the text of a booth just settled) before the line stops, for a few
    // seconds at most; it needs the exchange's turn, which stops after this module.
    void FinishTerminalMessages(ModuleContext& context);
    bool LcdTerminals(WindowOpener& dialogs);
    bool Lighting(WindowOpener& dialogs);

    ModuleContext* context_ = nullptr;
    std::unique_ptr<SerialPort> port_;
    std::unique_ptr<LcdTerminal> line_;
    // What the booths post to: the line when there is one, nothing otherwise. Offered by its
    // own type too: the desk holds what it sends back while an operator's movement is made
    // durable.
    LineTerminal terminal_;
};

}  // namespace miradel
