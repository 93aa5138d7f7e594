#pragma once
// The project's scheduler: one-shot tasks at absolute deadlines on a monotonic millisecond
// clock, run one at a time on one thread (the engine thread). Periodic work re-arms itself at
// its previous deadline plus its period, so it does not drift.
//
// Two kinds: RealScheduler runs its own thread on the PC's monotonic clock; VirtualScheduler
// runs only when a test advances it, on a VirtualClock, and gives exactly the same order of
// runs every time (deadline first, then the order in which tasks were scheduled).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/Clock.h"

namespace miradel {

class Scheduler {
  public:
    using TaskId = uint64_t;  // 0 is never a task
    using Work = std::function<void()>;

    virtual ~Scheduler() = default;

    virtual int64_t NowMs() const = 0;
    // Schedules work at an absolute deadline; returns 0 when the scheduler refuses (stopped).
    virtual TaskId ScheduleAt(int64_t dueMs, Work work) = 0;
    TaskId ScheduleAfter(int64_t delayMs, Work work) {
        return ScheduleAt(NowMs() + delayMs, std::move(work));
    }
    // True when the task was still waiting and will not run.
    virtual bool Cancel(TaskId id) = 0;
    // Runs work on the scheduler's thread as soon as possible; callable from any thread.
    void Post(Work work) { ScheduleAt(NowMs(), std::move(work)); }
    // True on the thread that runs the tasks.
    virtual bool OnSchedulerThread() const = 0;

    // Runs `ready` on the scheduler's thread whenever the descriptor can be read (or has
    // failed: then once, and the watch ends). Returns 0 when this scheduler cannot watch
    // descriptors. Unwatch before closing the descriptor.
    using WatchId = uint64_t;
    virtual WatchId WatchReadable(int fd, Work ready) {
        (void)fd;
        (void)ready;
        return 0;
    }
    virtual void Unwatch(WatchId id) { (void)id; }
};

// The waiting tasks, ordered by deadline and then by scheduling order. Not thread-safe.
// A binary heap over slots that are used again: adding, taking and cancelling allocate
// nothing once the agenda has grown to its working size (a cancelled task leaves a stale
// heap entry that is skipped when it comes up).
class TaskAgenda {
  public:
    Scheduler::TaskId Add(int64_t dueMs, Scheduler::Work work);
    bool Remove(Scheduler::TaskId id);
    bool Empty() const { return live_ == 0; }
    std::size_t Size() const { return live_; }
    int64_t NextDue();           // the agenda must not be empty
    Scheduler::Work TakeNext();  // the earliest task; the agenda must not be empty
    void Clear();

  private:
    struct Entry {
        int64_t dueMs;
        uint64_t sequence;
        Scheduler::TaskId id;
    };
    struct Slot {
        Scheduler::TaskId id = 0;  // 0 while free
        Scheduler::Work work;
    };
    static bool Later(const Entry& a, const Entry& b) {
        return a.dueMs != b.dueMs ? a.dueMs > b.dueMs : a.sequence > b.sequence;
    }
    bool Stale(const Entry& entry) const;
    void DropStaleTop();

    std::vector<Entry> heap_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::size_t live_ = 0;
    uint64_t sequence_ = 0;
    uint32_t generation_ = 0;  // makes every id unique
};

// Runs tasks only when told to, advancing a VirtualClock to each task's deadline.
class VirtualScheduler final : public Scheduler {
  public:
    explicit VirtualScheduler(VirtualClock& clock) : clock_(clock) {}

    int64_t NowMs() const override { return clock_.MonotonicMs(); }
    TaskId ScheduleAt(int64_t dueMs, Work work) override;
    bool Cancel(TaskId id) override;
    bool OnSchedulerThread() const override { return true; }

    // Runs every task due within the next `ms` milliseconds, then leaves the clock there.
    void RunFor(int64_t ms);
    // Runs the tasks due now, without moving the clock.
    void RunDue() { RunFor(0); }
    // The next `count` attempts to schedule are refused, to test re-arm failures.
    void RefuseNext(int count) { refusals_ = count; }
    std::size_t Waiting() const;

  private:
    VirtualClock& clock_;
    mutable std::mutex mutex_;  // tasks may be scheduled from other threads in tests
    TaskAgenda agenda_;
    int refusals_ = 0;
};

// Runs tasks on its own thread at their deadlines on the monotonic clock. The thread sleeps
// in ppoll() until the next deadline, a watched descriptor becoming readable or new work
// posted from another thread (an eventfd), so it wakes only when there is something to do.
class RealScheduler final : public Scheduler {
  public:
    RealScheduler();
    ~RealScheduler() override;  // stops and joins

    int64_t NowMs() const override;
    TaskId ScheduleAt(int64_t dueMs, Work work) override;
    bool Cancel(TaskId id) override;
    bool OnSchedulerThread() const override;
    WatchId WatchReadable(int fd, Work ready) override;
    void Unwatch(WatchId id) override;

    void Start();
    // Stops after the running task; waiting tasks are dropped and further scheduling refused.
    void Stop();

  private:
    struct Watch {
        WatchId id;
        int fd;
        std::shared_ptr<Work> ready;
    };
    void Loop();
    void Signal();  // wakes the thread from another thread

    mutable std::mutex mutex_;
    int eventFd_ = -1;
    TaskAgenda agenda_;
    std::vector<Watch> watches_;
    WatchId nextWatch_ = 1;
    bool stopping_ = false;
    bool started_ = false;
    std::thread thread_;
};

}  // namespace miradel
