/*
 * Carries out the main window's menu commands and booth panel clicks against the office, asking
 * the operator everything through DeskDialogs. Run checks an entry's guards and the fiscal
 * register first, then lets a module's own desk command take the command, and only otherwise
 * reaches the built-in cases; anything still unhandled gets a short note. ClickPanel reads a fresh
 * booth snapshot, picks an action by the booth's kind, and may run the advance dialog and then the
 * top-up dialog. Every post to the office carries a callback that repaints the panels.
 */
#include "app/office/desk/DeskCommands.h"
#include "app/office/Office.h"

#include "app/log/OperatorLog.h"
#include "app/modules/CashDeskModule.h"
#include "app/modules/PrintFailureReporter.h"
#include "app/office/HelpPages.h"
#include "app/wiring/BoothCommands.h"
#include "cashdesk/TopUpDialogModel.h"
#include "printing/FiscalCommands.h"
#include "state/AppConfigFields.h"

namespace miradel {

namespace {

// These are the register's own commands, which Run refuses unless the menus report a Меркурий
// 114.1Ф.
bool IsFiscalRegisterCommand(MenuCommand command) {
    return command == MenuCommand::kXReport || command == MenuCommand::kZReport ||
           command == MenuCommand::kFiscalCopy || command == MenuCommand::kOpenDrawer ||
           command == MenuCommand::kCancelTransaction;
}

}  // namespace

DeskCommands::DeskCommands(Office& office, DeskDialogs& dialogs, std::filesystem::path helpFolder)
    : office_(office), dialogs_(dialogs), helpFolder_(std::move(helpFolder)) {}

bool DeskCommands::Run(MenuCommand command, int panel) {
    // A negative panel reads the entry of panel 0, but BoothSettings below still receives the raw
    // value and refuses it.
    const MenuEntry& entry = EntryOf(command, panel < 0 ? 0 : panel);
    if (!entry.guards.empty()) {
        // A refusal is shown and ends the command, so neither a module nor the switch below runs.
        if (auto refusal = CheckGuards(entry, office_.Facts())) {
            dialogs_.Show(*refusal);
            return false;
        }
    }
    if (IsFiscalRegisterCommand(command) && !office_.Menus().fiscal1141) {
        dialogs_.Show(kNeedsMercury1141);  // the window shows none of them then
        return false;
    }
    // A command a module offers wins over the built-in case of the same command below.
    if (const DeskCommand* run = office_.ModuleDesk().CommandFor(command)) {
        return (*run)(dialogs_);
    }
    switch (command) {
        case MenuCommand::kBoothSettings:
            return BoothSettings(panel);
        case MenuCommand::kClose:
            dialogs_.CloseMainWindow();
            return true;
        case MenuCommand::kShift:
            Shift();
            return true;
        case MenuCommand::kBoothByNumber:
            BoothByNumber();
            return true;
        case MenuCommand::kTemporaryPrivileges:
            Privileges();
            return true;
        case MenuCommand::kZReport:
            // The login follows only a Z report that was made; headless mode answers false to
            // LoginNow, so the login waits for the next command line.
            if (!office_.ZReportCommand()) {
                return false;
            }
            if (dialogs_.LoginNow()) {
                office_.RunLogin();
            }
            return true;
        case MenuCommand::kReadOperatorLog:
            ReadOperatorLog();
            return true;
        case MenuCommand::kHelpContents:
            Help(kHelpContents);
            return true;
        case MenuCommand::kMainOptions:
            return MainOptions();
        case MenuCommand::kCalendar:
            return HolidayCalendar();
        case MenuCommand::kComPort:
            return ComPort();
        case MenuCommand::kPrinter:
            return PrinterSetup();
        case MenuCommand::kPasswords:
            return Passwords();
        case MenuCommand::kReadAppLog:
            return ReadAppLog();
        case MenuCommand::kAbout:
            return About();
        case MenuCommand::kDebugWindow:
            DebugWindow();
            return true;
        default:
            break;
    }
    // Reached by any command that no module took and the switch does not handle.
    NotYet(entry);
    return false;
}

void DeskCommands::ClickPanel(int panel) {
    // Panels outside 0 to kBoothCount - 1 are ignored.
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
    // Only the kAdvanceDialog action gets here; a result of none posts nothing, and a top-up asked
    // for opens after the result was posted.
    const AdvanceDialogOutcome outcome = RunAdvanceDialog(panel, booth);
    if (!outcome.result.IsNone()) {
        office_.PostAdvanceResult(panel, outcome.result, [this] { dialogs_.PanelsChanged(); });
    }
    if (outcome.topUp) {
        TopUp(panel);
    }
}

AdvanceDialogOutcome DeskCommands::RunAdvanceDialog(int panel, BoothSnapshot booth) {
    for (;;) {
        // The dialog over the booth, while the booth knows it is open.
        AdvanceDialogModel window;
        window.Open(booth);
        // The booth is told the dialog is open before it shows and closed after it, so this pair
        // must stay around the Open call.
        office_.PostDialogOpen(panel, true);
        dialogs_.Open(window);
        office_.PostDialogOpen(panel, false);
        const AdvanceDialogOutcome outcome{window.Result(), window.TopUpAsked(), window.Shown()};
        // Only a settling result goes on to billing; anything else ends the loop as it is.
        if (!outcome.result.Settles()) {
            return outcome;
        }
        // What the operator hands back is what the till pays back: a talk still under way is
        // billed first, and when that changed the money the dialog showed, it shows the booth
        // again for the operator to settle (or not) on the amounts the till will book.
        booth = office_.BillTalkForSettlement(panel);
        // For example, if the dialog showed 100 taken and 40 left, and billing the running talk
        // leaves 25, the amounts differ and the loop reopens the dialog on the new snapshot; it
        // returns only once the shown amounts match the billed ones.
        if (outcome.shown == ShownMoney{booth.advanceTaken, booth.advanceLeft}) {
            return outcome;
        }
    }
}

void DeskCommands::TopUp(int panel) {
    const BoothSnapshot booth = office_.Snapshot(panel);
    TopUpDialogModel window;
    window.Open(panel, booth.boothNumber);
    dialogs_.Open(window);
    // A top-up cancelled or closed without an amount posts nothing.
    if (const std::optional<Money> amount = window.Accepted()) {
        office_.PostAddAdvance(panel, *amount, [this] { dialogs_.PanelsChanged(); });
    }
}

bool DeskCommands::RequestClose() {
    // While the exit's questions are on screen exiting_ is set, so a second close returns the
    // current false without asking again; once closing_ is true every later call returns true
    // without asking.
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
    const BoothSnapshot booth = office_.Snapshot(panel);
    BoothSettingsModel window;
    window.Open(panel, booth.kind, booth.boothNumber);
    window.SetAroundPanel(office_.AroundPanel());
    // False when the window was not applied or gave no outcome; a message from the outcome is
    // shown before the settings are applied.
    if (!dialogs_.Open(window) || !window.Outcome()) {
        return false;
    }
    const std::optional<BoothSettingsOutcome>& outcome = window.Outcome();
    if (outcome->message) {
        dialogs_.Show(*outcome->message);
    }
    // ApplyBoothSettings returns the board width the window takes on.
    dialogs_.BoardWidth(office_.ApplyBoothSettings(panel, *outcome));
    dialogs_.PanelsChanged();
    return true;
}

void DeskCommands::BoothByNumber() {
    BoothNumberModel window;
    if (!dialogs_.Open(window) || !window.Typed()) {
        return;
    }
    // The typed text's leading number picks the panel; -1 means no booth has it, and anything else
    // acts exactly as a click on that panel.
    const int panel = PanelOfBoothNumber(office_.Snapshots(), LeadingNumber(*window.Typed()));
    if (panel >= 0) {
        ClickPanel(panel);
    }
}

void DeskCommands::Shift() {
    // The cash window, then the login of the next operator once it was closed.
    const int result = office_.Offered<CashDeskModule>()->OpenWindow(dialogs_, KassaMode::kView);
    // The next operator logs in only when the cash window did not end with kKassaNotCollected and
    // the dialogs log in at once.
    if (result != kKassaNotCollected && dialogs_.LoginNow()) {
        office_.RunLogin();
    }
}

void DeskCommands::Privileges() {
    // The same command both takes and drops temporary privileges, depending on whether they are
    // held now.
    if (office_.TemporaryPrivileges()) {
        office_.DropTemporaryPrivileges();
    } else {
        PassportModel window;
        if (dialogs_.Open(window) && window.Typed()) {
            office_.TakeTemporaryPrivileges(*window.Typed());
        }
    }
    // The check mark shows the state, whatever the dialog's outcome.
    dialogs_.ShowPrivileges(office_.TemporaryPrivileges());
}

void DeskCommands::StateClicked() {
    if (office_.TemporaryPrivileges()) {
        Privileges();
    }
}

void DeskCommands::ReadOperatorLog() {
    const std::filesystem::path log = office_.WorkDir() / kOperatorLogName;
    std::error_code ec;
    // The error_code overload keeps a failed existence check from throwing; it counts as a missing
    // file.
    if (!std::filesystem::exists(log, ec) || !dialogs_.OpenFile(log)) {
        dialogs_.Show(
            {kCannotOpenFile, kCannotOpenFileCaption, PromptButtons::Ok, PromptIcon::Warning});
    }
}

void DeskCommands::Help(int topic) {
    // Topic -1 becomes the main window's topic, which depends on autonomous mode.
    if (topic == -1) {
        topic = MainWindowHelpTopic(office_.Autonomous());
    }
    if (!dialogs_.OpenFile(HelpPage(helpFolder_, topic))) {
        dialogs_.Show(
            {kCannotOpenFile, kCannotOpenFileCaption, PromptButtons::Ok, PromptIcon::Warning});
    }
}

void DeskCommands::AroundInfo() {
    // The dial-around service's information window, when the office has the service.
    if (const DeskCommand* run = office_.ModuleDesk().CommandFor(MenuCommand::kAroundInfo)) {
        (*run)(dialogs_);
        return;
    }
    // Without the dial-around module the click only gets a note captioned "Обзвон".
    dialogs_.Show({kNotYetAvailable, "Обзвон", PromptButtons::Ok, PromptIcon::Information});
}

void DeskCommands::NotYet(const MenuEntry& entry) {
    // An entry without a caption shows "Miradel" as the caption.
    dialogs_.Show({kNotYetAvailable, entry.caption.empty() ? "Miradel" : entry.caption,
                   PromptButtons::Ok, PromptIcon::Information});
}

}  // namespace miradel
