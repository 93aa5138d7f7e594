// miradel: the call office. With a display it opens the main window (`--gui` insists on it);
// `--headless` takes the operator's commands line by line on stdin, `--demo` sets up a
// demonstration office on a simulated booth controller and plays one client's call.
#include <sys/resource.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Console.h"
#include "KabSim.h"
#include "LcdSim.h"
#include "OfficeProcess.h"
#include "ProgramServices.h"
#include "PseudoTerminal.h"
#include "SignalWatcher.h"
#include "app/channel/CommandQueue.h"
#include "app/channel/ControlSocket.h"
#include "app/channel/DescriptorLines.h"
#include "app/channel/QueuedLogin.h"
#include "app/channel/ServiceNotifier.h"
#include "app/channel/SingleInstance.h"
#include "app/office/Headless.h"
#include "app/office/Office.h"
#include "booths/BoothStates.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/ControllerCodes.h"
#include "common/Cp1251.h"
#include "common/InstallLayout.h"
#include "common/Scheduler.h"
#include "common/WorkingFolder.h"
#include "controller/LinuxSerialPort.h"
#include "controller/PortMap.h"
#include "simulators/demo/DemoDialAround.h"
#include "simulators/demo/DemoFolder.h"
#include "state/AppConfigFields.h"
#include "state/StateFiles.h"
#ifdef MIRADEL_WITH_GUI
#include <QTimer>

#include "ui/BoothSimulatorWindow.h"
#include "ui/GuiOffice.h"
#endif

