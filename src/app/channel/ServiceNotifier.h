#pragma once
// The headless office as a systemd service (Type=notify): it tells systemd through sd_notify
// (libsystemd) when it is ready, what state it is in and when it stops, and it feeds the
// service's watchdog from the engine thread, so that an engine that hangs stops the feeding
// and systemd restarts the office (the money journal keeps what a kill would). Outside
// systemd (no NOTIFY_SOCKET) every call does nothing.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "common/Scheduler.h"

namespace miradel {

class ServiceNotifier {
  public:
    // Reads NOTIFY_SOCKET and the watchdog's period (WATCHDOG_USEC, for this process only).
    ServiceNotifier();
    ~ServiceNotifier();
    ServiceNotifier(const ServiceNotifier&) = delete;
    ServiceNotifier& operator=(const ServiceNotifier&) = delete;

    bool UnderSystemd() const { return underSystemd_; }
    // The watchdog's period in milliseconds; 0 when systemd watches nothing.
    int64_t WatchdogMs() const { return watchdogMs_; }

    // A program state: STATUS=<text>; the first "Норма" also says READY=1.
    void ProgramState(std::string_view text);
    // STATUS=<text> alone (what the service waits for).
    void Status(std::string_view text);
    // STOPPING=1: the orderly exit has begun.
    void Stopping();

    // Sends WATCHDOG=1 from `engine`'s own thread every half period, for as long as that
    // thread runs its tasks. Stop before the scheduler goes.
    void FeedWatchdogFrom(Scheduler& engine);
    void StopWatchdog();

  private:
    void Send(const std::string& state);
    void FeedAndRearm();

    bool underSystemd_ = false;
    int64_t watchdogMs_ = 0;
    std::mutex mutex_;  // guards what follows; the feeding runs on the engine's thread
    bool ready_ = false;
    Scheduler* engine_ = nullptr;
    Scheduler::TaskId feed_ = 0;
};

}  // namespace miradel
