#include "controller/PeriodicTask.h"

namespace miradel {

PeriodicTask::PeriodicTask(Scheduler& scheduler, int64_t periodMs, std::string rearmErrorText,
                           std::function<void()> work, std::function<bool()> mayRearm,
                           ProgramStatusSink& errors)
    : scheduler_(scheduler),
      periodMs_(periodMs),
      rearmErrorText_(std::move(rearmErrorText)),
      work_(std::move(work)),
      mayRearm_(std::move(mayRearm)),
      errors_(errors) {}

PeriodicTask::~PeriodicTask() {
    Kill();
}

bool PeriodicTask::Start() {
    if (resting_ && !RestLasts()) {
        resting_ = false;  // the rest ended: a new grid from now
    }
    restEndsMs_ = -1;
    if (Active()) {
        return true;
    }
    killed_ = false;
    return Arm(scheduler_.NowMs() + periodMs_);
}

void PeriodicTask::Kill() {
    if (waiting_ != 0) {
        scheduler_.Cancel(waiting_);
        waiting_ = 0;
    }
    resting_ = false;
    restEndsMs_ = -1;
    killed_ = true;
}

bool PeriodicTask::Arm(int64_t dueMs) {
    const Scheduler::TaskId id = scheduler_.ScheduleAt(dueMs, [this] { Run(); });
    if (id == 0) {
        return false;
    }
    waiting_ = id;
    dueMs_ = dueMs;
    return true;
}

void PeriodicTask::Run() {
    waiting_ = 0;
    running_ = true;
    killed_ = false;
    work_();
    running_ = false;
    if (killed_ || !mayRearm_()) {
        return;
    }
    if (idle_ && idle_()) {
        resting_ = true;  // dueMs_ keeps the grid
        return;
    }
    // Keep to the absolute grid; after a long stall (a modal question, a suspended PC) take
    // the next slot from now instead of running every missed period in a burst, unless the
    // missed periods must be caught up.
    constexpr int64_t kLongestCatchUpMs = 24 * 3600 * 1000;
    int64_t next = dueMs_ + periodMs_;
    const int64_t now = scheduler_.NowMs();
    if (next + periodMs_ <= now && !(catchUp_ && now - next <= kLongestCatchUpMs)) {
        next = now + periodMs_;
    }
    ArmOrFail(next);
}

void PeriodicTask::ArmOrFail(int64_t dueMs) {
    for (int attempt = 0; attempt <= 10; ++attempt) {
        if (Arm(dueMs)) {
            return;
        }
    }
    errors_.RaiseError(rearmErrorText_);
}

int64_t PeriodicTask::NextDeadlineAfter(int64_t ms) const {
    int64_t next = dueMs_ + periodMs_;
    if (next <= ms) {
        next += ((ms - next) / periodMs_ + 1) * periodMs_;
    }
    return next;
}

bool PeriodicTask::RestLasts() const {
    return resting_ && (restEndsMs_ < 0 || scheduler_.NowMs() < restEndsMs_);
}

void PeriodicTask::EndRestAtNextDeadline() {
    if (resting_ && restEndsMs_ < 0) {
        restEndsMs_ = NextDeadlineAfter(scheduler_.NowMs());
    }
}

void PeriodicTask::Resume() {
    if (!resting_) {
        return;
    }
    const int64_t next = NextDeadlineAfter(scheduler_.NowMs());
    const bool ended = restEndsMs_ >= 0 && next > restEndsMs_;
    resting_ = false;
    restEndsMs_ = -1;
    if (!ended) {
        ArmOrFail(next);  // a run with re-arming no longer allowed does its work and stops
    }
}

}  // namespace miradel