namespace miradel::office {
namespace {

struct Options {
    bool headless = false;
    bool demo = false;
    bool gui = false;      // the main window
    bool version = false;  // --version: print the version and the program's folders
    std::string workdir;
    std::string device;
    std::string control;  // the control socket's path
    AnswerPolicy policy = AnswerPolicy::kYes;
    int talkSeconds = 20;  // the demo call's talk
};

constexpr const char* kUsage =
    "usage: miradel --headless [--workdir DIR] [--answer yes|no|first] [--device PATH]\n"
    "                          [--control SOCKET]\n"
    "       miradel --demo [--workdir DIR] [--answer yes|no|first] [--talk SECONDS]\n"
#ifdef MIRADEL_WITH_GUI
    "       miradel [--gui] [--workdir DIR] [--device PATH]   (the main window)\n"
    "       miradel --demo with a display: the demo office in its window, with the booth\n"
    "       simulator window\n"
#endif
    "       miradel --version   (the version and where the program's own files are)\n"
    "Without --workdir the office works in the service's state folder (/var/lib/miradel)\n"
    "when systemd runs it, else in $XDG_DATA_HOME/miradel/office (~/.local/share/miradel/office);\n"
    "the demo in $XDG_DATA_HOME/miradel/demo.\n";

// The main window opens when asked for, or when a display is there and no other mode is.
bool WindowsWanted(const Options& o) {
#ifdef MIRADEL_WITH_GUI
    return o.gui || (!o.headless && DisplayAvailable());
#else
    (void)o;
    return false;
#endif
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--version" && argc == 2) {
            o.version = true;
            return o;
        }
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--gui") {
            o.gui = true;
        } else if (arg == "--talk") {
            const auto v = value();
            if (!v || v->empty() || v->find_first_not_of("0123456789") != std::string::npos ||
                v->size() > 3) {
                return std::nullopt;
            }
            o.talkSeconds = std::stoi(*v);
        } else if (arg == "--workdir" || arg == "--device" || arg == "--answer" ||
                   arg == "--control") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            if (arg == "--workdir") {
                o.workdir = *v;
            } else if (arg == "--control") {
                o.control = *v;
            } else if (arg == "--device") {
                o.device = *v;
            } else if (*v == "yes") {
                o.policy = AnswerPolicy::kYes;
            } else if (*v == "no") {
                o.policy = AnswerPolicy::kNo;
            } else if (*v == "first") {
                o.policy = AnswerPolicy::kFirst;
            } else {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (WindowsWanted(o)) {
        if (o.headless || !o.control.empty()) {
            return std::nullopt;
        }
        o.gui = true;
    } else if (o.headless == o.demo || (o.demo && !o.control.empty())) {
        return std::nullopt;
    }
    if (o.workdir.empty() && !o.demo) {
        o.workdir = DefaultOfficeFolder().string();
        // The default folder is the program's own: made on first use, as XDG folders are.
        std::error_code ec;
        std::filesystem::create_directories(o.workdir, ec);
    }
    return o;
}

void SleepMs(int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One office process on the real clock: the engine thread, the console and the office.
class OfficeRun {
  public:
    // `loginAnswer` prints each login attempt's result where its password was typed; `service`
    // (when systemd runs the office) hears the program states and feeds the watchdog from the
    // engine's thread. `stop` is requested when a stop signal comes: a `wait` and the exit's
    // waits end at once.
    OfficeRun(const std::filesystem::path& workdir, const Options& options, Console& console,
              PasswordDialog passwords, std::function<void(const std::string&)> loginAnswer,
              const StopRequest& stop, ServiceNotifier* service = nullptr)
        : workdir_(workdir),
          console_(console),
          prompt_(console, options.policy),
          status_(console, service),
          service_(service) {
        process_ = std::make_unique<OfficeProcess>(
            workdir, options.device,
            OperatorSide{prompt_,
                         status_,
                         std::move(passwords),
                         [this](const std::string& note) { console_.Line("note: " + note); },
                         [loginAnswer = std::move(loginAnswer)](const LoginResult& r) {
                             loginAnswer(r.LoggedIn()
                                             ? "ok operator " + std::to_string(r.operatorNo) +
                                                   " type " + std::to_string(r.type)
                                             : std::string("error ") +
                                                   std::string(kPasswordNotFound));
                         },
                         nullptr,
                         [this](const std::string& error) { console_.Line(PrinterNotice(error)); },
                         {},
                         {},
                         &stop,
                         programServices_.Shelf()});
        office_ = &process_->office();
        commands_ = std::make_unique<HeadlessCommands>(
            *office_, [&stop](int64_t ms) { stop.WaitFor(std::chrono::milliseconds(ms)); });
    }

    ~OfficeRun() {
        StopWindowTimer();
        if (service_ != nullptr) {
            service_->StopWatchdog();  // before the engine's scheduler goes
        }
        commands_.reset();
        process_.reset();
    }

    // Construction and the first tick of the main timer; false when the office cannot run.
    bool Start() {
        const auto begun = std::chrono::steady_clock::now();
        if (auto error = process_->Start()) {
            console_.Line("message: Error: " + error->text);
            if (!error->detail.empty()) {
                console_.Line("note: " + error->detail);
            }
            // Which folder it was, since without --workdir the program chose it.
            console_.Line("note: рабочая папка " + workdir_.string());
            return false;
        }
        if (service_ != nullptr) {
            service_->FeedWatchdogFrom(process_->Engine());
        }
        // The main window timer's first tick follows the construction at once.
        const auto tick = std::chrono::steady_clock::now();
        office_->MainTimerTick();
        // How long the office takes to stand ready: construction, and the first tick from the
        // login to "Норма" (the password is already typed, so the wait for it is not counted).
        const auto ready = std::chrono::steady_clock::now();
        auto ms = [](auto d) {
            return fmt::format(
                "{:.1f}", std::chrono::duration_cast<std::chrono::microseconds>(d).count() / 1e3);
        };
        console_.Line("note: запуск " + ms(tick - begun) + " мс, первый такт " + ms(ready - tick) +
                      " мс");
        if (office_->CloseRequested()) {
            office_->Shutdown();
            return false;
        }
        // The later ticks of the main window timer, one a second from the first (a failed
        // fiscal link goes autonomous); a late tick is not made up for.
        windowTimer_ = std::thread([this, next = tick]() mutable {
            std::unique_lock lock(timerMutex_);
            for (;;) {
                next = std::max(next + std::chrono::seconds(1), std::chrono::steady_clock::now());
                if (timerStop_.wait_until(lock, next, [this] { return stop_; })) {
                    return;
                }
                office_->MainTimerTick();
            }
        });
        return true;
    }

    void StopWindowTimer() {
        {
            std::lock_guard lock(timerMutex_);
            stop_ = true;
        }
        timerStop_.notify_all();
        if (windowTimer_.joinable()) {
            windowTimer_.join();
        }
    }

    // Runs one command and prints its lines; true once the office has closed.
    bool Execute(const std::string& line) {
        return Execute(line, [this](const std::string& out) { console_.Line(out); });
    }
    bool Execute(const std::string& line, const std::function<void(const std::string&)>& reply) {
        for (const std::string& out : commands_->Execute(line)) {
            reply(out);
        }
        if (commands_->Quit()) {
            // The exit is confirmed and its work done: the office closes at once.
            if (service_ != nullptr) {
                service_->Stopping();
            }
            StopWindowTimer();
            office_->Shutdown();
            return true;
        }
        return false;
    }

    Office& office() { return *office_; }

    // A signal or the end of the input with an active booth: the office closes without
    // questions, keeps what its booths hold for the next start, and writes its files.
    void Terminate() {
        StopWindowTimer();
        office_->Terminate();
    }

  private:
    std::filesystem::path workdir_;
    Console& console_;
    ConsolePrompt prompt_;
    ConsoleStatus status_;
    ServiceNotifier* service_;
    ProgramServices programServices_;
    std::unique_ptr<OfficeProcess> process_;
    Office* office_ = nullptr;
    std::unique_ptr<HeadlessCommands> commands_;
    std::thread windowTimer_;
    std::mutex timerMutex_;
    std::condition_variable timerStop_;
    bool stop_ = false;
};

// Standard input's lines go on the command queue, answered on the console. With a control
// socket the end of stdin ends nothing (a service runs with stdin on /dev/null): the office
// then closes on a `quit`.
void ReadStandardInput(const std::shared_ptr<CommandQueue>& queue, Console& console,
                       bool endsInput) {
    // The thread shares the queue, since a blocked read of stdin cannot be interrupted and
    // may outlive the office; the replies it queues run on the office's thread only.
    std::thread([queue, &console, endsInput] {
        ReadDescriptorLines(
            STDIN_FILENO, ControlSocket::kMaxLine,
            [&](std::string line) {
                queue->Push(
                    {std::move(line), [&console](const std::string& out) { console.Line(out); }});
            },
            [&] {
                console.Line("error line longer than " + std::to_string(ControlSocket::kMaxLine));
            });
        if (endsInput) {
            queue->InputEnded();
        }
    }).detach();
}

int RunHeadless(const Options& options, Console& console) {
    console.Line(ProtocolLine());
    SingleInstance instance;
    switch (instance.ClaimFolder(options.workdir)) {
        case SingleInstance::Claim::kAlreadyRunning:
            console.Line("message: Error: программа уже работает в папке " + options.workdir);
            return 3;
        case SingleInstance::Claim::kFailed:
            console.Line("note: нет проверки повторного запуска: " + instance.Error());
            break;
        case SingleInstance::Claim::kClaimed:
            break;
    }
    // Under systemd (Type=notify) the service is ready once the office reaches "Норма", which
    // takes an operator's login: until then its status says so.
    ServiceNotifier service;
    service.Status("ожидает входа оператора: miradel-ctl login");
    auto shared = std::make_shared<CommandQueue>();
    CommandQueue& queue = *shared;
    // A signal ends the command's wait (a `wait`, the exit's wait for the register) at once,
    // and the office closes in order once the command is over.
    auto stop = std::make_shared<StopRequest>();
    SignalWatcher::OnSignal([shared, stop, &service](int) {
        stop->Request();
        service.Stopping();
        shared->Interrupt();
    });
    ControlSocket control(queue);
    if (!options.control.empty()) {
        if (const std::string error = control.Listen(options.control); !error.empty()) {
            console.Line("message: Error: " + error);
            return 1;
        }
        console.Line("control: listening on " + options.control);
    }
    ReadStandardInput(shared, console, options.control.empty());
    // The "Паспорт" dialog reads "login PASSWORD" lines; "quit" or the end of input cancels.
    QueuedLogin login(queue, [&console](const std::string& out) { console.Line(out); });
    OfficeRun run(
        options.workdir, options, console, [&login] { return login.Ask(); },
        [&login](const std::string& out) { login.Answer(out); }, *stop, &service);
    if (!run.Start()) {
        // A stop asked for while the login waited is an orderly end, not a failure.
        return queue.Interrupted() ? 0 : 1;
    }
    while (!login.InputEnded()) {
        std::optional<CommandLine> line = queue.Pop();
        if (!line && queue.Interrupted()) {
            console.Line("note: получен сигнал остановки, программа закрывается");
            run.Terminate();
            return 0;
        }
        if (!line) {
            break;
        }
        if (line->text.empty()) {
            continue;
        }
        if (instance.RaiseRequests() > 0) {
            console.Line("message: Miradel: попытка повторного запуска программы в этой папке");
        }
        if (run.Execute(line->text, line->reply)) {
            return 0;
        }
    }
    // The input has ended: close as the operator would; a refusal still ends the process,
    // and the booths come back from kabin.cfg at the next start.
    if (!run.Execute("quit", [&console](const std::string& out) { console.Line(out); })) {
        run.Terminate();
    }
    return 0;
}

std::vector<std::string> ReceiptLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    const auto bytes = ReadWholeFile(file);
    if (!bytes) {
        return lines;
    }
    const std::string text(bytes->begin(), bytes->end());
    const std::string end("\n\r\0", 3);
    std::size_t pos = 0;
    for (std::size_t at; (at = text.find(end, pos)) != std::string::npos; pos = at + 3) {
        lines.push_back(Cp1251ToUtf8(text.substr(pos, at - pos)));
    }
    return lines;
}

std::set<std::filesystem::path> SpoolFiles(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        files.insert(e.path());
    }
    return files;
}

