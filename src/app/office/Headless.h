#pragma once
// The office's command channel without windows: one command a line, one result line each
// ("ok ..." or "error <text>"). The commands stand for what the operator does in the main
// window: log in, switch a booth on with an advance, settle it, top it up, look at the booths
// and the till, wait, quit.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/channel/CommandWords.h"
#include "app/office/OfficeWindowServices.h"
#include "app/office/desk/DeskCommands.h"
#include "app/office/desk/ScriptedDialogs.h"
#include "app/wiring/ledger/MoneyLedger.h"
#include "module/DeskRegistry.h"

namespace miradel {

class Office;

class HeadlessCommands {
  public:
    // `wait` lets time pass for the given milliseconds (real sleep, or virtual time in tests).
    HeadlessCommands(Office& office, std::function<void(int64_t ms)> wait);

    // Runs one command line. Lines of more than one result ("show booths") come as several
    // lines; the last one is always the "ok"/"error" line.
    std::vector<std::string> Execute(std::string_view line);

    // "quit" was accepted: the office has saved and may close.
    bool Quit() const { return quit_; }

  private:
    std::vector<std::string> Login(const std::vector<std::string>& args);
    std::vector<std::string> Privileges(const std::vector<std::string>& args);
    std::vector<std::string> ShowBooths();
    std::vector<std::string> ShowKassa();
    std::vector<std::string> ShowState();
    std::vector<std::string> Wait(const std::vector<std::string>& args);
    std::vector<std::string> QuitCommand();
    // The desk's commands (HeadlessDesk.cpp).
    std::vector<std::string> Booth(const std::vector<std::string>& args);
    std::vector<std::string> Collect(const std::vector<std::string>& args);
    std::vector<std::string> Shift();
    std::vector<std::string> FiscalCommand(const std::string& cmd);
    std::vector<std::string> SetBooth(const std::vector<std::string>& args);
    std::vector<std::string> ShowConfig(const std::vector<std::string>& args);
    std::vector<std::string> ShowFailedPrints();
    // "advance", "settle", "topup" on a panel or on a booth by number (HeadlessPanels.cpp).
    struct PanelTarget {
        int panel = -1;
        std::optional<std::string> boothNumber;  // "Кабина": the physical number as typed
        std::string label;                       // as the command line named it
    };
    std::vector<std::string> RunPanelCommand(const std::string& cmd,
                                             const std::vector<std::string>& args);
    std::vector<std::string> PanelCommand(const std::string& cmd, const PanelTarget& target,
                                          const std::string& argument);

    // The desk as the modules' headless words see it.
    class ModuleDesk final : public HeadlessDesk {
      public:
        explicit ModuleDesk(HeadlessCommands& commands) : commands_(commands) {}
        WindowRoute& Answers() override { return commands_.dialogs_.answers; }
        bool Run(MenuCommand command) override { return commands_.desk_.Run(command); }
        const std::vector<PromptRequest>& Shown() const override {
            return commands_.dialogs_.shown;
        }
        void Show(const PromptRequest& message) override { commands_.dialogs_.Show(message); }
        WindowOpener& Dialogs() override { return commands_.dialogs_; }

      private:
        HeadlessCommands& commands_;
    };

    Office& office_;
    OfficeWindowServices windows_;  // what the commands that stand for windows reach
    std::function<void(int64_t)> wait_;
    ScriptedDialogs dialogs_;
    DeskCommands desk_;
    ModuleDesk moduleDesk_{*this};
    bool quit_ = false;
};

// The answer to a money command: "ok" only once the movement is durable.
std::vector<std::string> Acknowledged(Durability durability, std::string text);

}  // namespace miradel
