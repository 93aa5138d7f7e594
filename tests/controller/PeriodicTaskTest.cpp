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

}  // namespace
}  // namespace miradel
