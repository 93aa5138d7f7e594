#include "CrashSoak.h"

#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "Invariants.h"
#include "common/AtomicFile.h"

namespace miradel::sim {

namespace {

// Exit status of a run whose day ended with a violated invariant; it prints them first.
constexpr int kViolated = 1;
constexpr int kCannotRun = 2;
// Exit status of a run a SIGTERM closed in order before its day ended.
constexpr int kStopped = 3;
// A run stopped with SIGTERM has this long of wall time to close before it counts as hung.
constexpr int kStopBoundMs = 60'000;

// A run of the day in a child process: the office, the simulator and the clients die together
// when it is killed, as an office's PC would lose them.
pid_t StartRun(const DayOptions& day) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    // SIGTERM waits for the day to look at it between two of its actions.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    int status = 0;
    try {
        const DayReport report = RunOfficeDay(day);
        for (const std::string& v : report.violations) {
            std::printf("VIOLATION: %s\n", v.c_str());
        }
        status = !report.violations.empty() ? kViolated : report.stoppedBySignal ? kStopped : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "miradel-sim: %s\n", e.what());
        status = kCannotRun;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

// Waits up to ms (-1: for ever) for the run to end by itself; nothing if it still runs.
std::optional<int> WaitForRun(pid_t pid, int ms) {
    int status = 0;
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        while (poll(&p, 1, ms) < 0 && errno == EINTR) {
        }
        close(pidfd);
        return waitpid(pid, &status, WNOHANG) == pid ? std::optional<int>(status) : std::nullopt;
    }
    // A kernel without pidfd: look every few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (ms >= 0 && std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

void WriteRegisterControl(const DayOptions& day, const std::string& text) {
    (void)WriteFileAtomically(day.folder / crash::EmulatorFile(day.fiscalModel, ".ctl"),
                              std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

SoakReport RunCrashSoak(const SoakOptions& options) {
    SoakReport report;
    std::mt19937_64 random(options.day.seed);
    int day = 1;
    DayOptions run = options.day;
    run.resumable = true;
    run.stopOnSignal = true;
    const auto dayFolder = [&] { return options.day.folder / fmt::format("day-{}", day); };
    run.folder = dayFolder();
    while (true) {
        const bool lastKill = report.kills >= options.kills;
        run.seed = options.day.seed + 1000003ULL * static_cast<uint64_t>(report.runs + 1);
        if (options.killAfterPrint && !run.fiscalEmulator.empty() &&
            std::filesystem::exists(run.folder)) {
            // One run in three, the register kills the office right after a print, before the
            // office heard it printed.
            const int printed = std::uniform_int_distribution<int>(0, 8)(random);
            WriteRegisterControl(run, !lastKill && printed < 3
                                          ? fmt::format("kill-after-print {}\n", printed + 1)
                                          : std::string());
        }
        // One run in five, the database refuses for a while and the office kills itself when
        // it hands money.pending over (not with the register's kill after a print).
        run.handOverKill = DayOptions::HandOverKill::kNone;
        if (!lastKill && std::uniform_int_distribution<int>(0, 4)(random) == 0) {
            run.handOverKill = std::uniform_int_distribution<int>(0, 1)(random) == 0
                                   ? DayOptions::HandOverKill::kAfterCommit
                                   : DayOptions::HandOverKill::kAfterUnlink;
            if (options.killAfterPrint && !run.fiscalEmulator.empty()) {
                WriteRegisterControl(run, "");
            }
        }
        const bool bySignal = !lastKill && std::uniform_int_distribution<int>(0, 3)(random) == 0;
        const pid_t pid = StartRun(run);
        if (pid < 0) {
            report.violations.push_back("a run of the day cannot be started");
            return report;
        }
        ++report.runs;
        const int lifeMs = lastKill ? -1
                                    : std::uniform_int_distribution<int>(options.minKillMs,
                                                                         options.maxKillMs)(random);
        std::optional<int> status = WaitForRun(pid, lifeMs);
        bool killed = false;
        bool stopped = false;
        if (!status && bySignal) {
            kill(pid, SIGTERM);
            status = WaitForRun(pid, kStopBoundMs);
            stopped = true;
            if (!status) {
                report.violations.push_back(
                    fmt::format("day {}: run {} did not close within {} s of SIGTERM", day,
                                report.runs, kStopBoundMs / 1000));
            }
        }
        if (!status) {
            kill(pid, SIGKILL);
            int s = 0;
            waitpid(pid, &s, 0);
            status = s;
            killed = WIFSIGNALED(s);
        }
        if (!report.violations.empty()) {
            return report;
        }
        if (WIFEXITED(*status) && WEXITSTATUS(*status) == kStopped) {
            ++report.stops;
            for (const std::string& p : crash::CheckStateFilesAgainstJournal(run.folder)) {
                report.violations.push_back(
                    fmt::format("day {}, after the stop of run {}: {}", day, report.runs, p));
            }
            crash::MoneyFigures figures;
            for (const std::string& p : crash::CheckMoneyJournal(run.folder, figures)) {
                report.violations.push_back(
                    fmt::format("day {}, after the stop of run {}: {}", day, report.runs, p));
            }
            if (!report.violations.empty()) {
                return report;
            }
            continue;
        }
        (void)stopped;
        if (WIFSIGNALED(*status) && WTERMSIG(*status) != SIGKILL) {
            report.violations.push_back(fmt::format("day {}: run {} died of signal {}", day,
                                                    report.runs, WTERMSIG(*status)));
            return report;
        }
        if (WIFSIGNALED(*status)) {
            if (report.runs > 20 * (options.kills + 10)) {
                // Killed by the register run after run: the soak would never end.
                report.violations.push_back(
                    fmt::format("day {}: {} runs and still no end", day, report.runs));
                return report;
            }
            report.kills += killed ? 1 : 0;
            if (!killed) {
                // Killed by a fault it was given: the hand-over's, or the register's.
                (run.handOverKill != DayOptions::HandOverKill::kNone ? report.killedAtHandOver
                                                                     : report.killedAtPrint) += 1;
            }
            if (std::filesystem::exists(run.folder / "APPD.sqlite")) {
                crash::MoneyFigures figures;
                for (const std::string& p : crash::CheckMoneyJournal(run.folder, figures)) {
                    report.violations.push_back(
                        fmt::format("day {}, after run {}: {}", day, report.runs, p));
                }
            }
            if (!report.violations.empty()) {
                return report;
            }
            continue;
        }
        const int code = WIFEXITED(*status) ? WEXITSTATUS(*status) : kCannotRun;
        if (code != 0) {
            report.violations.push_back(
                fmt::format("day {}: run {} {}", day, report.runs,
                            code == kViolated ? "ended with violated invariants (printed above)"
                                              : "could not run the day"));
            return report;
        }
        ++report.daysCompleted;
        // A day whose checks all held is not kept: a day's folder is ten megabytes or so, and
        // the soak may run in a small /dev/shm.
        std::error_code ec;
        std::filesystem::remove_all(run.folder, ec);
        if (lastKill) {
            return report;
        }
        ++day;
        run.folder = dayFolder();
    }
}

}  // namespace miradel::sim
