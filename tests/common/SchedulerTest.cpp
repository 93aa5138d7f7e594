/*
 * Tests the schedulers that run the engine's tasks. VirtualScheduler moves a VirtualClock only
 * when RunFor is called. RealScheduler runs timed tasks and poll-based descriptor watches on a
 * thread of its own. Results cross threads through promises with a five-second wait, so a hang
 * fails the test instead of stalling it. A death test checks that debug builds abort when
 * engine-only work runs off the engine thread.
 */
#include "common/EngineThread.h"
#include "common/Scheduler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>

namespace miradel {
namespace {

// Tasks due at the same time run in the order they were scheduled, b before c. A task posted from
// inside a task runs in the same RunFor without moving the clock.
TEST(VirtualScheduler, RunsByDeadlineThenBySchedulingOrderAndMovesTheClock) {
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    std::string order;
    scheduler.ScheduleAt(10, [&] { order += "b"; });
    scheduler.ScheduleAt(5, [&] { order += "a"; });
    scheduler.ScheduleAt(10, [&] {
        order += "c";
        EXPECT_EQ(scheduler.NowMs(), 10);
        scheduler.Post([&] { order += "d"; });  // runs at once, still at 10
    });
    const auto cancelled = scheduler.ScheduleAt(7, [&] { order += "x"; });
    EXPECT_TRUE(scheduler.Cancel(cancelled));
    // The second Cancel of the same id returns false because the task is already gone.
    EXPECT_FALSE(scheduler.Cancel(cancelled));
    // RunFor(9) reaches only the task due at 5, since the one at 7 was cancelled. The clock still
    // ends at 9 with nothing due then.
    scheduler.RunFor(9);
    EXPECT_EQ(order, "a");
    EXPECT_EQ(clock.MonotonicMs(), 9);
    scheduler.RunFor(100);
    EXPECT_EQ(order, "abcd");
    // 9 plus 100: RunFor moves the clock by the whole span, not just to the last deadline.
    EXPECT_EQ(clock.MonotonicMs(), 109);
    EXPECT_EQ(scheduler.Waiting(), 0u);
}

TEST(VirtualScheduler, RefusesOnRequest) {
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    // An id of 0 means refused. The next two calls are refused and the third goes through.
    scheduler.RefuseNext(2);
    EXPECT_EQ(scheduler.ScheduleAfter(1, [] {}), 0u);
    EXPECT_EQ(scheduler.ScheduleAfter(1, [] {}), 0u);
    EXPECT_NE(scheduler.ScheduleAfter(1, [] {}), 0u);
}

TEST(RealScheduler, RunsTasksInDeadlineOrderOnItsOwnThreadAndStopsCleanly) {
    RealScheduler scheduler;
    scheduler.Start();
    std::promise<std::string> done;
    // Each task keeps its own shared_ptr copy, so the string lives as long as either task does.
    auto order = std::make_shared<std::string>();
    const int64_t now = scheduler.NowMs();
    // Scheduled first but due later, so the result "ab" shows deadline order; this task sets the
    // promise.
    scheduler.ScheduleAt(now + 30, [&, order] {
        *order += "b";
        done.set_value(*order);
    });
    scheduler.ScheduleAt(now + 10, [&, order] {
        EXPECT_TRUE(scheduler.OnSchedulerThread());
        *order += "a";
    });
    auto result = done.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), "ab");
    // The test's own thread is not the scheduler's.
    EXPECT_FALSE(scheduler.OnSchedulerThread());
    scheduler.Stop();
    // Once stopped, scheduling is refused with id 0.
    EXPECT_EQ(scheduler.ScheduleAfter(1, [] {}), 0u);  // refused once stopped
}

// The engine thread sleeps in poll on the descriptors it watches: what comes in on one is
// handled on that thread, between the tasks, and an unwatched descriptor is left alone.
TEST(RealScheduler, RunsTheWatchOfAReadableDescriptorOnItsThread) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    RealScheduler scheduler;
    scheduler.Start();
    std::promise<std::string> got;
    std::atomic<int> calls{0};
    const Scheduler::WatchId id = scheduler.WatchReadable(fds[0], [&] {
        EXPECT_TRUE(scheduler.OnSchedulerThread());
        char buffer[8];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // Only the first call sets the promise, because setting it twice throws; calls counts any
        // later wakeups.
        if (calls++ == 0) {
            got.set_value(std::string(buffer, n > 0 ? n : 0));
        }
    });
    ASSERT_NE(id, 0u);
    ASSERT_EQ(::write(fds[1], "ab", 2), 2);
    auto result = got.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), "ab");

    // Unwatched: a byte written now stays in the pipe.
    std::promise<void> unwatched;
    // Unwatch runs on the scheduler thread and the test waits for it, so the byte written next
    // cannot reach the old watch.
    scheduler.Post([&] {
        scheduler.Unwatch(id);
        unwatched.set_value();
    });
    unwatched.get_future().wait();
    ASSERT_EQ(::write(fds[1], "c", 1), 1);
    std::promise<std::string> again;
    const Scheduler::WatchId second = scheduler.WatchReadable(fds[0], [&] {
        char buffer[8];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        again.set_value(std::string(buffer, n > 0 ? n : 0));
    });
    auto next = again.get_future();
    ASSERT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(next.get(), "c");  // it waited for the new watch
    // The first watch ran just once, so "c" was left for the second watch.
    EXPECT_EQ(calls.load(), 1);
    scheduler.Unwatch(second);
    scheduler.Stop();
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(VirtualScheduler, WatchesNoDescriptors) {
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    // The zero id shows the watch was refused.
    EXPECT_EQ(scheduler.WatchReadable(0, [] {}), 0u);
}

// The booths and the controller exchange hold no locks: a debug build stops when they are
// worked from a thread other than the engine's, instead of racing with the second tick.
TEST(EngineThreadDeathTest, DebugBuildsStopWorkFromAnotherThread) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check the thread";
#else
    // The threadsafe style runs the death statement in a freshly started process, which matters
    // because the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Calling the check from the test thread must abort, with the given name in the message.
    EXPECT_DEATH(
        {
            RealScheduler engine;
            engine.Start();
            AssertEngineThread(&engine, "Kabina::WriteSlot");
        },
        "Kabina::WriteSlot called outside the engine thread");
    // The same check passes when made on the engine thread itself.
    RealScheduler engine;
    engine.Start();
    std::promise<void> checked;
    engine.Post([&] {
        AssertEngineThread(&engine, "on the engine");
        checked.set_value();
    });
    ASSERT_EQ(checked.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    engine.Stop();
#endif
}

}  // namespace
}  // namespace miradel
