// A periodic task after a stall of its thread: it skips the missed periods, or, when it meters
// money, runs every one of them.

#include "controller/PeriodicTask.h"

#include <gtest/gtest.h>

#include "common/ProgramStatus.h"

namespace miradel {
namespace {

int RunsOverTenSecondsWithAFiveSecondStall(bool catchUp) {
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    RecordingProgramStatus status;
    int runs = 0;
    PeriodicTask task(
        scheduler, 1000, "error",
        [&] {
            if (++runs == 3) {
                clock.AdvanceMs(5000);  // the thread was held: a question, a slow disk
            }
        },
        [] { return true; }, status);
    task.SetCatchUp(catchUp);
    EXPECT_TRUE(task.Start());
    scheduler.RunFor(10'000);  // ten seconds of the clock, five of them inside the stall
    return runs;
}

TEST(PeriodicTask, AfterAStallMissedPeriodsAreSkippedOrCaughtUp) {
    EXPECT_LT(RunsOverTenSecondsWithAFiveSecondStall(false), 10);
    EXPECT_EQ(RunsOverTenSecondsWithAFiveSecondStall(true), 10);
}

// A task with nothing to do rests (arms nothing) and, woken, runs at the next deadline of its
// old grid; the deadline of the waking millisecond counts as passed.
TEST(PeriodicTask, ARestingTaskWakesOnItsGrid) {
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    RecordingProgramStatus status;
    int pending = 0;
    std::vector<int64_t> runs;
    PeriodicTask task(
        scheduler, 32, "error",
        [&] {
            runs.push_back(scheduler.NowMs());
            pending = 0;
        },
        [] { return true; }, status);
    task.SetIdleWhen([&] { return pending == 0; });
    ASSERT_TRUE(task.Start());
    scheduler.RunFor(100);
    EXPECT_TRUE(task.Resting());
    EXPECT_TRUE(task.Active());
    EXPECT_EQ(scheduler.Waiting(), 0u);

    pending = 1;
    task.Resume();
    task.Resume();         // a second wake-up arms nothing more
    scheduler.RunFor(60);  // 160, itself a deadline of the grid
    pending = 1;
    task.Resume();
    scheduler.RunFor(100);
    EXPECT_EQ(runs, (std::vector<int64_t>{32, 128, 192}));

    task.Kill();
    EXPECT_FALSE(task.Active());
}

}  // namespace
}  // namespace miradel
