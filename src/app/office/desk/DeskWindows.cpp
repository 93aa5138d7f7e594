// The setup and service windows the desk opens over their models: the command makes the
// model from the window's own services, opens it on the window route and carries out what
// the window's outcome asks of the office.
#include "app/office/desk/DeskCommands.h"

#include "app/log/AppLogViewer.h"
#include "app/office/Office.h"
#include "app/office/OfficeWindowServices.h"
#include "app/office/PasswordsModel.h"
#include "app/office/desk/AboutModel.h"
#include "app/options/ComPortModel.h"
#include "app/options/MainOptionsFile.h"
#include "controller/LinkDebugServices.h"
#include "printing/raw/PrinterSetupModel.h"
#include "tariff/Calendar.h"
#include "tariff/CalendarWindowModel.h"

namespace miradel {

namespace {

// A model that tells the operator through a prompt tells him through the desk's dialogs: the
// window's message boxes, or what headless mode reports.
class DialogsPrompt final : public OperatorPrompt {
  public:
    explicit DialogsPrompt(DeskDialogs& dialogs) : dialogs_(dialogs) {}
    PromptAnswer Ask(const PromptRequest& request) override {
        if (request.buttons == PromptButtons::Ok) {
            dialogs_.Show(request);
            return PromptAnswer::Ok;
        }
        return dialogs_.Confirm(request) ? PromptAnswer::Ok : PromptAnswer::Cancel;
    }

  private:
    DeskDialogs& dialogs_;
};

// The booths' states read through the engine, for an office without a window.
class EngineBoothStates final : public BoothStateSource {
  public:
    explicit EngineBoothStates(Office& office) : office_(office) {}
    BoothState StateOf(int panel) const override {
        return panel >= 0 && panel < kBooths ? office_.Snapshot(panel).state : BoothState::kAbsent;
    }

  private:
    Office& office_;
};

}  // namespace

bool DeskCommands::MainOptions() {
    OfficeWindowServices services(office_);
    MainOptionsServices& options = services.MainOptions();
    const AppConfigData opened = options.Opened();
    MainOptionsModel window;
    window.Open(opened);
    if (!dialogs_.Open(window)) {
        return false;
    }
    // app.cfg is rewritten from the file as it is now; without one the changes are dropped.
    const MainOptionsSave save = ApplyMainOptionsToFolder(office_.WorkDir(), window);
    options.Applied(opened, window, save);
    dialogs_.MenusChanged(options.Menus());
    return save.written;
}

bool DeskCommands::HolidayCalendar() {
    const EngineBoothStates engineStates(office_);
    const BoothStateSource* painted = dialogs_.PaintedBoothStates();
    CalendarOpen opened =
        Calendar::Open(office_.WorkDir(), OfficeWindowServices(office_).Calendar().Tariffs(),
                       painted != nullptr ? *painted : engineStates, office_.OfficeClock());
    if (!opened.calendar) {
        dialogs_.Show({opened.error ? opened.error->text : "year.dat", "Error", PromptButtons::Ok,
                       PromptIcon::Error});
        return false;
    }
    CalendarWindowModel window(*opened.calendar, office_.OfficeClock().Now().day);
    return dialogs_.Open(window);
}

bool DeskCommands::ComPort() {
    ComPortModel window(office_.Config(), office_.WorkDir());
    return dialogs_.Open(window);
}

bool DeskCommands::PrinterSetup() {
    PrinterSetupModel window(office_.Config(), office_.WorkDir());
    return dialogs_.Open(window);
}

bool DeskCommands::Passwords() {
    StorePasswordRows rows(office_.Store());
    return OpenPasswordsWindow(rows, dialogs_);
}

bool DeskCommands::ReadAppLog() {
    DialogsPrompt prompt(dialogs_);
    AppLogViewer window(office_.WorkDir() / "app.log", prompt);
    if (!window.Open()) {
        return false;  // the viewer told why
    }
    return dialogs_.Open(window);
}

bool DeskCommands::About() {
    AboutModel window;
    return dialogs_.Open(window);
}

void DeskCommands::DebugWindow() {
    // F12 is for administrators only; for anybody else it does nothing.
    if (office_.NotAdministrator() != 0) {
        return;
    }
    // The window stays open beside the main window; it reaches the link only through these.
    if (LinkDebugServices* link = office_.Offered<LinkDebugServices>()) {
        dialogs_.Open(*link);
    }
}

}  // namespace miradel
