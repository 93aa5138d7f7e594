#pragma once
// A periodic task of the timer context: a one-shot run on the scheduler that does its work and
// then re-arms itself at its previous deadline plus its period, but only while the owner
// allows it (application running and timers enabled). A re-arm the scheduler refuses is tried
// again at once up to ten more times; then the task's error text is raised and it stops.
//
// A task may rest while it has nothing to do: after a run that leaves it idle it arms nothing
// (no wake-up) until Resume, which arms the next deadline on its old grid. So the turn comes at
// the same moment as if it had run idle all along.

#include <cstdint>
#include <functional>
#include <string>

#include "common/ProgramStatus.h"
#include "common/Scheduler.h"

namespace miradel {

class PeriodicTask {
  public:
    PeriodicTask(Scheduler& scheduler, int64_t periodMs, std::string rearmErrorText,
                 std::function<void()> work, std::function<bool()> mayRearm,
                 ProgramStatusSink& errors);
    ~PeriodicTask();
    PeriodicTask(const PeriodicTask&) = delete;
    PeriodicTask& operator=(const PeriodicTask&) = delete;

    // Arms the first run one period from now unless an instance is already waiting or
    // running; false when the scheduler refuses.
    bool Start();
    // Cancels the waiting run; a running one finishes but does not re-arm.
    void Kill();
    // True while a run is waiting or in progress, or the task rests.
    bool Active() const { return waiting_ != 0 || running_ || RestLasts(); }
    // After each run, `idle` tells whether the task may rest instead of re-arming.
    void SetIdleWhen(std::function<bool()> idle) { idle_ = std::move(idle); }
    // Ends a rest: the next run at the first deadline on the grid after now (the turn of this
    // millisecond counts as passed). Engine thread only; nothing when the task does not rest.
    void Resume();
    bool Resting() const { return RestLasts(); }
    // The owner no longer allows re-arming: a resting task ends where its next run would have
    // been (that run, had it come, would not have re-armed). Start before then keeps it.
    void EndRestAtNextDeadline();
    // After a stall, run every missed period (back to back) instead of skipping them: the
    // booths' second tick meters talk, and no second of it may go unbilled. At most a day is
    // caught up.
    void SetCatchUp(bool on) { catchUp_ = on; }

  private:
    void Run();
    bool Arm(int64_t dueMs);
    void ArmOrFail(int64_t dueMs);
    int64_t NextDeadlineAfter(int64_t ms) const;  // on the grid of dueMs_
    bool RestLasts() const;

    Scheduler& scheduler_;
    int64_t periodMs_;
    std::string rearmErrorText_;
    std::function<void()> work_;
    std::function<bool()> mayRearm_;
    std::function<bool()> idle_;
    ProgramStatusSink& errors_;
    Scheduler::TaskId waiting_ = 0;
    int64_t dueMs_ = 0;
    bool running_ = false;
    bool killed_ = false;
    bool catchUp_ = false;
    bool resting_ = false;
    int64_t restEndsMs_ = -1;  // -1: the rest lasts until Resume
};

}  // namespace miradel
