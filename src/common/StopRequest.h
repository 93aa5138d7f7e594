#pragma once
// A request to stop, made once from any thread (the signal watcher) and seen by every wait
// that must not outlast it: the headless `wait`, the exit's waits for the fiscal register and
// the booths' terminals. A wait cut short by it returns at once.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace miradel {

class StopRequest {
  public:
    void Request() {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        changed_.notify_all();
    }
    bool Requested() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }
    // Waits up to `span` of the real clock; true when a stop was requested before or during it.
    bool WaitFor(std::chrono::milliseconds span) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, span, [this] { return requested_; });
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool requested_ = false;
};

}  // namespace miradel