// The demo's working folder and its booth controller: the simulator on a pseudo-terminal,
// with COM - АПП pointed at it in ports.cfg.
struct DemoController {
    std::filesystem::path workdir;
    // The folder's one-office claim, taken before any file is written: a second demo in a
    // folder where an office runs touches nothing.
    std::unique_ptr<SingleInstance> claim = std::make_unique<SingleInstance>();
    kabsim::PseudoTerminal pty;
    std::unique_ptr<LinuxSerialPort> master;
    // The LCD and DTMF line's far end, on a second pseudo-terminal.
    kabsim::PseudoTerminal lcdPty;
    std::unique_ptr<LinuxSerialPort> lcdMaster;
    RealScheduler scheduler;
    std::unique_ptr<kabsim::KabSim> controller;
    std::unique_ptr<lcdsim::LcdSim> terminals;

    ~DemoController() {
        if (controller) {
            // The simulators stop on their own thread: wait for that before the thread goes.
            auto stopped = std::make_shared<std::promise<void>>();
            auto done = stopped->get_future();
            scheduler.Post([this, stopped] {
                controller->Stop();
                if (terminals) {
                    terminals->Stop();
                }
                stopped->set_value();
            });
            done.wait_for(std::chrono::seconds(5));
        }
        scheduler.Stop();
    }

