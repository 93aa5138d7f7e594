#pragma once
// The main window's commands carried out once, for the windows and headless mode alike: each
// command passes its guards (the table of MainMenu), asks what it needs through DeskDialogs,
// and acts on the office. A panel click acts by the booth's kind. Windows of parts still to
// come answer with a short note.

#include <filesystem>

#include "app/office/MainMenu.h"
#include "app/office/desk/DeskDialogs.h"
#include "cashdesk/AdvanceDialogModel.h"

namespace miradel {

class Office;

// How the advance dialog of a booth ended.
struct AdvanceDialogOutcome {
    AdvanceDialogResult result;
    bool topUp = false;  // "Доплата" closed it: the top-up dialog comes next
    // The money the settlement view showed when its button was pressed.
    ShownMoney shown;
};

inline constexpr const char* kCannotOpenFile = "Невозможно открыть файл!";
inline constexpr const char* kCannotOpenFileCaption = " Внимание! ";
inline constexpr const char* kNotYetAvailable = "Это окно пока недоступно.";
// The register's own commands ("X - отчет" …) without a Меркурий 114.1Ф.
inline const PromptRequest kNeedsMercury1141{"Эти команды есть только у ККМ Меркурий 114.1Ф.",
                                             "Miradel", PromptButtons::Ok, PromptIcon::Information};

class DeskCommands {
  public:
    DeskCommands(Office& office, DeskDialogs& dialogs, std::filesystem::path helpFolder);

    // A menu item or button; `panel` for the per-booth ones ("Кабина N"). False when it was
    // refused (the refusal was shown), cancelled, or its window closed without applying.
    bool Run(MenuCommand command, int panel = 0);
    // A click on a booth's panel.
    void ClickPanel(int panel);
    // "Доплата" of a panel.
    void TopUp(int panel);
    // F1: the topic, -1 for the main window's.
    void Help(int topic);
    // The state indicator clicked: drops temporary privileges.
    void StateClicked();
    // F12: the controller link window, for administrators only.
    void DebugWindow();
    // Closing the main window by any means: true when the office may close. The refusal and
    // the questions are asked once, even when a second close comes while they are shown.
    bool RequestClose();
    bool Closing() const { return closing_; }
    void SetClosing() { closing_ = true; }

  private:
    // The advance dialog on the booth; a settlement pressed on amounts that billing the talk
    // under way changed shows the dialog again.
    AdvanceDialogOutcome RunAdvanceDialog(int panel, BoothSnapshot booth);
    bool BoothSettings(int panel);
    void BoothByNumber();
    void Shift();
    void Privileges();
    void ReadOperatorLog();
    // The setup and service windows over their models (DeskWindows.cpp).
    bool MainOptions();
    bool HolidayCalendar();
    bool ComPort();
    bool PrinterSetup();
    bool Passwords();
    bool ReadAppLog();
    bool About();
    void AroundInfo();
    void NotYet(const MenuEntry& entry);

    Office& office_;
    DeskDialogs& dialogs_;
    std::filesystem::path helpFolder_;
    bool closing_ = false;
    bool exiting_ = false;  // the exit's questions are on screen
};

}  // namespace miradel
