#include "GuiOffice.h"

#include "OfficeProcess.h"
#include "ProgramServices.h"
#include "SignalWatcher.h"

#include <sys/resource.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/channel/SingleInstance.h"
#include "app/office/Office.h"
#include "app/office/OfficeWindowServices.h"
#include "app/ui/DialogFrame.h"
#include "app/ui/DialogRelay.h"
#include "app/ui/LoginDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/MessagePrompt.h"
#include "app/ui/OfficeHooks.h"
#include "app/ui/PanelFeed.h"
#include "app/ui/Translations.h"
#include "app/ui/WindowCommands.h"
#include "cashdesk/ui/CashDeskWindows.h"
#include "common/Clock.h"
#include "common/InstallLayout.h"
#include "common/Scheduler.h"
#include "controller/LinuxSerialPort.h"
#include "controller/PortMap.h"
#include "controller/ui/ControllerWindows.h"
#include "controller/ui/DebugWindow.h"
#include "peripherals/ui/PeripheralsWindows.h"
#include "reports/ui/ReportsWindows.h"
#include "services/around/ui/AroundWindows.h"
#include "services/fax/ui/FaxWindows.h"
#include "state/AppConfigFields.h"
#include "tariff/BoothStateSource.h"
#include "tariff/ui/TariffWindows.h"

namespace miradel::office {
namespace {

bool OpenWithDesktop(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

// The calendar asks for the booths' states on the window thread: it reads the copies the
// engine last published, never the booths themselves.
class PublishedBoothStates final : public BoothStateSource {
  public:
    explicit PublishedBoothStates(const PanelFeed& feed) : feed_(feed) {}
    BoothState StateOf(int panel) const override {
        return panel >= 0 && panel < kBooths ? feed_.Latest().snapshots[panel].state
                                             : BoothState::kAbsent;
    }

  private:
    const PanelFeed& feed_;
};

}  // namespace

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

int RunGui(const GuiOptions& options, int argc, char** argv) {
    QApplication app(argc, argv);
    KeepDialogFrames(app);
    if (InstallQtTranslations(app).isEmpty()) {
        std::cerr << "miradel: Qt's Russian translations were not found (Debian package "
                     "qt6-translations-l10n); standard buttons stay English\n";
    }
    const std::filesystem::path workdir = options.workdir;
    SingleInstance instance;
    if (instance.ClaimFolder(workdir) == SingleInstance::Claim::kAlreadyRunning) {
        // The first office comes to the front; nothing here touches its files.
        std::cerr << "miradel: an office already runs in " << workdir.string() << "\n";
        return 0;
    }

    MessagePrompt prompt;
    QPointer<QWidget> loginParent;  // the main window, once it is up
    PublishedProgramStatus status;
    DialogRelay relay;
    StopRequest stop;  // a stop signal: the exit's wait for the register ends at once
    const ProgramServices programServices;
    OfficeProcess process(
        workdir, options.device,
        OperatorSide{prompt,
                     status,
                     // The "Паспорт" dialog at start-up and at a shift change.
                     [&loginParent] { return AskLoginPassword(loginParent.data()); },
                     EngineerNotes(prompt),
                     {},
                     &relay,
                     {},
                     [](std::function<void()> done) {
                         // The completion runs in the window's own event loop.
                         QMetaObject::invokeMethod(qApp, std::move(done), Qt::QueuedConnection);
                     },
                     PumpWhileWaiting,
                     &stop,
                     programServices.Shelf()});
    Office& office = process.office();
    OfficeWindowServices services(office);
    Scheduler& scheduler = process.Engine();
    if (auto error = process.Start()) {
        // The office's own text, and below it which file and what is wrong, for the engineer.
        QMessageBox box(QMessageBox::Critical, "Error", QString::fromStdString(error->text));
        const std::string folder = "Рабочая папка: " + workdir.string();
        box.setInformativeText(
            QString::fromStdString(error->detail.empty() ? folder : error->detail + "\n" + folder));
        box.exec();
        return 1;
    }

    PanelFeed feed;
    PanelPublisher publisher(office, scheduler, feed);
    MainWindowHooks hooks = OfficeHooks(office);
    hooks.dialogShown = [&relay](AdvanceDialog* dialog) { relay.Attach(dialog); };

    MainWindow* window = nullptr;
    std::unique_ptr<WindowCommands> commands;
    auto help = [&commands](int topic) { commands->Help(topic); };
    PublishedBoothStates boothStates(feed);
    std::unique_ptr<DebugWindow> debugWindow;

    WindowFactories factories;
    RegisterCashDeskWindows(factories.views, services.CashDesk(), prompt, help,
                            [&window] { return window; });
    factories.openFile = OpenWithDesktop;
    RegisterPeripheralsWindows(factories.views, prompt, [&window] { return window; });
    RegisterReportsWindows(factories.views, prompt, [&window] { return window; });
    RegisterFaxWindows(factories.views, prompt, [&window] { return window; });
    RegisterAroundWindows(factories.views, prompt, [&window] { return window; });
    RegisterTariffWindows(factories.views, prompt, [&window] { return window; });
    RegisterControllerWindows(factories.views, debugWindow, [&window] { return window; });
    factories.paintedBooths = &boothStates;

    commands = std::make_unique<WindowCommands>(office, prompt, publisher, ProgramLayout().help,
                                                std::move(factories));
    commands->Connect(hooks);
    MainWindow mainWindow(feed, status, hooks);
    window = &mainWindow;
    // Boxes and the login belong to the main window and open over it (the windows on the
    // route take it as they open).
    prompt.SetParentWindow(window);
    loginParent = window;
    commands->SetWindow(window);
    office.OpenOwnWindowsWith(&commands->Dialogs());
    window->SetBoardWidth(office.WindowWidth());
    window->show();
    if (options.besideMainWindow) {
        options.besideMainWindow(window);
    }

    // The main window timer: the first tick, as soon as the window's event loop runs, logs in
    // and starts the controller link; then one a second.
    QTimer mainTimer;
    bool menusSet = false;
    const auto tick = [&] {
        office.MainTimerTick();
        if (!menusSet && office.Phase() == kPhaseRunning) {
            menusSet = true;
            window->ApplyMenuSetup(office.Menus());
        }
        // "Повторить печать чеков" only while the printer's failed receipts wait.
        if (QAction* reprint = window->Action(MenuCommand::kReprintReceipts)) {
            const FailedPrints* failed = office.Offered<FailedPrints>();
            reprint->setEnabled(failed != nullptr && failed->Size() > 0);
        }
        if (instance.RaiseRequests() > 0) {
            window->showNormal();
            window->raise();
            window->activateWindow();
        }
        if (office.CloseRequested()) {
            mainTimer.stop();
            commands->SetClosing();
            window->close();
        }
    };
    QObject::connect(&mainTimer, &QTimer::timeout, tick);
    mainTimer.start(1000);
    QTimer::singleShot(0, &mainTimer, tick);
    // A signal closes the office without its questions: what the booths hold stays for the
    // next start, and the files are written.
    std::atomic<bool> signalled{false};
    SignalWatcher::OnSignal([&signalled, &stop](int) {
        signalled = true;
        stop.Request();
        if (QCoreApplication* instance = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                instance, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
    });
    const int code = app.exec();
    mainTimer.stop();
    office.OpenOwnWindowsWith(nullptr);
    publisher.Stop();
    debugWindow.reset();
    if (signalled) {
        office.Terminate();
    }
    office.Shutdown();
    SignalWatcher::OnSignal([](int) { std::_Exit(0); });
    return code;
}

}  // namespace miradel::office
