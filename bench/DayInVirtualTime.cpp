// Wall time of a long office day in virtual time: the exchange engine and the booth controller
// simulator over the in-memory cable, 16 lines, one call every 30 s from 08:00 to 22:00
// (lift, seven digits, answer, 20 s of talk, hang-up), with the keep-alives of the idle line
// between them. Prints the wall and CPU seconds the day took and what the simulator saw.
//
//   build/bin/bench_day_virtual [hours]      (default 14)

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KabSim.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "controller/ControllerExchange.h"
#include "controller/MemoryLink.h"

using namespace miradel;

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class CountingBooths final : public BoothEventSink {
  public:
    void RaiseBoothEvent(int, BoothEvent, int32_t) override { ++events; }
    long events = 0;
};

std::string DayScript(int hours) {
    std::string script;
    int line = 0;
    for (int second = 10; second + 30 <= hours * 3600; second += 30) {
        const std::string l = "line " + std::to_string(line);
        script += "at " + std::to_string(second) + " " + l + " lift\n";
        script += l + " dial 4951234 pace 0.2\n";
        script += l + " answer after 1\n";
        script += l + " talk 20\n";
        script += l + " hangup\n";
        line = (line + 1) % kBoothCount;
    }
    return script;
}

}  // namespace

int main(int argc, char** argv) {
    const int hours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 14;
    VirtualClock clock({2026, 3, 2, 8, 0, 0, 0, 1});
    VirtualScheduler scheduler(clock);
    MemoryLink link(clock);
    CountingBooths booths;
    RecordingProgramStatus status;
    RecordingOperatorLog log;
    ScriptedPrompt prompt(PromptAnswer::Ok);
    ExchangeDebugView debug;
    ControllerExchange exchange(
        {scheduler, link.PcEnd(), booths, status, log, prompt, debug, nullptr, nullptr, nullptr});
    kabsim::KabSimOptions options;
    options.eventLimit = 1000;
    kabsim::KabSim controller(link.DeviceEnd(), scheduler, options);

    const kabsim::ScriptParse parsed = kabsim::ParseKabScript(DayScript(hours));
    if (!parsed.errors.empty() || !link.DeviceEnd().Open(kControllerLineSettings)) {
        std::fprintf(stderr, "cannot set the day up\n");
        return 1;
    }
    controller.Start();
    controller.RunScript(parsed.script, kabsim::KabSim::ScriptStart::kOnPcStart);
    if (!exchange.StartExchange()) {
        std::fprintf(stderr, "the exchange does not start\n");
        return 1;
    }
    exchange.RequestStart();

    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    scheduler.RunFor(int64_t{hours} * 3600 * 1000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = CpuSeconds() - cpu0;

    const kabsim::KabCounters& counters = controller.Counters();
    std::printf("%d virtual hours: %.2f s wall, %.2f s CPU\n", hours, wall, cpu);
    std::printf(
        "booth events %ld, messages %d confirmed %d given up %d, PC frames %d, repeats "
        "%d, running %s\n",
        booths.events, counters.messagesSent, counters.messagesConfirmed, counters.messagesGivenUp,
        counters.framesIn, counters.repeatsSent, exchange.Running() ? "yes" : "no");
    return 0;
}
