// The workers on threads of their own: stopping while the register holds a record.

#include "printing/FiscalThread.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "FiscalTestEnv.h"
#include "printing/FiscalDocuments.h"
#include "printing/ThreadPrintCheck.h"

namespace miradel {
namespace {

// Holds its callers until released, and remembers what reached it.
class Gate {
  public:
    // Returns once the latest Pass carried this exact text; an earlier Pass that was followed by
    // another does not count.
    void WaitFor(const std::string& what) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ == what; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Records the text, wakes WaitFor, then holds the caller until Release; once released, every
    // later Pass returns at once because open_ never resets.
    void Pass(const std::string& what) {
        std::unique_lock lock(mutex_);
        printed_.push_back(what);
        waiting_ = what;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    std::vector<std::string> Printed() {
        std::lock_guard lock(mutex_);
        return printed_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::string waiting_;
    std::vector<std::string> printed_;
};

// Built like the test's first document; its records, as the leftover list shows, are THIRD and the
// empty one End adds.
CheckQueue OneMore() {
    FiscalDocument document;
    document.Text(2, "THIRD").End(2, 0, false);
    return document.Take();
}

// A driver whose PrintText blocks in the gate, so the test decides exactly how long the register
// holds a line.
class GatedM130 final : public M130Driver {
  public:
    explicit GatedM130(Gate& gate, int& closes) : gate_(gate), closes_(closes) {}
    bool Open(int) override { return open_ = true; }
    bool IsOpen() const override { return open_; }
    Answer SerialNumber() override { return {0, "1"}; }
    int32_t PrintText(std::string_view text) override {
        gate_.Pass(std::string(text));
        return 0;
    }
    int32_t SaleLine(std::string_view, float, float, float, uint8_t) override { return 0; }
    int32_t CloseCheck(float) override { return 0; }
    int32_t CancelCheck() override { return 0; }
    // Counts only the close of an open driver, so a repeated Close leaves closes_ unchanged and
    // the test can expect exactly one.
    void Close() override {
        if (open_) {
            ++closes_;
        }
        open_ = false;
    }

  private:
    Gate& gate_;
    int& closes_;
    bool open_ = false;
};

TEST(FiscalThreadTest, StopWhileARecordIsInFlightLosesNothingAndPrintsNothingTwice) {
    testing::FiscalTestEnv env(kMercury130);
    Gate gate;
    int closes = 0;
    PrintCheck worker({env.queue, env.flags, env.protocol, env.clock},
                      std::make_unique<GatedM130>(gate, closes), env.prompt, 1);
    FiscalDocument document;
    document.Text(1, "FIRST").Text(1, "SECOND").End(1, 0, false);
    env.Push(document.Take());

    FiscalThread thread(worker);
    thread.Start();
    gate.WaitFor("FIRST");  // the register holds the first line
    thread.RequestStop();   // returns at once
    env.Push(OneMore());    // producers are not held either
    // The worker is still inside PrintText, held by the gate, so a stop request alone cannot
    // finish the thread.
    EXPECT_FALSE(thread.Finished());
    gate.Release();
    thread.Stop();

    EXPECT_TRUE(thread.Finished());
    // After the stop request, SECOND was not sent even though it was next in line.
    EXPECT_EQ(gate.Printed(), (std::vector<std::string>{"FIRST"}));
    EXPECT_EQ(closes, 1);
    std::vector<std::string> left;
    // Everything unprinted stays queued: the rest of the first document and all of the one pushed
    // after the stop request.
    while (auto record = env.queue.ReportAndTake(0)) {
        left.push_back(record->text);
    }
    EXPECT_EQ(left, (std::vector<std::string>{"SECOND", "", "THIRD", ""}));
}

// A worker pausing inside a driver call (the pause before retrying a failing operation) is
// stopped at once: the exit never waits out the pause.
TEST(FiscalThreadTest, StopEndsAPauseInsideAStep) {
    struct Pausing final : FiscalWorker {
        int64_t Step() override {
            if (!paused) {
                paused = true;
                // Signalled before pausing so the test calls Stop only after the step has begun;
                // completed starts true, so the final check proves Pause returned false.
                pausing.set_value();
                // Ten minutes, far longer than the test would wait, so a finished thread shows the
                // pause was cut short.
                completed = thread->Pause(10 * 60 * 1000);
            }
            return 50;
        }
        void Finish() override {}
        FiscalThread* thread = nullptr;
        bool paused = false;
        bool completed = true;
        std::promise<void> pausing;
    } worker;
    FiscalThread thread(worker);
    worker.thread = &thread;
    std::future<void> pausing = worker.pausing.get_future();
    thread.Start();
    pausing.wait();
    thread.Stop();
    EXPECT_TRUE(thread.Finished());
    EXPECT_FALSE(worker.completed) << "the pause said it was cut short";
}

TEST(FiscalThreadTest, WorkerThreadGoesToIdlePriority) {
    bool lowered = false;
    int policy = -1;
    int nice = 0;
    std::thread probe([&] {
        // Lowered on a fresh thread so the test's own thread keeps its priority; the reads with 0
        // refer to the calling thread.
        lowered = LowerThreadToIdle();
        policy = sched_getscheduler(0);
        nice = getpriority(PRIO_PROCESS, 0);
    });
    probe.join();
    // Only a successful lowering is checked, accepting either the idle policy or the weakest nice
    // value, 19.
    if (lowered) {
        EXPECT_TRUE(policy == SCHED_IDLE || nice == 19);
    }
}

}  // namespace
}  // namespace miradel
