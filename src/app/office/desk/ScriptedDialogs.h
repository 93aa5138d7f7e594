#pragma once
// The desk's dialogs answered from a script: headless mode (and tests) set the answers a
// command line gives before it runs the command, and read afterwards what the command showed.
// A dialog whose answer is not set is closed without an action.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/office/desk/DeskDialogs.h"

namespace miradel {

class ScriptedDialogs final : public DeskDialogs {
  public:
    // The answers of the next command: the windows opened over their models (WindowOpener::Open),
    // answered by model type.
    WindowRoute answers;
    bool confirm = true;

    // What the command showed, in order; cleared with the answers.
    std::vector<PromptRequest> shown;
    // Set when a dialog the command needed had no answer.
    bool unanswered = false;
    // The menus as the last applied main options left them.
    std::optional<MenuSetup> menus;

    // Forgets the answers and what was shown, before the next command.
    void Clear();

    void Show(const PromptRequest& message) override { shown.push_back(message); }
    bool Confirm(const PromptRequest& question) override {
        shown.push_back(question);
        return confirm;
    }
    bool ShowWindow(std::type_index type, void* model) override;
    bool OpenFile(const std::filesystem::path&) override { return false; }
    // The login of a shift change or a Z report comes with the next command line.
    bool LoginNow() override { return false; }
    void MenusChanged(const MenuSetup& setup) override { menus = setup; }
};

}  // namespace miradel