    // Empty on success, else the error.
    std::string Prepare(const Options& options, Console& console) {
        workdir =
            options.workdir.empty() ? DefaultDemoFolder() : std::filesystem::path(options.workdir);
        if (claim->ClaimFolder(workdir) == SingleInstance::Claim::kAlreadyRunning) {
            return "an office already runs in " + workdir.string();
        }
        if (auto error = PrepareDemoFolder(workdir, ProgramLayout().demo); !error.empty()) {
            return error;
        }
        // Panels 13 to 15 a remote line, a universal and a fax booth; 16 the dial-around line.
        if (auto error = PlaceEveryBoothKind(workdir, kDemoAroundPanel - 1); !error.empty()) {
            return error;
        }
        if (auto error = AddDemoDialAround(workdir); !error.empty()) {
            return error;
        }
        console.Line("demo: working folder " + workdir.string());
        if (!pty.Create()) {
            return pty.Error();
        }
        master = pty.TakeMasterPort();
        if (!master->Open(kabsim::kPtyMasterSettings)) {
            return master->LastError();
        }
        if (auto error = SwitchLcdLineOn(workdir); !error.empty()) {
            return error;
        }
        if (!lcdPty.Create()) {
            return lcdPty.Error();
        }
        lcdMaster = lcdPty.TakeMasterPort();
        if (!lcdMaster->Open(kabsim::kPtyMasterSettings)) {
            return lcdMaster->LastError();
        }
        controller = std::make_unique<kabsim::KabSim>(*master, scheduler);
        // The dial-around line's called parties: numbers ending in an odd digit answer.
        controller->SetCalledParties(kDemoAroundPanel, {[](const std::string& number) {
                                         return (number.back() - '0') % 2 == 1;
                                     }});
        controller->Start();
        // Nothing reads the records: the terminals print what they show as it changes.
        lcdsim::LcdSimOptions lcdOptions;
        lcdOptions.keepRecords = false;
        lcdOptions.silenceOnlyAfterDelimiter = true;
        terminals = std::make_unique<lcdsim::LcdSim>(scheduler, *lcdMaster, lcdOptions);
        terminals->SetListener({
            .screen = [&console](
                          int position,
                          const lcdsim::Screen& s) { console.Line(DescribeScreen(position, s)); },
            .lamp =
                [&console](int cell, bool on) {
                    console.Line("lamp " + std::to_string(cell) + (on ? " on" : " off"));
                },
            .violation = {},
        });
        scheduler.Post([this] { terminals->Start(); });
        scheduler.Start();
        const auto [comIndex, lcdIndex] = [&] {
            AppConfig config{AppConfigData::Defaults()};
            LoadAppConfig(workdir, config);
            return std::pair{int(config.Get(appcfg::kComPortApp)),
                             int(config.Get(appcfg::kComPortLcd))};
        }();
        if (auto error = PointPortAt(workdir, comIndex, pty.SlavePath()); !error.empty()) {
            return error;
        }
        if (auto error = PointPortAt(workdir, lcdIndex, lcdPty.SlavePath()); !error.empty()) {
            return error;
        }
        console.Line("demo: booth controller simulator on " + pty.SlavePath() + " (" +
                     ComPortName(comIndex) + " in ports.cfg)");
        console.Line("demo: booth terminals and lamps on " + lcdPty.SlavePath() + " (" +
                     ComPortName(lcdIndex) + " in ports.cfg)");
        return {};
    }
};

