#pragma once
// What the desk's commands ask of the operator and show him, in the narrowest terms: a
// message, a question, a typed text, the outcome of a dialog. The main window answers with
// its Qt dialogs (app/ui/WindowDialogs), headless mode and tests from a script
// (ScriptedDialogs). The commands themselves live once, in DeskCommands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/office/MainMenu.h"
#include "app/wiring/BoothCommands.h"
#include "booths/BoothSnapshot.h"
#include "common/OperatorPrompt.h"
#include "module/WindowRoute.h"
#include "tariff/BoothStateSource.h"

namespace miradel {

// Show, Confirm and the windows registered by their model's type (WindowOpener::Open) come
// from the opener that modules use too; the rest are the desk's own dialogs.
class DeskDialogs : public WindowOpener {
  public:
    // A file opened with the desktop's application for it (help, hdop.log); false on failure.
    virtual bool OpenFile(const std::filesystem::path& file) = 0;

    // After a shift change or a Z report the operator logs in: at once through the login
    // dialog (true), or with the next command line (headless mode: false).
    virtual bool LoginNow() { return true; }

    // The main window, when there is one.
    virtual void CloseMainWindow() {}
    virtual void ShowPrivileges(bool /*on*/) {}
    virtual void BoardWidth(int /*width*/) {}
    virtual void PanelsChanged() {}
    // The main options were applied: the menus follow them.
    virtual void MenusChanged(const MenuSetup& /*menus*/) {}
    // The booths' states as the window last painted them, for a window that asks for them on
    // the window thread (the calendar); null: the booths are asked through the engine.
    virtual const BoothStateSource* PaintedBoothStates() const { return nullptr; }
};

}  // namespace miradel
