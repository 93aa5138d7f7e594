#pragma once
// The LCD line on an in-memory cable with the terminal-line simulator at the far end, all in
// virtual time. A 32 ms turn stands in for the controller exchange's sender turn: it gives the
// builder its turn and rests while the builder wants none, as the exchange's does.

#include <memory>
#include <tuple>
#include <vector>

#include "LcdSim.h"
#include "common/Clock.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "controller/MemoryLink.h"
#include "controller/PeriodicTask.h"
#include "peripherals/LcdTerminal.h"

namespace miradel::testing {

class LineBooths final : public BoothEventSink {
  public:
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) override {
        events.emplace_back(panel, event, argument);
    }
    std::vector<std::tuple<int, BoothEvent, int32_t>> events;
};

struct LcdLineRig {
    // 2400 baud 8N1: about 4.2 ms a byte; the cable counts whole milliseconds.
    explicit LcdLineRig(int64_t byteTimeMs = 4, lcdsim::LcdSimOptions simOptions = {})
        : link(clock, byteTimeMs), sim(scheduler, link.DeviceEnd(), simOptions) {
        clock.AdvanceMs(1000);
        turn = std::make_unique<PeriodicTask>(
            scheduler, 32, "turn",
            [this] {
                turnTimes.push_back(scheduler.NowMs());
                wantsTurn = lcd.BuilderTurn();
            },
            [] { return true; }, status);
        turn->SetIdleWhen([this] { return restingTurn && !wantsTurn; });
        turn->Start();
        sim.Start();
    }

    void Run(int64_t ms) { scheduler.RunFor(ms); }
    // Opens the line and lets the ready count run out.
    void OpenAndWait() {
        lcd.Open();
        Run(kLcdReadyTicks * kLcdTickMs + kLcdTickMs);
    }
    // Turns strictly between two moments.
    int TurnsBetween(int64_t afterMs, int64_t beforeMs) const {
        int n = 0;
        for (const int64_t t : turnTimes) {
            n += t > afterMs && t < beforeMs ? 1 : 0;
        }
        return n;
    }

    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    MemoryLink link;
    LineBooths booths;
    RecordingProgramStatus status;
    ScriptedPrompt prompt{PromptAnswer::Ok};
    bool dtmf = true;
    bool normal = true;
    int linkStops = 0;
    std::vector<int64_t> turnTimes;
    bool wantsTurn = false;
    bool restingTurn = true;
    std::unique_ptr<PeriodicTask> turn;
    int readies = 0;  // the unit was ready (after the opening or a reset)
    LcdTerminal lcd{{scheduler, link.PcEnd(), booths, status, prompt, [this] { ++linkStops; },
                     [this] {
                         if (turn) {
                             turn->Resume();
                         }
                     },
                     [this] { return dtmf; }, [this] { return normal; }, [this] { ++readies; }}};
    lcdsim::LcdSim sim;
};

}  // namespace miradel::testing
