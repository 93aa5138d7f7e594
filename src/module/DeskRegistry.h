#pragma once
// The menu commands and headless words a module carries out. The desk's command layer runs a
// registered command after the menu's guards, in the windowed office and headless alike; the
// headless channel hands a registered word to its module.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/OperatorPrompt.h"
#include "module/MenuCommand.h"
#include "module/WindowRoute.h"

namespace miradel {

// The desk as a module's headless command sees it: the answers of the windows the next
// command opens (by model type, cleared before each line), the command run through its
// guards, and what it showed.
class HeadlessDesk {
  public:
    virtual ~HeadlessDesk() = default;
    virtual WindowRoute& Answers() = 0;
    virtual bool Run(MenuCommand command) = 0;
    virtual const std::vector<PromptRequest>& Shown() const = 0;
    // A message the command shows as its window would (kept with what it showed).
    virtual void Show(const PromptRequest& message) = 0;
    // The scripted dialogs themselves, for a window the word opens without a menu command
    // (one the office otherwise opens on its own): answered from Answers() like the others.
    virtual WindowOpener& Dialogs() = 0;
};

// One headless line's answer: any lines, the last one "ok …" or "error …".
using HeadlessCommand = std::function<std::vector<std::string>(
    std::string_view line, const std::vector<std::string>& args, HeadlessDesk& desk)>;
// A menu command: false when it was refused, cancelled or its window closed unapplied.
using DeskCommand = std::function<bool(WindowOpener& dialogs)>;

class DeskRegistry {
  public:
    void Command(MenuCommand command, DeskCommand run) { commands_[command] = std::move(run); }
    void Headless(std::string word, HeadlessCommand run) {
        words_[std::move(word)] = std::move(run);
    }

    const DeskCommand* CommandFor(MenuCommand command) const {
        const auto it = commands_.find(command);
        return it == commands_.end() ? nullptr : &it->second;
    }
    const HeadlessCommand* HeadlessFor(std::string_view word) const {
        const auto it = words_.find(std::string(word));
        return it == words_.end() ? nullptr : &it->second;
    }

  private:
    std::map<MenuCommand, DeskCommand> commands_;
    std::map<std::string, HeadlessCommand> words_;
};

}  // namespace miradel