#ifdef MIRADEL_WITH_GUI
// How long a window manager takes to frame and place newly shown windows, at most as an
// operator would notice.
constexpr std::chrono::milliseconds kWindowManagerSettles{300};

// The demo office in its window, with the booth simulator window beside it.
int RunGuiDemo(const Options& options, int argc, char** argv) {
    Console console;
    DemoController demo;
    if (auto error = demo.Prepare(options, console); !error.empty()) {
        console.Line("error " + error);
        return 1;
    }
    kabsim::KabSimClients clients(*demo.controller, demo.scheduler);
    // The booths' keypads: digit packets from the terminal-line simulator, on its thread.
    struct Keypad final : kabsim::SimulatedKeypad {
        explicit Keypad(DemoController& d) : demo(d) {}
        void Press(int line, int code) override {
            demo.scheduler.Post([this, line, code] { demo.terminals->SendDigit(line, code); });
        }
        DemoController& demo;
    } keypad(demo);
    const std::array<uint8_t, kBoothCount> lampCells = [&] {
        AppConfig config{AppConfigData::Defaults()};
        LoadAppConfig(demo.workdir, config);
        return config.Get(appcfg::kLampMap);  // each booth's lamp cell
    }();
    demo.claim.reset();  // the window claims the folder again for itself
    GuiOptions gui{
        demo.workdir.string(), "", [&](QWidget* mainWindow) {
            auto read = [&demo](int line) {
                auto record = std::make_shared<std::promise<kabsim::LineRecord>>();
                auto future = record->get_future();
                demo.scheduler.Post(
                    [&demo, line, record] { record->set_value(demo.controller->Line(line)); });
                return future.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready
                           ? future.get()
                           : kabsim::LineRecord{};
            };
            // A window of its own, outside the office's windows: the office's dialogs are modal
            // to the main window only, so the clients can hang up while the operator has a
            // booth's dialog open. It goes with the main window and keeps no office open.
            auto readTerminal = [&demo, &lampCells](int line) {
                auto view = std::make_shared<std::promise<kabsim::TerminalView>>();
                auto future = view->get_future();
                demo.scheduler.Post([&demo, &lampCells, line, view] {
                    const lcdsim::Screen& screen = demo.terminals->TerminalAt(line).screen;
                    view->set_value(
                        {screen.line1, screen.line2, demo.terminals->Lamp(lampCells[line])});
                });
                return future.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready
                           ? future.get()
                           : kabsim::TerminalView{};
            };
            auto* simulator = new BoothSimulatorWindow(clients, read, &keypad, readTerminal);
            simulator->setAttribute(Qt::WA_QuitOnClose, false);
            QObject::connect(mainWindow, &QObject::destroyed, [simulator] { delete simulator; });
            simulator->PlaceBeside(*mainWindow);
            simulator->show();
            // Once more when the window manager has put both windows up: it places a window
            // by its own rule when it maps it, whatever the program asked before.
            QTimer::singleShot(kWindowManagerSettles, simulator,
                               [simulator, mainWindow] { simulator->PlaceBeside(*mainWindow); });
        }};
    return RunGui(gui, argc, argv);
}
#endif

