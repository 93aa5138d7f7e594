#include "app/channel/ServiceNotifier.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cstdlib>

namespace miradel {

namespace {

// The office's own state text for a running office (kStateNormalText of StateIndicator.h; this
// layer sits below the office, so it keeps its own copy).
constexpr std::string_view kNormal = "Состояние программы - Норма";

// A STATUS= value is one line.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line;
}

}  // namespace

ServiceNotifier::ServiceNotifier() {
    const char* socket = std::getenv("NOTIFY_SOCKET");
    underSystemd_ = socket != nullptr && *socket != '\0';
    uint64_t usec = 0;
    // Positive only when the watchdog is meant for this process (WATCHDOG_PID, when set).
    if (underSystemd_ && sd_watchdog_enabled(0, &usec) > 0) {
        watchdogMs_ = static_cast<int64_t>(usec / 1000);
    }
}

ServiceNotifier::~ServiceNotifier() {
    StopWatchdog();
}

void ServiceNotifier::Send(const std::string& state) {
    if (underSystemd_) {
        sd_notify(0, state.c_str());
    }
}

void ServiceNotifier::ProgramState(std::string_view text) {
    bool becomesReady = false;
    {
        std::lock_guard lock(mutex_);
        if (!ready_ && text == kNormal) {
            ready_ = becomesReady = true;
        }
    }
    Send((becomesReady ? "READY=1\nSTATUS=" : "STATUS=") + OneLine(text));
}

void ServiceNotifier::Status(std::string_view text) {
    Send("STATUS=" + OneLine(text));
}

void ServiceNotifier::Stopping() {
    Send("STOPPING=1");
}

void ServiceNotifier::FeedWatchdogFrom(Scheduler& engine) {
    if (watchdogMs_ <= 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (engine_ != nullptr) {
        return;
    }
    engine_ = &engine;
    feed_ = engine.ScheduleAt(engine.NowMs(), [this] { FeedAndRearm(); });
}

void ServiceNotifier::FeedAndRearm() {
    // On the engine's thread: a ping here means the engine is taking its tasks.
    Send("WATCHDOG=1");
    std::lock_guard lock(mutex_);
    if (engine_ != nullptr) {
        // Half a period, as systemd asks, counted from this run: a late one gives no burst.
        feed_ = engine_->ScheduleAfter(std::max<int64_t>(watchdogMs_ / 2, 1),
                                       [this] { FeedAndRearm(); });
    }
}

void ServiceNotifier::StopWatchdog() {
    std::lock_guard lock(mutex_);
    if (engine_ != nullptr && feed_ != 0) {
        engine_->Cancel(feed_);
    }
    engine_ = nullptr;
    feed_ = 0;
}

}  // namespace miradel
