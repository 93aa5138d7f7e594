#pragma once
// What the desk's commands ask of the operator and show him, in the narrowest terms: a
// message, a question, a typed text, the outcome of a dialog. The main window answers with
// its Qt dialogs (app/ui/WindowDialogs), headless mode and tests from a script
// (ScriptedDialogs). The commands themselves live once, in DeskCommands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/BoothCommands.h"
#include "app/MainMenu.h"
#include "booths/BoothSnapshot.h"
#include "cashdesk/AdvanceDialogModel.h"
#include "cashdesk/KassaWindowModel.h"
#include "common/OperatorPrompt.h"
#include "peripherals/LampsModel.h"
#include "peripherals/LcdSettingsModel.h"

namespace miradel {

// How the advance dialog of a booth ended.
struct AdvanceDialogOutcome {
    AdvanceDialogResult result;
    bool topUp = false;  // "Доплата" closed it: the top-up dialog comes next
    // The money the settlement view showed when its button was pressed; nothing when unknown.
    std::optional<ShownMoney> shown = std::nullopt;
};

class DeskDialogs {
  public:
    virtual ~DeskDialogs() = default;

    // A message box with OK.
    virtual void Show(const PromptRequest& message) = 0;
    // A question: true for OK or Yes.
    virtual bool Confirm(const PromptRequest& question) = 0;

    // "Временные привилегии": the administrator's password; nothing for "Отмена".
    virtual std::optional<std::string> PrivilegesPassword() = 0;
    // "Кабина" ("Ввести номер"): the typed number; nothing for Escape.
    virtual std::optional<std::string> BoothNumber() = 0;
    // "Кабина N": the booth settings as applied; nothing when the window was closed.
    virtual std::optional<BoothSettingsOutcome> BoothSettings(int panel, const BoothSnapshot& booth,
                                                              int32_t aroundPanel) = 0;
    // The advance dialog over a booth, while the booth knows it is open.
    virtual AdvanceDialogOutcome RunAdvanceDialog(int panel, const BoothSnapshot& booth) = 0;
    // The top-up dialog ("Доплата"): the amount, or nothing.
    virtual std::optional<int32_t> TopUp(int panel, int boothNumber) = 0;
    // The cash window in a mode: its result (KassaResult).
    virtual int Kassa(KassaMode mode) = 0;
    // "ЖКИ - терминалы" over its model: true when "Применить" stored the texts.
    virtual bool LcdSettings(LcdSettingsModel& window) = 0;
    // "Освещение" ("Лампы") over its model: true when "Применить" stored the cells.
    virtual bool Lamps(LampsModel& window) = 0;
    // A window of another part by its command; false when there is none yet.
    virtual bool Window(MenuCommand command) = 0;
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
};

}  // namespace miradel