// How long the demo waits for any one thing the office or the simulator must do: far more
// than it takes even on a loaded machine, so running into it means it did not happen.
constexpr auto kDemoStepBound = std::chrono::seconds(20);

// The terminals' unit is there about 15 s after the line opens.
constexpr auto kTerminalsReadyBound = std::chrono::seconds(60);

// Waits until `done` holds, looking again every few milliseconds; false after the bound.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds bound = kDemoStepBound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        SleepMs(5);
    }
    return true;
}

// The talk time a booth panel shows ("01 : 05", minutes and seconds) in seconds.
std::optional<int> TalkSeconds(const std::string& text) {
    int minutes = 0;
    int seconds = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d : %d%c", &minutes, &seconds, &end) != 2) {
        return std::nullopt;
    }
    return minutes * 60 + seconds;
}

// Asks the simulator on its scheduler's thread, where it lives; false when it does not answer.
bool AskSimulator(RealScheduler& scheduler, std::function<bool()> question) {
    auto answer = std::make_shared<std::promise<bool>>();
    auto future = answer->get_future();
    scheduler.Post([answer, question = std::move(question)] { answer->set_value(question()); });
    return future.wait_for(kDemoStepBound) == std::future_status::ready && future.get();
}

int RunDemo(const Options& options, Console& console) {
    DemoController demo;
    if (auto error = demo.Prepare(options, console); !error.empty()) {
        console.Line("error " + error);
        return 1;
    }
    const std::filesystem::path& workdir = demo.workdir;
    kabsim::KabSim& controller = *demo.controller;
    RealScheduler& simScheduler = demo.scheduler;

    const std::filesystem::path spool = workdir / "receipts";
    const auto before = SpoolFiles(spool);
    std::string failure;
    {
        bool asked = false;
        PasswordDialog passwords = [&]() -> std::optional<std::string> {
            if (asked) {
                return std::nullopt;
            }
            asked = true;
            console.Line("> login " + std::string(kServicePassword));
            return std::string(kServicePassword);
        };
        Options o = options;
        o.device.clear();
        const StopRequest noStop;  // the demo takes no stop signals
        OfficeRun run(
            workdir, o, console, passwords,
            [&console](const std::string& out) { console.Line(out); }, noStop);
        if (!run.Start()) {
            failure = "the office did not start";
        } else {
            auto command = [&](const std::string& line) {
                console.Line("> " + line);
                run.Execute(line);
            };
            auto client = [&](const std::string& what, std::function<void()> action) {
                console.Line("client: " + what);
                simScheduler.Post(std::move(action));
            };
            // Each step waits for what the next one needs; the first that does not come ends
            // the script.
            auto expect = [&](const std::string& what, const std::function<bool()>& done) {
                if (failure.empty() && !WaitUntil(done)) {
                    const BoothSnapshot now = run.office().Snapshot(0);
                    failure = what + " did not happen within " +
                              std::to_string(kDemoStepBound.count()) + " s (booth 1 in state " +
                              std::to_string(StateCode(now.state)) + ", digits \"" + now.digits +
                              "\")";
                }
                return failure.empty();
            };
            auto booth = [&run] { return run.office().Snapshot(0); };
            auto boothIn = [&booth](BoothState state) {
                return [&booth, state] { return booth().state == state; };
            };

            command("show state");
            // The terminals' unit takes its time after the line opens; its greeting on the
            // terminals says it is there, so what the booth shows follows the steps.
            console.Line("demo: waiting for the booth terminals' greeting");
            if (!WaitUntil(
                    [&] {
                        return AskSimulator(simScheduler, [&demo] {
                            return demo.terminals->TerminalAt(0).frames > 0;
                        });
                    },
                    kTerminalsReadyBound)) {
                failure = "the booth terminals' greeting did not come within " +
                          std::to_string(kTerminalsReadyBound.count()) + " s";
            }
            command("advance 1 10.00");
            // Switching the booth on, the office asks the line's state and connects it; a
            // handset lifted before the question would be taken for a second lift later.
            if (expect("the office connecting line 1", [&] {
                    return AskSimulator(simScheduler, [&controller] {
                        const std::vector<uint8_t>& states = controller.Line(0).switchStates;
                        return !states.empty() && states.back() == uint8_t(LineState::kConnected);
                    });
                })) {
                client("lifts the handset in booth 1", [&] { controller.Lift(0); });
            }
            if (expect("booth 1 taking the lifted handset", boothIn(BoothState::kHandsetUp))) {
                console.Line("client: dials 84951234567");
                const std::string number = "84951234567";
                for (std::size_t i = 0; i < number.size() && failure.empty(); ++i) {
                    const int digit = number[i] == '0' ? 10 : number[i] - '0';
                    simScheduler.Post([&controller, digit] { controller.Dial(0, digit); });
                    expect("booth 1 taking digit " + std::to_string(i + 1) + " of the number",
                           [&booth, i] { return booth().digits.size() == i + 1; });
                }
            }
            if (expect("booth 1 having the whole number", boothIn(BoothState::kNumberComplete))) {
                client("the called party answers", [&] { controller.Answer(0); });
            }
            // The client talks until the booth has metered the talk's seconds (its panel
            // shows the talk time), however long the office takes to count them.
            if (expect("the talk in booth 1", boothIn(BoothState::kTalk))) {
                console.Line("client: talks for " + std::to_string(options.talkSeconds) + " s");
            }
            if (expect("booth 1 metering " + std::to_string(options.talkSeconds) + " s of talk",
                       [&] {
                           const std::optional<int> metered =
                               TalkSeconds(run.office().ViewOf(0).moneyLabel.text);
                           return booth().state == BoothState::kTalk && metered &&
                                  *metered >= options.talkSeconds;
                       })) {
                client("hangs up", [&] { controller.HangUp(0); });
            }
            // The panel is redrawn on the booth's next second tick.
            if (expect("booth 1 billing the call and showing it", [&] {
                    const BoothSnapshot b = booth();
                    return b.state != BoothState::kTalk && b.calls == 1 &&
                           run.office().ViewOf(0).button.text == StateCaption(b.state);
                })) {
                command("show booths");
                command("settle 1 print");
                command("show kassa");
            }
            if (!failure.empty()) {
                console.Line("demo: " + failure);
            }
            console.Line("> quit");
            if (!run.Execute("quit")) {  // refused while a booth is busy: close anyway
                run.StopWindowTimer();
                run.office().Shutdown();
            } else if (failure.empty()) {
                // The exit sent what the terminals still had queued: the settled booth's lamp
                // goes off once the unit has the frame.
                const int cell = [&] {
                    AppConfig config{AppConfigData::Defaults()};
                    LoadAppConfig(workdir, config);
                    return int(config.Get(appcfg::kLampMap)[0]);
                }();
                if (!WaitUntil([&] {
                        return AskSimulator(simScheduler, [&demo, cell] {
                            return demo.terminals->Lamp(cell) == std::optional<bool>(false);
                        });
                    })) {
                    failure = "booth 1's lamp did not go off within " +
                              std::to_string(kDemoStepBound.count()) + " s of the exit";
                }
            }
            if (!failure.empty()) {
                console.Line("demo: " + failure);
            }
        }
    }
    for (const auto& file : SpoolFiles(spool)) {
        if (before.count(file) == 0) {
            console.Line("receipt " + file.filename().string() + ":");
            for (const std::string& line : ReceiptLines(file)) {
                console.Line("  | " + line);
            }
        }
    }
    console.Line(failure.empty() ? "demo: done" : "demo: failed: " + failure);
    return failure.empty() ? 0 : 1;
}

}  // namespace
}  // namespace miradel::office

