#pragma once
// The exchange engine wired to a scripted controller, all in virtual time.

#include <tuple>

#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "controller/ControllerExchange.h"
#include "controller/FakeControllerPort.h"

namespace miradel::testing {

class RecordingBooths final : public BoothEventSink {
  public:
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) override {
        events.emplace_back(panel, event, argument);
    }
    std::vector<std::tuple<int, BoothEvent, int32_t>> events;
};

struct ExchangeRig {
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    FakeControllerPort port{clock};
    RecordingBooths booths;
    RecordingProgramStatus status;
    RecordingOperatorLog log;
    ScriptedPrompt prompt{PromptAnswer::Ok};
    ExchangeDebugView debug;
    int aroundPanel = -1;  // the dial-around booth and whether its run is on
    bool aroundRunning = false;
    int lcdTurns = 0;  // the LCD line's turns after the sender's, and whether it wants more
    bool lcdWantsTurns = false;
    ControllerExchange exchange{{scheduler, port, booths, status, log, prompt, debug,
                                 [this] { return aroundPanel; }, [this] { return aroundRunning; },
                                 [this] {
                                     ++lcdTurns;
                                     return lcdWantsTurns;
                                 }}};

    // Opens the line, requests the start and lets the start frame be acknowledged.
    void StartLink() {
        exchange.StartExchange();
        exchange.RequestStart();
        scheduler.RunFor(20);
    }
    void Run(int64_t ms) { scheduler.RunFor(ms); }
};

}  // namespace miradel::testing
