/*
 * Binds the main window's hooks to the desk command layer: every hook forwards to DeskCommands,
 * and WindowDialogs supplies the dialogs that layer shows. The constructor passes dialogs_ to
 * desk_, and members are built in declaration order, so dialogs_ must stay declared before desk_
 * in the header.
 */
#include "app/ui/WindowCommands.h"
#include "app/office/Office.h"

namespace miradel {

WindowCommands::WindowCommands(Office& office, OperatorPrompt& prompt, PanelPublisher& publisher,
                               std::filesystem::path helpFolder, WindowFactories factories)
    : dialogs_(prompt, publisher, std::move(factories)),
      desk_(office, dialogs_, std::move(helpFolder)) {
    // The help relay is set here rather than in dialogs_'s constructor, because desk_ is only
    // built after dialogs_.
    dialogs_.SetHelp([this](int topic) { desk_.Help(topic); });
}

void WindowCommands::Connect(MainWindowHooks& hooks) {
    hooks.command = [this](MenuCommand command, int panel) { desk_.Run(command, panel); };
    hooks.closeRequest = [this] { return desk_.RequestClose(); };
    hooks.click = [this](int panel) { desk_.ClickPanel(panel); };
    hooks.topUp = [this](int panel) { desk_.TopUp(panel); };
    hooks.stateClicked = [this] { desk_.StateClicked(); };
    hooks.help = [this](int topic) { desk_.Help(topic); };
    hooks.debugWindow = [this] { desk_.DebugWindow(); };
    // The relay is replaced only when the window provides a dialogShown hook; otherwise shown_
    // stays empty and WindowDialogs skips the call.
    if (hooks.dialogShown) {
        dialogs_.SetDialogShown(hooks.dialogShown);
    }
}

}  // namespace miradel
