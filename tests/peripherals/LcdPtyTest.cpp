// The LCD line on a real pseudo-terminal, in real time: the port's descriptor in the engine's
// poll, the terminal-line simulator on the master side. Each wait is for a condition, checked
// on the engine thread, with a generous bound.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

#include "LcdSim.h"
#include "PseudoTerminal.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "controller/LinuxSerialPort.h"
#include "controller/PeriodicTask.h"
#include "peripherals/LcdTerminal.h"

namespace miradel {
namespace {

class LockedBooths final : public BoothEventSink {
  public:
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) override {
        std::lock_guard lock(mutex);
        events.emplace_back(panel, event, argument);
    }
    std::mutex mutex;
    std::vector<std::tuple<int, BoothEvent, int32_t>> events;
};

// Runs `work` on the engine thread and waits for its result.
template <class Fn>
auto OnEngine(RealScheduler& engine, Fn fn) {
    auto task = std::make_shared<std::packaged_task<decltype(fn())()>>(std::move(fn));
    auto result = task->get_future();
    engine.Post([task] { (*task)(); });
    return result.get();
}

// True once `done` holds on the engine thread (checked every 5 ms there); false after 30 s.
bool WaitOnEngine(RealScheduler& engine, std::function<bool()> done) {
    auto reached = std::make_shared<std::promise<void>>();
    auto future = reached->get_future();
    auto check = std::make_shared<std::function<void()>>();
    *check = [&engine, done, reached, weak = std::weak_ptr<std::function<void()>>(check)] {
        if (done()) {
            reached->set_value();
        } else if (auto again = weak.lock()) {
            engine.ScheduleAfter(5, [again] { (*again)(); });
        }
    };
    engine.Post([check] { (*check)(); });
    const bool ok = future.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    OnEngine(engine, [&check] {
        *check = [] {};  // ends the chain
        return 0;
    });
    return ok;
}

TEST(LcdLinePty, FramesGoOutAndDigitsComeInOverARealPort) {
    kabsim::PseudoTerminal pty;
    if (!pty.Create()) {
        GTEST_SKIP() << pty.Error();
    }
    RealScheduler engine;
    LinuxSerialPort office(pty.SlavePath());
    std::unique_ptr<LinuxSerialPort> device = pty.TakeMasterPort();
    LockedBooths booths;
    RecordingProgramStatus status;
    ScriptedPrompt prompt;
    LcdTerminal::Dependencies deps{engine,  office,  booths,  status,
                                   prompt,  nullptr, nullptr, [] { return true; },
                                   nullptr, nullptr};
    deps.readyTicks = 20;
    auto lcd = std::make_unique<LcdTerminal>(deps);
    lcdsim::LcdSim sim(engine, *device);
    engine.Start();

    ASSERT_TRUE(OnEngine(engine, [&] { return sim.Start() && lcd->Open(); }));
    ASSERT_TRUE(WaitOnEngine(engine, [&] { return lcd->Active(); }));
    // No exchange here: the builder's turns are given by hand, 32 ms apart on the engine.
    PeriodicTask turns(
        engine, 32, "turn", [&] { lcd->BuilderTurn(); }, [] { return true; }, status);
    OnEngine(engine, [&] {
        lcd->Post(5, LcdMessage::kLampOn, 0);
        return turns.Start();
    });
    EXPECT_TRUE(WaitOnEngine(engine, [&] { return sim.Lamp(5).value_or(false); }));

    OnEngine(engine, [&] {
        sim.SendBytes({0x41, 0x90});
        sim.SendDigit(6, 10);
        return 0;
    });
    EXPECT_TRUE(WaitOnEngine(engine, [&] {
        std::lock_guard lock(booths.mutex);
        return !booths.events.empty();
    }));
    {
        std::lock_guard lock(booths.mutex);
        EXPECT_EQ(booths.events,
                  (std::vector<std::tuple<int, BoothEvent, int32_t>>{{6, BoothEvent::kDigit, 10}}));
    }

    // The far end goes away: the line ends with a message instead of spinning on the poll.
    OnEngine(engine, [&] {
        sim.Stop();
        device->Close();
        return 0;
    });
    EXPECT_TRUE(WaitOnEngine(engine, [&] { return lcd->Failed(); }));
    EXPECT_FALSE(lcd->Active());
    ASSERT_EQ(status.Errors().size(), 1u);
    EXPECT_EQ(status.Errors()[0].rfind(kLcdLineFailed, 0), 0u);

    OnEngine(engine, [&] {
        turns.Kill();
        lcd.reset();
        return 0;
    });
    engine.Stop();
}

}  // namespace
}  // namespace miradel
