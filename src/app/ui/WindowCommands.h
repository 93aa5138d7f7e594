#pragma once
// The main window's menu items, buttons and panel clicks, carried out by the desk's command
// layer with the window's own dialogs.
#include <filesystem>
#include <memory>

#include "app/office/desk/DeskCommands.h"
#include "app/ui/MainWindow.h"
#include "app/ui/PanelFeed.h"
#include "app/ui/WindowDialogs.h"

namespace miradel {

class Office;

class WindowCommands {
  public:
    WindowCommands(Office& office, OperatorPrompt& prompt, PanelPublisher& publisher,
                   std::filesystem::path helpFolder, WindowFactories factories);

    // The window the commands act on; set once it exists.
    void SetWindow(MainWindow* window) { dialogs_.SetWindow(window); }

    void Run(MenuCommand command, int panel) { desk_.Run(command, panel); }
    // The main window's dialogs, for the windows the office opens on its own.
    WindowOpener& Dialogs() { return dialogs_; }
    void Help(int topic) { desk_.Help(topic); }

    // Fills the hooks the main window calls with these commands.
    void Connect(MainWindowHooks& hooks);
    // The exit was accepted (or the office asked to close): the window may go.
    bool Closing() const { return desk_.Closing(); }
    void SetClosing() { desk_.SetClosing(); }

  private:
    WindowDialogs dialogs_;
    DeskCommands desk_;
};

}  // namespace miradel
