// The exchange engine's frames and their times, byte by byte, against a table recorded from
// the engine: a scripted stretch of office life in virtual time with calls, a controller that
// does not acknowledge for a while, one that corrupts its messages, one that falls silent (the
// link stop, "try again"), a controller stop (autonomous mode, a frame queued meanwhile, the
// link restored), and the keep-alives of the idle line between them. Whatever the engine does
// inside, every byte on the line, every booth event and every program state must come at the
// same millisecond.
//
// After a deliberate change of the exchange's timing, write the table anew with
//   MIRADEL_WRITE_FRAME_TIMING=1 build/bin/test_kabsim --gtest_filter='FrameTiming.*'
// and review its difference.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KabSim.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "controller/ControllerExchange.h"
#include "controller/MemoryLink.h"
#include "controller/PortStandIns.h"

namespace miradel {
namespace {

// What happened, one line each: "<ms> <who> <what>".
class Trace {
  public:
    explicit Trace(const Scheduler& scheduler) : scheduler_(scheduler) {}
    void Add(std::string_view who, std::string_view what) {
        lines_.push_back(std::to_string(scheduler_.NowMs()) + " " + std::string(who) + " " +
                         std::string(what));
    }
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    const Scheduler& scheduler_;
    std::vector<std::string> lines_;
};

std::string Hex(std::span<const uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

// One end of the cable, with its opening, closing and every write put on the trace.
class TracedPort final : public LentPort {
  public:
    TracedPort(SerialPort& port, Trace& trace, std::string who)
        : LentPort(port), trace_(trace), who_(std::move(who)) {}
    bool Open(const SerialSettings& settings) override {
        trace_.Add(who_, "open");
        return LentPort::Open(settings);
    }
    void Close() override {
        trace_.Add(who_, "close");
        LentPort::Close();
    }
    bool Write(std::span<const uint8_t> bytes) override {
        trace_.Add(who_, Hex(bytes));
        return LentPort::Write(bytes);
    }

  private:
    Trace& trace_;
    std::string who_;
};

class TracedBooths final : public BoothEventSink {
  public:
    explicit TracedBooths(Trace& trace) : trace_(trace) {}
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) override {
        trace_.Add("booth", std::to_string(panel) + " event " +
                                std::to_string(static_cast<int>(event)) + " " +
                                std::to_string(argument));
    }

  private:
    Trace& trace_;
};

class TracedStatus final : public ProgramStatusSink {
  public:
    explicit TracedStatus(Trace& trace) : trace_(trace) {}
    void ShowProgramState(std::string_view text, StateColour, bool abnormal) override {
        trace_.Add("state", std::string(text) + (abnormal ? " (abnormal)" : ""));
    }
    void RaiseError(std::string_view text) override { trace_.Add("error", text); }
    void DisableWindowTimer() override { trace_.Add("state", "window timer off"); }

  private:
    Trace& trace_;
};

constexpr std::string_view kScript =
    "at 1.0 line 3 lift\n"
    "line 3 dial 5551230 pace 0.3\n"
    "line 3 answer after 2\n"
    "line 3 talk 20\n"
    "line 3 hangup\n"
    "at 34.0 misbehave noack on\n"  // the office's frames at 35 s are repeated
    "wait 3\n"
    "misbehave noack off\n"
    "at 40.0 misbehave corrupt 2\n"
    "line 5 lift\n"
    "wait 1\n"
    "line 5 hangup\n"
    "at 45.0 misbehave silent on\n"  // the link stop at about 61 s, "try again"
    "wait 20\n"
    "misbehave silent off\n"
    "at 75.0 send FC\n"  // the controller stops the link: autonomous mode
    "at 85.0 line 9 lift\n"
    "line 9 dial 42 pace 0.5\n"
    "line 9 hangup\n";

constexpr int64_t kRunMs = 100'000;

struct TimedOffice {
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    Trace trace{scheduler};
    MemoryLink link{clock};
    TracedPort pcPort{link.PcEnd(), trace, "pc"};
    TracedPort devicePort{link.DeviceEnd(), trace, "ctl"};
    TracedBooths booths{trace};
    TracedStatus status{trace};
    RecordingOperatorLog log;
    ScriptedPrompt prompt{PromptAnswer::Ok};
    ExchangeDebugView debug;
    ControllerExchange exchange{
        {scheduler, pcPort, booths, status, log, prompt, debug, nullptr, nullptr, nullptr}};
    kabsim::KabSim controller{devicePort, scheduler};

    TimedOffice() {
        prompt.Queue(PromptAnswer::Cancel);  // the silent controller: try again
        const kabsim::ScriptParse parsed = kabsim::ParseKabScript(kScript);
        EXPECT_TRUE(parsed.errors.empty());
        EXPECT_TRUE(devicePort.Open(kControllerLineSettings));
        controller.Start();
        controller.RunScript(parsed.script, kabsim::KabSim::ScriptStart::kOnPcStart);
        EXPECT_TRUE(exchange.StartExchange());
        exchange.RequestStart();
        // What the office sends of its own accord: switching lines, asking their state.
        At(12'003, [this] { exchange.Send(ControllerCommand::SetLine(3, LineState::kTalk)); });
        At(35'000, [this] { exchange.Send(ControllerCommand::AskLine(3)); });
        At(35'001, [this] { exchange.Send(ControllerCommand::SetLine(3, LineState::kOff)); });
        At(40'500, [this] { exchange.Send(ControllerCommand::Whistle(5)); });
        At(78'000, [this] { exchange.Send(ControllerCommand::SetLine(3, LineState::kOff)); });
        At(80'000, [this] { exchange.RestoreLink(); });
        At(80'001, [this] { exchange.OweConfirmation(); });
    }

    void At(int64_t ms, std::function<void()> work) {
        scheduler.ScheduleAt(ms, [this, work = std::move(work)] {
            trace.Add("office", "command");
            work();
        });
    }
};

std::string GoldenPath() {
    return std::string(MIRADEL_GOLDEN_DIR) + "/frame-timing.txt";
}

TEST(FrameTiming, EveryByteEventAndStateComesAtTheRecordedMillisecond) {
    TimedOffice office;
    office.scheduler.RunFor(kRunMs);
    const std::vector<std::string>& lines = office.trace.Lines();
    // The stretch holds what it is meant to: keep-alives, repeats, two link stops (one tried
    // again, one ending in autonomous mode) and the link restored.
    const kabsim::KabCounters& counters = office.controller.Counters();
    EXPECT_GE(counters.commands[static_cast<int>(CommandCode::kKeepAlive)], 2);
    EXPECT_GE(counters.framesIn - counters.acksSent, 3);
    EXPECT_EQ(office.prompt.Asked().size(), 2u);
    EXPECT_TRUE(office.exchange.Running());

    if (std::getenv("MIRADEL_WRITE_FRAME_TIMING") != nullptr) {
        std::ofstream out(GoldenPath());
        for (const std::string& line : lines) {
            out << line << '\n';
        }
        GTEST_SKIP() << "wrote " << GoldenPath();
    }

    std::ifstream in(GoldenPath());
    ASSERT_TRUE(in) << GoldenPath();
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);) {
        golden.push_back(line);
    }
    const std::size_t common = std::min(golden.size(), lines.size());
    for (std::size_t i = 0; i < common; ++i) {
        ASSERT_EQ(lines[i], golden[i]) << "line " << i + 1 << " of " << GoldenPath();
    }
    EXPECT_EQ(lines.size(), golden.size());
}

}  // namespace
}  // namespace miradel
