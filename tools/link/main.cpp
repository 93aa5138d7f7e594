// miradel-link: runs the booth controller link on a real serial line and prints what arrives,
// without the rest of the office. An engineer uses it to see whether the controller answers;
// the tests use it against the booth controller simulator on a pseudo-terminal.
//
//   miradel-link (--device PATH | --com N [--workdir DIR]) [--seconds S]
//                [--cancel-on-stop]
//
// Prints one line per booth event ("booth 3: event 2"), every program state, operator log
// event and question, and at the end the CPU used and the confirmation delays.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "controller/ControllerExchange.h"
#include "controller/LinuxSerialPort.h"
#include "controller/PortMap.h"
#include "link/TimedPort.h"

using namespace miradel;

namespace {

// Set by the SIGINT and SIGTERM handlers; the main loop checks it every 50 ms.
std::atomic<bool> interrupted{false};
std::mutex outputMutex;

// Prints whole lines under outputMutex and flushes each, so lines from the scheduler thread and
// main do not interleave.
void Say(const std::string& line) {
    std::lock_guard lock(outputMutex);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class PrintingBooths final : public BoothEventSink {
  public:
    // The argument is added only when non-zero. Panel 3, event code 2, argument 0 prints "booth 3:
    // event 2"; argument 5 prints "booth 3: event 2 5".
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) override {
        Say("booth " + std::to_string(panel) + ": event " + std::to_string(EventCode(event)) +
            (argument != 0 ? " " + std::to_string(argument) : ""));
    }
};

class PrintingStatus final : public ProgramStatusSink {
  public:
    // Colour and the flag are ignored; only the text is printed.
    void ShowProgramState(std::string_view text, StateColour, bool) override {
        Say("state: " + std::string(text));
    }
    void RaiseError(std::string_view text) override { Say("error: " + std::string(text)); }
    void DisableWindowTimer() override {}
};

class PrintingLog final : public OperatorLogSink {
  public:
    void LogEvent(OperatorLogEvent event, std::vector<std::string> values) override {
        std::string line = "operator log: event " + std::to_string(OperatorLogEventNumber(event));
        for (const auto& v : values)
            line += " | " + v;
        Say(line);
    }
};

class AnsweringPrompt final : public OperatorPrompt {
  public:
    explicit AnsweringPrompt(bool cancel) : cancel_(cancel) {}
    // Answers at once. An OK/Cancel question gets Cancel only under --cancel-on-stop, and every
    // other question gets OK.
    PromptAnswer Ask(const PromptRequest& r) override {
        Say("question: " + r.text);
        if (r.buttons == PromptButtons::OkCancel) {
            return cancel_ ? PromptAnswer::Cancel : PromptAnswer::Ok;
        }
        return PromptAnswer::Ok;
    }

  private:
    bool cancel_;
};

// User plus system CPU time of the whole process, in seconds.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: miradel-link (--device PATH | --com N [--workdir DIR]) [--seconds S] "
                 "[--cancel-on-stop]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string device;
    std::string workdir = ".";
    int com = 0;
    double seconds = 10;
    bool cancelOnStop = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // A value flag given last falls through to Usage, and a repeated flag keeps its last
        // value.
        if (a == "--device" && i + 1 < argc) {
            device = next();
        } else if (a == "--com" && i + 1 < argc) {
            // atoi and atof give 0 for text that is not a number, which the checks below reject.
            com = std::atoi(next());
        } else if (a == "--workdir" && i + 1 < argc) {
            workdir = next();
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(next());
        } else if (a == "--cancel-on-stop") {
            cancelOnStop = true;
        } else {
            return Usage();
        }
    }
    // --device wins; only without it are --com (1..8) and --workdir used. The port map gives the
    // path for index com - 1, or the default for that index.
    if (device.empty()) {
        if (com < 1 || com > 8) {
            return Usage();
        }
        const PortMapLoad map = LoadPortMap(workdir);
        // Port-map issues are printed but do not stop the run.
        for (const auto& issue : map.issues)
            std::fprintf(stderr, "%s\n", issue.Text().c_str());
        device = map.map.DevicePath(com - 1).value_or(DefaultDevicePath(com - 1));
    }
    if (seconds <= 0) {
        return Usage();
    }
    // Capture-less lambdas convert to plain handler functions, and they only set the atomic flag.
    std::signal(SIGINT, [](int) { interrupted = true; });
    std::signal(SIGTERM, [](int) { interrupted = true; });

    LinuxSerialPort serial(device);
    // The exchange talks to the wrapper, so every message read and every confirmation written is
    // timed.
    TimedPort port(serial);
    RealScheduler scheduler;
    PrintingBooths booths;
    PrintingStatus status;
    PrintingLog log;
    AnsweringPrompt prompt(cancelOnStop);
    ExchangeDebugView debug;
    ControllerExchange exchange(
        {scheduler, port, booths, status, log, prompt, debug, nullptr, nullptr, nullptr});

    const double cpuBefore = CpuSeconds();
    scheduler.Start();
    std::atomic<bool> started{false};
    // Runs on the scheduler thread. A failure to open is printed, and the run still waits out its
    // time.
    scheduler.Post([&] {
        if (exchange.StartExchange()) {
            exchange.RequestStart();
            Say("link: " + device);
        } else {
            Say("cannot open " + device + ": " + serial.LastError());
        }
        started = true;
    });

    const auto begun = std::chrono::steady_clock::now();
    const auto until = begun + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    while (!interrupted && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::atomic<bool> stopped{false};
    // Timers are stopped on the scheduler thread, and main waits for that task before measuring.
    scheduler.Post([&] {
        exchange.StopTimers();
        stopped = true;
    });
    while (!stopped)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the tasks run down
    const double cpu = CpuSeconds() - cpuBefore;
    // A signal may have ended the run before --seconds.
    const double ran =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    scheduler.Stop();

    std::vector<double> latencies = port.LatenciesMs();
    std::sort(latencies.begin(), latencies.end());
    // For example, 0.2 s of CPU over a 10 s run prints 2.00 %.
    std::printf("cpu: %.2f %% of one core over %.1f s\n", 100.0 * cpu / ran, ran);
    if (!latencies.empty()) {
        // Uses index floor(q * size), capped at the last. With 10 delays, p50 is the sixth
        // smallest and p99 the largest; with one delay all three print it.
        const auto at = [&](double q) {
            return latencies[std::min(latencies.size() - 1,
                                      static_cast<std::size_t>(q * latencies.size()))];
        };
        std::printf("confirmations: %zu, delay ms p50 %.1f p99 %.1f max %.1f\n", latencies.size(),
                    at(0.5), at(0.99), latencies.back());
    } else {
        std::printf("confirmations: 0\n");
    }
    // The exit status is 0 even when the line could not be opened.
    return 0;
}
