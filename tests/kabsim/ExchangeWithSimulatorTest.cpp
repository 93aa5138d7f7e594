// The exchange engine against the booth controller simulator over an in-memory cable, in
// virtual time: what a scripted client does arrives as booth events, in order, and every
// controller message is confirmed.

#include <gtest/gtest.h>

#include <tuple>

#include "KabSim.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "controller/ControllerExchange.h"
#include "controller/MemoryLink.h"

namespace miradel {
namespace {

using Event = std::tuple<int, BoothEvent, int32_t>;

// Keeps every booth event in the order it was raised, so a test can compare the whole sequence
// with one EXPECT_EQ.
class RecordingBooths final : public BoothEventSink {
  public:
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) override {
        events.emplace_back(panel, event, argument);
    }
    std::vector<Event> events;
};

// Members are built in declaration order, so the clock exists before the scheduler and link that
// take it, and the exchange and simulator are built after every sink and port end they are handed;
// reordering the fields would pass them references to members not yet built.
struct Office {
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    MemoryLink link{clock};
    RecordingBooths booths;
    RecordingProgramStatus status;
    RecordingOperatorLog log;
    ScriptedPrompt prompt{PromptAnswer::Ok};
    ExchangeDebugView debug;
    ControllerExchange exchange{
        {scheduler, link.PcEnd(), booths, status, log, prompt, debug, nullptr, nullptr, nullptr}};
    kabsim::KabSim controller{link.DeviceEnd(), scheduler};

    // The device end is opened, the simulator started and its script armed before StartExchange
    // and RequestStart run on the PC side; script times are seconds of virtual time counted by the
    // scheduler.
    explicit Office(std::string_view script) {
        const kabsim::ScriptParse parsed = kabsim::ParseKabScript(script);
        EXPECT_TRUE(parsed.errors.empty());
        EXPECT_TRUE(link.DeviceEnd().Open(kControllerLineSettings));
        controller.Start();
        controller.RunScript(parsed.script, kabsim::KabSim::ScriptStart::kOnPcStart);
        EXPECT_TRUE(exchange.StartExchange());
        exchange.RequestStart();
    }
};

TEST(ExchangeWithSimulator, ScriptedCallArrivesAsBoothEventsAndEveryMessageIsConfirmed) {
    Office office(
        "at 1.0 line 3 lift\n"
        "line 3 dial 5551230 pace 0.3\n"
        "line 3 answer after 2\n"
        "line 3 talk 20\n"
        "line 3 hangup\n");
    // 30 s of virtual time covers the whole call: lift at 1000 ms, seven digits 300 ms apart up to
    // 3100, answer 2 s later at 5100, hangup after 20 s of talk at 25100.
    office.scheduler.RunFor(30'000);

    std::vector<Event> expected{{3, BoothEvent::kHandsetUp, 0}};
    // The dialled 0 of 5551230 reaches the booth as digit value 10.
    for (int digit : {5, 5, 5, 1, 2, 3, 10})
        expected.emplace_back(3, BoothEvent::kDigit, digit);
    // The script's answer step reaches the booth as a polarity reversal on that line.
    expected.emplace_back(3, BoothEvent::kPolarityReversal, 0);
    expected.emplace_back(3, BoothEvent::kHandsetDown, 0);
    EXPECT_EQ(office.booths.events, expected);

    const auto& counters = office.controller.Counters();
    // Ten controller messages: the lift, seven digits, the answer and the hangup, each confirmed
    // at the first try, so no repeat was needed.
    EXPECT_EQ(counters.messagesSent, 10);
    EXPECT_EQ(counters.messagesConfirmed, 10);
    EXPECT_EQ(counters.messagesGivenUp, 0);
    EXPECT_EQ(counters.repeatsSent, 0);
    EXPECT_TRUE(office.exchange.Running());
    EXPECT_EQ(office.status.States().size(), 0u);  // never left the normal state
}

TEST(ExchangeWithSimulator, CorruptedMessagesAreRepeatedByTheControllerAndDeliveredOnce) {
    Office office(
        "at 1.0 misbehave corrupt 2\n"
        "line 7 lift\n"
        "wait 2\n"
        "line 7 hangup\n");
    // Lift at 1 s and hangup at 3 s; the remaining virtual time leaves room for the corrupted
    // messages to be repeated before the events are checked.
    office.scheduler.RunFor(5'000);
    EXPECT_EQ(office.booths.events, (std::vector<Event>{{7, BoothEvent::kHandsetUp, 0},
                                                        {7, BoothEvent::kHandsetDown, 0}}));
    // Each event appears exactly once in the list above, so a repeated message was not delivered
    // twice, and none was abandoned.
    EXPECT_EQ(office.controller.Counters().messagesGivenUp, 0);
}

TEST(ExchangeWithSimulator, SilentControllerStopsTheLinkAndRestoreBringsItBack) {
    Office office(
        "at 1.0 misbehave silent on\n"
        "wait 20\n"
        "misbehave silent off\n");
    // The controller is silent from 1 s to 21 s; by 19 s the exchange has given up with the
    // LongDelay!!! reason, stopped and asked the operator once.
    office.scheduler.RunFor(19'000);
    EXPECT_EQ(office.debug.Read().reason, "LongDelay!!!");
    EXPECT_TRUE(office.exchange.Stopped());
    // ASSERT so the restore steps below do not run when the prompt count is already wrong.
    ASSERT_EQ(office.prompt.Asked().size(), 1u);

    // Brings virtual time to 22 s, past the script's silent off at 21 s, before the link is
    // restored.
    office.scheduler.RunFor(3'000);  // the controller answers again
    office.exchange.RestoreLink();
    office.scheduler.RunFor(1'000);
    EXPECT_TRUE(office.exchange.Running());
    EXPECT_FALSE(office.exchange.WaitingForAck());
    EXPECT_EQ(office.status.LastText(), "Состояние программы - Норма");
}

}  // namespace
}  // namespace miradel
