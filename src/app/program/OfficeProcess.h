#pragma once
// The office as the program runs it on the PC, built in one place for the main window,
// headless mode and the demo: the engine's thread and the save timer's thread on the real
// clock, the booth controller's port from ports.cfg (or the device given), the process
// priority. The program brings the operator's side: questions, the state display, the login
// dialog, notes. Tests build the same Office on a virtual clock (tests/office/OfficeFixture).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/office/Office.h"
#include "common/Clock.h"
#include "common/Scheduler.h"

namespace miradel::office {

struct OperatorSide {
    OperatorPrompt& prompt;
    ProgramStatusSink& status;
    PasswordDialog passwords;
    std::function<void(const std::string&)> note;
    std::function<void(const LoginResult&)> onLoginAttempt{};
    AdvanceDialogLink* dialog = nullptr;
    std::function<void(const std::string& error)> printFailed{};
    std::function<void(std::function<void()>)> postToWindow{};
    // Runs the window's events while it waits for a printer (not for the engine).
    std::function<void()> whileWaiting{};
    // Requested when a stop signal comes: the office's exit waits end at once.
    const StopRequest* stop = nullptr;
    // What the program offers the modules beyond the office's own (see OfficeHost).
    const ServiceShelf* programServices = nullptr;
};

class OfficeProcess {
  public:
    // `device`: the controller's port path; empty: the COM port of app.cfg through ports.cfg.
    OfficeProcess(const std::filesystem::path& workdir, const std::string& device,
                  OperatorSide side);
    // The office goes first (its exit work runs on its threads), then the threads.
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts the threads and builds the office from its working folder.
    std::optional<LoadError> Start();

    Office& office() { return *office_; }
    Scheduler& Engine() { return engine_; }
    const Clock& clock() const { return clock_; }

  private:
    SystemClock clock_;
    RealScheduler engine_;
    RealScheduler saveTimer_;  // the save timer's own thread
    std::unique_ptr<Office> office_;
};

// Normal, high or "real time" as far as a nice value goes; a refusal is only a warning.
bool SetProcessPriority(int level);

}  // namespace miradel::office
