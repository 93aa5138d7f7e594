#pragma once
// An office in a temporary working folder, in virtual time: the booth controller simulator on
// an in-memory cable, the terminal-line simulator on a second one, prompts answered from a
// script, passwords typed from a list.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KabSim.h"
#include "LcdSim.h"
#include "app/office/Office.h"
#include "common/Clock.h"
#include "common/ControllerCodes.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "controller/MemoryLink.h"
#include "controller/PortStandIns.h"
#include "state/KabinCfg.h"
#include "support/TempDir.h"

namespace miradel::testing {

// Writes the start-up files: tariffs, ticket.cfg, avans.cfg, printer.cfg and kassa.dat.
void WriteOfficeFiles(const std::filesystem::path& dir);
// Writes kabin.cfg from the records given per panel.
void WriteKabin(const std::filesystem::path& dir, const KabinData& data);
// What a SIGKILL leaves: the database files, the state files and money.pending as they are
// this instant, copied into another office's folder.
void CopyAsKilled(const std::filesystem::path& from, const std::filesystem::path& to);

// The states the fiscal register's worker records for each document, and a bounded wait for
// them (the worker runs on a thread of its own in real time).
class PrintJobWatch {
  public:
    void Changed(int64_t job, int state) {
        std::lock_guard lock(mutex_);
        states_[job] = state;
        changed_.notify_all();
    }
    bool WaitFor(const std::function<bool(const std::map<int64_t, int>&)>& done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return done(states_); });
    }
    std::map<int64_t, int> States() const {
        std::lock_guard lock(mutex_);
        return states_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int64_t, int> states_;
};

class OfficeRig {
  public:
    OfficeRig();
    ~OfficeRig();

    std::optional<LoadError> Start();
    // Start, then ticks of the main timer until the first one has run.
    void StartAndRun();
    void Run(int64_t ms) { scheduler.RunFor(ms); }
    // The client on `line` lifts the handset and dials `number` by pulses; the party answers.
    void DialAndAnswer(int line, const std::string& number);
    // The commands the controller received, without the start, keep-alives and confirmations.
    std::vector<ControllerCommand> LineCommands() const;
    std::string LogText() const;  // hdop.log

    TempDir dir;
    VirtualClock clock{{2009, 3, 5, 10, 0, 0}};
    VirtualScheduler scheduler{clock};
    ScriptedPrompt prompt{PromptAnswer::Ok};
    RecordingProgramStatus status;
    MemoryLink link{clock};
    kabsim::KabSim controller{link.DeviceEnd(), scheduler};
    // The LCD and DTMF line (2400 baud: about 4 ms a byte) and its terminals.
    MemoryLink lcdLink{clock, 4};
    lcdsim::LcdSim terminals{scheduler, lcdLink.DeviceEnd()};
    std::deque<std::optional<std::string>> passwords{std::string("qzr40316258")};
    std::mutex notesMutex;
    std::vector<std::string> notes;
    PrintJobWatch printJobs;
    std::vector<LoginResult> attempts;
    std::vector<int> priorities;  // the levels asked for
    bool portMissing = false;
    bool lcdPortMissing = false;
    AdvanceDialogLink* dialog = nullptr;      // the window's relay, when a test has one
    OperatorPrompt* promptInstead = nullptr;  // a test's own prompt instead of the script
    // The plain printer's failures, as the headless console hears of them (printing thread).
    std::function<void(const std::string& error)> onPrintFailure;
    // Each step of making money durable (may throw StoreError: the database refuses).
    std::function<void(JournalStep)> journalStep;
    // What the office runs while the window thread waits (the exit's waits); set before Start.
    std::function<void()> whileWaiting;
    // The program's stop signal.
    StopRequest stop;
    // What the program offers the modules (a test's stand-ins); set before Start.
    ServiceShelf programServices;
    std::unique_ptr<Office> office;
};

}  // namespace miradel::testing
