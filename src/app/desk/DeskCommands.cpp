/*
 * Runs the desk's menu commands and booth panel clicks against the Office and asks the operator
 * everything through DeskDialogs. Run first checks the entry's guards and whether the fiscal
 * register commands are available, then dispatches. A command not handled here opens its window,
 * or a "not yet available" notice. A panel click picks its action from the booth's current
 * snapshot; the advance dialog may reopen until the money it showed matches what the till will
 * book. Results from the office come back through PanelsChanged callbacks.
 */
#include "app/desk/DeskCommands.h"

#include "app/BoothCommands.h"
#include "app/HelpPages.h"
#include "app/PrintFailureReporter.h"
#include "app/log/OperatorLog.h"
#include "printing/FiscalCommands.h"
#include "state/AppConfigFields.h"

namespace miradel {

namespace {

// The five commands that drive the fiscal register, allowed only when the menus report fiscal1141.
bool IsFiscalRegisterCommand(MenuCommand command) {
    return command == MenuCommand::kXReport || command == MenuCommand::kZReport ||
           command == MenuCommand::kFiscalCopy || command == MenuCommand::kOpenDrawer ||
           command == MenuCommand::kCancelTransaction;
}

}  // namespace

DeskCommands::DeskCommands(Office& office, DeskDialogs& dialogs, std::filesystem::path helpFolder)
    : office_(office), dialogs_(dialogs), helpFolder_(std::move(helpFolder)) {}

bool DeskCommands::Run(MenuCommand command, int panel) {
    // A negative panel looks up its entry as panel 0.
    const MenuEntry& entry = EntryOf(command, panel < 0 ? 0 : panel);
    // A guard's refusal is shown and the command does not run, before any fiscal check.
    if (!entry.guards.empty()) {
        if (auto refusal = CheckGuards(entry, office_.Facts())) {
            dialogs_.Show(*refusal);
            return false;
        }
    }
    if (IsFiscalRegisterCommand(command) && !office_.Menus().fiscal1141) {
        dialogs_.Show(kNeedsMercury1141);  // the window shows none of them then
        return false;
    }
    switch (command) {
        case MenuCommand::kBoothSettings:
            return BoothSettings(panel);
        case MenuCommand::kClose:
            dialogs_.CloseMainWindow();
            return true;
        case MenuCommand::kKassa:
        case MenuCommand::kShift:
        case MenuCommand::kCollection:
            Kassa(command);
            return true;
        case MenuCommand::kDropCall:
            office_.DropCall();
            return true;
        case MenuCommand::kBoothByNumber:
            BoothByNumber();
            return true;
        case MenuCommand::kTemporaryPrivileges:
            Privileges();
            return true;
        case MenuCommand::kXReport:
            office_.Fiscal().XReport();
            return true;
        case MenuCommand::kZReport:
            // A refused Z report returns false. Otherwise login follows at once only when the
            // dialogs log in now; headless mode logs in with the next command line.
            if (!office_.ZReportCommand()) {
                return false;
            }
            if (dialogs_.LoginNow()) {
                office_.RunLogin();
            }
            return true;
        case MenuCommand::kCancelTransaction:
            office_.Fiscal().CancelTransaction();
            return true;
        case MenuCommand::kFiscalCopy:
            office_.Fiscal().CopyLastCheck(office_.OperatorOnDuty());
            return true;
        case MenuCommand::kOpenDrawer:
            office_.Fiscal().OpenDrawer();
            return true;
        case MenuCommand::kRestoreLink:
            office_.RestoreLink();
            return true;
        case MenuCommand::kResetLcdUnit:
            office_.ResetLcdUnit();
            return true;
        case MenuCommand::kLcdTerminals:
            return LcdTerminals();
        case MenuCommand::kLighting:
            return Lighting();
        case MenuCommand::kReadOperatorLog:
            ReadOperatorLog();
            return true;
        case MenuCommand::kReprintReceipts:
            dialogs_.Show(ReprintSummary(office_.ReprintFailedReceipts()));
            return true;
        case MenuCommand::kHelpContents:
            Help(kHelpContents);
            return true;
        default:
            break;
    }
    // Any command without its own case here falls through to its window; false when there is none.
    if (!dialogs_.Window(command)) {
        NotYet(entry);
        return false;
    }
    return true;
}

void DeskCommands::ClickPanel(int panel) {
    // Panels outside 0..kBoothCount-1 are ignored.
    if (panel < 0 || panel >= kBoothCount) {
        return;
    }
    // The booth as it is now, not as last painted: a result posted a moment ago counts.
    const BoothSnapshot booth = office_.Snapshot(panel);
    switch (ClickActionFor(booth)) {
        case BoothClickAction::kNothing:
            return;
        case BoothClickAction::kOrderEvent:
            office_.PostBoothEvent(panel, BoothEvent::kSwitchOn, 0,
                                   [this] { dialogs_.PanelsChanged(); });
            return;
        case BoothClickAction::kAroundInfo:
            return AroundInfo();
        case BoothClickAction::kNotAvailable:
            return dialogs_.Show(KindNotAvailable(booth));
        case BoothClickAction::kAdvanceDialog:
            break;
    }
    const AdvanceDialogOutcome outcome = RunAdvanceDialog(panel, booth);
    // A dialog closed without a result posts nothing, but a top-up asked for still follows.
    if (!outcome.result.IsNone()) {
        office_.PostAdvanceResult(panel, outcome.result, [this] { dialogs_.PanelsChanged(); });
    }
    if (outcome.topUp) {
        TopUp(panel);
    }
}

// Marks the booth's dialog open around each run. The loop returns when the result does not settle
// or the shown money is unknown. Otherwise it bills the ongoing talk and compares: if the dialog
// showed taken 100 and left 40 but billing leaves 30, it reopens on the new snapshot, and a match
// ends it.
AdvanceDialogOutcome DeskCommands::RunAdvanceDialog(int panel, BoothSnapshot booth) {
    for (;;) {
        office_.PostDialogOpen(panel, true);
        const AdvanceDialogOutcome outcome = dialogs_.RunAdvanceDialog(panel, booth);
        office_.PostDialogOpen(panel, false);
        if (!outcome.result.Settles() || !outcome.shown) {
            return outcome;
        }
        // What the operator hands back is what the till pays back: a talk still under way is
        // billed first, and when that changed the money the dialog showed, it shows the booth
        // again for the operator to settle (or not) on the amounts the till will book.
        booth = office_.BillTalkForSettlement(panel);
        if (*outcome.shown == ShownMoney{booth.advanceTaken, booth.advanceLeft}) {
            return outcome;
        }
    }
}

void DeskCommands::TopUp(int panel) {
    const BoothSnapshot booth = office_.Snapshot(panel);
    if (const auto amount = dialogs_.TopUp(panel, booth.boothNumber)) {
        office_.PostAddAdvance(panel, *amount, [this] { dialogs_.PanelsChanged(); });
    }
}

// exiting_ makes a nested call during RequestExit return the current closing_ without asking
// again. Once closing_ is true, every later call returns true at once.
bool DeskCommands::RequestClose() {
    if (!closing_ && !exiting_) {
        exiting_ = true;
        closing_ = office_.RequestExit() == ExitOutcome::kClosing;
        exiting_ = false;
    }
    return closing_;
}

bool DeskCommands::BoothSettings(int panel) {
    if (panel < 0 || panel >= kBoothCount) {
        return false;
    }
    // A closed window returns false with nothing applied. A message from the outcome is shown
    // before the settings go to the office, and ApplyBoothSettings' result becomes the board
    // width.
    const BoothSnapshot booth = office_.Snapshot(panel);
    const std::optional<BoothSettingsOutcome> outcome =
        dialogs_.BoothSettings(panel, booth, office_.AroundPanel());
    if (!outcome) {
        return false;
    }
    if (outcome->message) {
        dialogs_.Show(*outcome->message);
    }
    dialogs_.BoardWidth(office_.ApplyBoothSettings(panel, *outcome));
    dialogs_.PanelsChanged();
    return true;
}

void DeskCommands::BoothByNumber() {
    const std::optional<std::string> typed = dialogs_.BoothNumber();
    if (!typed) {
        return;
    }
    // Takes the leading number of the typed text; when no booth has it the panel is negative and
    // nothing happens.
    const int panel = PanelOfBoothNumber(office_.Snapshots(), LeadingNumber(*typed));
    if (panel >= 0) {
        ClickPanel(panel);
    }
}

// Collection is booked only when the cash window reports kKassaCollected. A shift change with a
// nonzero result leads to login, and a plain view's result is ignored.
void DeskCommands::Kassa(MenuCommand command) {
    if (command == MenuCommand::kCollection) {
        if (dialogs_.Kassa(KassaMode::kCollection) == kKassaCollected) {
            office_.CollectionBooked();
        }
        return;
    }
    const int result = dialogs_.Kassa(KassaMode::kView);
    if (command == MenuCommand::kShift && result != 0 && dialogs_.LoginNow()) {
        office_.RunLogin();
    }
}

// Toggles: privileges held are dropped without a dialog; otherwise the password, when given, is
// tried.
void DeskCommands::Privileges() {
    if (office_.TemporaryPrivileges()) {
        office_.DropTemporaryPrivileges();
    } else if (const auto password = dialogs_.PrivilegesPassword()) {
        office_.TakeTemporaryPrivileges(*password);
    }
    // The check mark shows the state, whatever the dialog's outcome.
    dialogs_.ShowPrivileges(office_.TemporaryPrivileges());
}

// Clicking the state only drops privileges that are held; it never asks for them.
void DeskCommands::StateClicked() {
    if (office_.TemporaryPrivileges()) {
        Privileges();
    }
}

void DeskCommands::DebugWindow() {
    // F12 is for administrators only; for anybody else it does nothing.
    if (office_.NotAdministrator() == 0) {
        dialogs_.Window(MenuCommand::kDebugWindow);
    }
}

void DeskCommands::ReadOperatorLog() {
    const std::filesystem::path log = office_.WorkDir() / kOperatorLogName;
    std::error_code ec;
    // The error_code form of exists does not throw; a missing file and a failed open show the same
    // warning.
    if (!std::filesystem::exists(log, ec) || !dialogs_.OpenFile(log)) {
        dialogs_.Show(
            {kCannotOpenFile, kCannotOpenFileCaption, PromptButtons::Ok, PromptIcon::Warning});
    }
}

void DeskCommands::Help(int topic) {
    // -1 asks for the main window's page, which depends on whether the office is autonomous.
    if (topic == -1) {
        topic = MainWindowHelpTopic(office_.Autonomous());
    }
    if (!dialogs_.OpenFile(HelpPage(helpFolder_, topic))) {
        dialogs_.Show(
            {kCannotOpenFile, kCannotOpenFileCaption, PromptButtons::Ok, PromptIcon::Warning});
    }
}

void DeskCommands::AroundInfo() {
    if (!dialogs_.Window(MenuCommand::kAroundInfo)) {
        dialogs_.Show({kNotYetAvailable, "Обзвон", PromptButtons::Ok, PromptIcon::Information});
    }
}

bool DeskCommands::LcdTerminals() {
    // The window writes lcd.cfg and hands the line its texts and "©" from this thread: the
    // line takes both from any thread and sends them on the engine's.
    LcdSettingsModel window(office_.WorkDir(), office_.LcdLine());
    // A load problem is shown, but the window still opens over what was loaded.
    if (!window.LoadProblem().empty()) {
        dialogs_.Show(
            {window.LoadProblem(), kLcdSettingsTitle, PromptButtons::Ok, PromptIcon::Warning});
    }
    return dialogs_.LcdSettings(window);
}

bool DeskCommands::Lighting() {
    // The cells go into app.cfg, which is marked for saving; the booths read them when they
    // post their lamp commands. A lit lamp follows its booth to the new cell.
    const auto before = office_.Config().Get(appcfg::kLampMap);
    LampsModel window(office_.Config());
    // A dialog closed without applying changes nothing and returns false.
    if (!dialogs_.Lamps(window)) {
        return false;
    }
    office_.LampCellsChanged(before);
    return true;
}

void DeskCommands::NotYet(const MenuEntry& entry) {
    // An entry without a caption shows the notice under the program's name.
    dialogs_.Show({kNotYetAvailable, entry.caption.empty() ? "Miradel" : entry.caption,
                   PromptButtons::Ok, PromptIcon::Information});
}

}  // namespace miradel