int main(int argc, char** argv) {
    using namespace miradel::office;
    SignalWatcher::Start();
    const auto options = ParseOptions(argc, argv);
    if (options && options->version) {
        const miradel::InstallLayout& layout = miradel::ProgramLayout();
        std::cout << "miradel " << miradel::ProgramVersion() << "\n"
                  << "plug-ins: " << layout.plugins.string() << "\n"
                  << "help: " << layout.help.string() << "\n"
                  << "demo: " << layout.demo.string() << "\n"
                  << "working folder: " << miradel::DefaultOfficeFolder().string() << "\n";
        return 0;
    }
    if (!options) {
        bool modeGiven = false;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            modeGiven = modeGiven || arg == "--headless" || arg == "--demo" || arg == "--gui";
        }
#ifdef MIRADEL_WITH_GUI
        const bool noWindows = !DisplayAvailable();
#else
        const bool noWindows = true;
#endif
        if (!modeGiven && noWindows) {
            // The main window cannot open here: say so before the usage.
            std::cerr << "miradel: no display found (DISPLAY and WAYLAND_DISPLAY are not set)"
#ifndef MIRADEL_WITH_GUI
                         " or this build has no windows"
#endif
                         ".\nRun the office without windows with --headless, or the "
                         "demonstration office with --demo.\n\n";
        }
        std::cerr << kUsage;
        return 2;
    }
#ifdef MIRADEL_WITH_GUI
    if (options->gui) {
        return options->demo ? RunGuiDemo(*options, argc, argv)
                             : RunGui({options->workdir, options->device, {}}, argc, argv);
    }
#endif
    Console console;
    return options->demo ? RunDemo(*options, console) : RunHeadless(*options, console);
}
