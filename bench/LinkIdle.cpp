// The controller link's own cost in real time, over a pseudo-terminal: the exchange engine on
// its engine thread against a minimal controller (another thread that acknowledges every
// frame and confirms nothing). Prints
//   - the engine thread's CPU while the link idles (keep-alives only), beside the CPU of a
//     bare loop that sleeps 1 ms at a time, measured the same way in the same run;
//   - the time from the controller's last byte of a message to the first byte of its
//     confirmation, over a number of messages (p50, p99, max).
//
//   build/bin/bench_link_idle [idle seconds] [messages]      (default 30 and 1000)

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "controller/ControllerExchange.h"
#include "controller/LinuxSerialPort.h"

using namespace miradel;
using Steady = std::chrono::steady_clock;

namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

class CountingBooths final : public BoothEventSink {
  public:
    void RaiseBoothEvent(int, BoothEvent, int32_t) override { ++events; }
    std::atomic<long> events{0};
};

// The controller's end: acknowledges the PC's frames, notes when confirmations come.
class MiniController {
  public:
    explicit MiniController(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    ~MiniController() {
        stop_ = true;
        thread_.join();
    }
    // Sends a message and returns the time its last byte was written.
    Steady::time_point Send(const std::vector<uint8_t>& bytes) {
        std::lock_guard lock(writeMutex_);
        [[maybe_unused]] ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        return Steady::now();
    }
    // Waits for the next confirmation; its arrival time, or nothing after a second.
    std::optional<Steady::time_point> NextConfirmation() {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, std::chrono::seconds(1),
                          [this] { return !confirmations_.empty(); })) {
            return std::nullopt;
        }
        const Steady::time_point at = confirmations_.front();
        confirmations_.erase(confirmations_.begin());
        return at;
    }
    long Frames() const { return frames_; }

  private:
    void Run() {
        std::vector<uint8_t> frame;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            uint8_t buffer[256];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            const Steady::time_point now = Steady::now();
            for (ssize_t i = 0; i < n; ++i) {
                const uint8_t byte = buffer[i];
                if (frame.empty() && byte != 0x7E) {
                    continue;
                }
                frame.push_back(byte);
                if (frame.size() >= 2 && frame.size() == static_cast<std::size_t>(frame[1]) + 2) {
                    ++frames_;
                    if (frame[2] == 0x14) {
                        std::lock_guard lock(mutex_);
                        confirmations_.push_back(now);
                        cv_.notify_all();
                    } else {
                        Send({0x7E, 0x02, 0x40, 0x42});
                    }
                    frame.clear();
                }
            }
        }
    }

    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<long> frames_{0};
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Steady::time_point> confirmations_;
    std::thread thread_;
};

double SleepLoopCpu(int seconds) {
    std::promise<double> result;
    std::thread([&] {
        const double cpu0 = ThreadCpuSeconds();
        const Steady::time_point end = Steady::now() + std::chrono::seconds(seconds);
        while (Steady::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        result.set_value(ThreadCpuSeconds() - cpu0);
    }).detach();
    return result.get_future().get();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t index =
        std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int messages = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("pseudo-terminal");
        return 1;
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);

    RealScheduler engine;
    engine.Start();
    std::unique_ptr<LinuxSerialPort> port = LinuxSerialPort::Adopt(master, "pty");
    CountingBooths booths;
    RecordingProgramStatus status;
    RecordingOperatorLog log;
    ScriptedPrompt prompt(PromptAnswer::Ok);
    ExchangeDebugView debug;
    std::unique_ptr<ControllerExchange> exchange;
    MiniController controller(slave);

    auto onEngine = [&engine](auto work) {
        std::promise<void> done;
        engine.Post([&] {
            work();
            done.set_value();
        });
        done.get_future().get();
    };
    onEngine([&] {
        exchange = std::make_unique<ControllerExchange>(ControllerExchange::Dependencies{
            engine, *port, booths, status, log, prompt, debug, nullptr, nullptr, nullptr});
        exchange->StartExchange();
    });
    exchange->RequestStart();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the start and its acknowledgement

    // Idle: the engine thread's CPU over the stretch, then the bare sleep loop's.
    double engineCpu0 = 0;
    onEngine([&] { engineCpu0 = ThreadCpuSeconds(); });
    const long frames0 = controller.Frames();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    double engineCpu = 0;
    onEngine([&] { engineCpu = ThreadCpuSeconds() - engineCpu0; });
    const long idleFrames = controller.Frames() - frames0;
    const double sleepCpu = SleepLoopCpu(idleSeconds);
    std::printf(
        "idle %d s: engine thread %.4f s CPU (%.4f %% of a core), %ld frames from the PC; "
        "1 ms sleep loop %.4f s CPU (%.4f %%); ratio %.4f\n",
        idleSeconds, engineCpu, 100 * engineCpu / idleSeconds, idleFrames, sleepCpu,
        100 * sleepCpu / idleSeconds, sleepCpu > 0 ? engineCpu / sleepCpu : 0.0);

    // Confirmation latency: handset up and down on line 3, one message at a time.
    std::vector<double> latencies;
    for (int i = 0; i < messages; ++i) {
        const std::vector<uint8_t> message =
            i % 2 == 0 ? std::vector<uint8_t>{0x7E, 0x03, 0x41, 0x03, 0x47}
                       : std::vector<uint8_t>{0x7E, 0x03, 0x42, 0x03, 0x48};
        const Steady::time_point sent = controller.Send(message);
        const std::optional<Steady::time_point> confirmed = controller.NextConfirmation();
        if (!confirmed) {
            std::printf("message %d was not confirmed\n", i);
            break;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(*confirmed - sent).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(7 + i % 11));
    }
    if (!latencies.empty()) {
        std::printf(
            "confirmation latency over %zu messages: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
            latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.99),
            *std::max_element(latencies.begin(), latencies.end()));
    }
    onEngine([&] {
        exchange->StopTimers();
        exchange.reset();
    });
    engine.Stop();
    ::close(slave);
    return 0;
}
