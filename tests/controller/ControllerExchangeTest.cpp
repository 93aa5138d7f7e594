#include "controller/ControllerExchange.h"

#include <gtest/gtest.h>

#include "controller/ControllerFrames.h"
#include "controller/ExchangeRig.h"
#include "controller/PortFault.h"

namespace miradel {
namespace {

using testing::ExchangeRig;

// The code bytes the port sees.
constexpr uint8_t kStart = static_cast<uint8_t>(CommandCode::kStart);
constexpr uint8_t kKeepAlive = static_cast<uint8_t>(CommandCode::kKeepAlive);
constexpr uint8_t kConfirm = static_cast<uint8_t>(CommandCode::kConfirmation);
constexpr uint8_t kSetLine = static_cast<uint8_t>(CommandCode::kSetLineState);

const Frame kSwitchOffLine2 = EncodeCommand(ControllerCommand::SetLine(2, LineState::kOff));

TEST(ControllerExchange, FirstStepSendsTheStartFrameAndTheAckLetsQueuedFramesGo) {
    ExchangeRig rig;
    rig.port.autoAck = false;
    ASSERT_TRUE(rig.exchange.StartExchange());
    EXPECT_FALSE(rig.port.rts);
    EXPECT_TRUE(rig.port.dtr);
    rig.exchange.QueueFrame(kSwitchOffLine2);
    rig.Run(4);
    EXPECT_TRUE(rig.port.written.empty());  // no start requested yet

    rig.exchange.RequestStart();
    rig.Run(5);
    EXPECT_EQ(rig.port.written, (std::vector<uint8_t>{0x7E, 0x02, 0x01, 0x03}));
    EXPECT_EQ(rig.debug.Read().flagSend, "FFF");

    rig.Run(200);  // no "@" yet: nothing else goes
    EXPECT_EQ(rig.port.sent.size(), 1u);
    rig.port.Inject({0x7E, 0x02, 0x40, 0x42});
    rig.Run(2);
    EXPECT_EQ(rig.debug.Read().flagSend, "0");
    EXPECT_TRUE(rig.exchange.Running());
    rig.Run(40);  // the next sender run
    ASSERT_EQ(rig.port.sent.size(), 2u);
    EXPECT_EQ(rig.port.sent[1].frame, kSwitchOffLine2);
    EXPECT_EQ(rig.debug.Read().flagSend, "FFF");
}

TEST(ControllerExchange, MessageIsConfirmedInOneWriteAtOnceEvenWhileAnAckIsAwaited) {
    ExchangeRig rig;
    rig.StartLink();
    rig.port.autoAck = false;
    rig.exchange.QueueFrame(kSwitchOffLine2);
    rig.Run(40);  // the command goes out and waits for "@"
    ASSERT_EQ(rig.port.SentWithCode(kSetLine).size(), 1u);
    ASSERT_TRUE(rig.exchange.WaitingForAck());

    const int64_t arrival = rig.scheduler.NowMs();
    rig.port.Inject({0x7E, 0x03, 0x41, 0x03, 0x47});  // handset up on line 3
    rig.Run(6);                                       // one receiver run and one step
    ASSERT_EQ(rig.booths.events.size(), 1u);
    EXPECT_EQ(rig.booths.events[0], std::make_tuple(3, BoothEvent::kHandsetUp, 0));
    const auto confirmations = rig.port.SentWithCode(kConfirm);
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_LE(confirmations[0].atMs - arrival, 6);
    EXPECT_EQ(rig.port.writes.back(), (std::vector<uint8_t>{0x7E, 0x02, 0x14, 0x16}));
    // The confirmation itself waits for nothing and changes nothing in the wait for "@".
    EXPECT_TRUE(rig.exchange.WaitingForAck());
    EXPECT_EQ(rig.port.SentWithCode(kSetLine).size(), 1u);
}

TEST(ControllerExchange, ConfirmationNeverGoesInsideAFrameThatIsGoingOutByteByByte) {
    ExchangeRig rig;
    rig.StartLink();
    const std::size_t before = rig.port.written.size();
    rig.exchange.QueueFrame(kSwitchOffLine2);
    for (int ms = 0; ms < 100 && rig.port.written.size() < before + 2; ++ms) {
        rig.Run(1);
    }
    ASSERT_EQ(rig.port.written.size(), before + 2);  // two of its six bytes are out
    rig.port.outputEmpty = false;                    // and the line is slow

    rig.port.Inject({0x7E, 0x03, 0x41, 0x03, 0x47});
    rig.Run(20);
    EXPECT_EQ(rig.booths.events.size(), 1u);
    EXPECT_EQ(rig.port.written.size(), before + 2);  // the confirmation waits for the frame

    rig.port.outputEmpty = true;
    rig.Run(10);
    std::vector<uint8_t> expected(kSwitchOffLine2.Bytes().begin(), kSwitchOffLine2.Bytes().end());
    expected.insert(expected.end(), {0x7E, 0x02, 0x14, 0x16});
    EXPECT_EQ(std::vector<uint8_t>(rig.port.written.begin() + before, rig.port.written.end()),
              expected);
    // Right after the frame's last byte, in the same run of the transmitter.
    ASSERT_EQ(rig.port.sent.size(), 3u);
    EXPECT_EQ(rig.port.sent[2].atMs, rig.port.sent[1].atMs);
    EXPECT_EQ(rig.port.writes.back(), (std::vector<uint8_t>{0x7E, 0x02, 0x14, 0x16}));
}

TEST(ControllerExchange, UnacknowledgedFrameIsSentThirtyOneTimesThenTheLinkStops) {
    ExchangeRig rig;
    rig.StartLink();
    rig.port.autoAck = false;
    rig.prompt.Queue(PromptAnswer::Ok);
    rig.exchange.QueueFrame(kSwitchOffLine2);
    rig.Run(20'000);

    const auto sends = rig.port.SentWithCode(kSetLine);
    ASSERT_EQ(sends.size(), 31u);
    const int64_t span = sends.back().atMs - sends.front().atMs;
    EXPECT_GT(span, 15'000);
    EXPECT_LT(span, 16'500);
    EXPECT_EQ(rig.debug.Read().reason, "LongDelay!!!");
    EXPECT_EQ(rig.status.States().front().text, "Состояние программы - СТОП!!!");
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Автоном !!!");
    EXPECT_TRUE(rig.status.WindowTimerDisabled());

    ASSERT_EQ(rig.booths.events.size(), 32u);
    for (int i = 0; i < kBoothCount; ++i) {
        EXPECT_EQ(rig.booths.events[i], std::make_tuple(i, BoothEvent::kHandsetDown, 0));
        EXPECT_EQ(rig.booths.events[16 + i], std::make_tuple(i, BoothEvent::kError, 0));
    }
    const auto asked = rig.prompt.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Автономный режим?");
    EXPECT_EQ(asked[0].caption, "Потеря связи с контроллером");
    EXPECT_EQ(asked[0].buttons, PromptButtons::OkCancel);
    EXPECT_TRUE(rig.exchange.Stopped());
    EXPECT_FALSE(rig.port.IsOpen());
    ASSERT_GE(rig.log.Entries().size(), 2u);
    EXPECT_EQ(rig.log.Entries()[0].event, OperatorLogEvent::kError);
    EXPECT_EQ(rig.log.Entries()[0].values,
              std::vector<std::string>{"Состояние программы - СТОП!!!"});

    // Autonomous: nothing more runs or is sent.
    const std::size_t bytes = rig.port.written.size();
    rig.Run(10'000);
    EXPECT_EQ(rig.port.written.size(), bytes);
    EXPECT_EQ(rig.scheduler.Waiting(), 0u);
}

TEST(ControllerExchange, CancelReopensThePortAndRepeatsTheStartUntilAcknowledged) {
    ExchangeRig rig;
    rig.StartLink();
    rig.port.autoAck = false;
    rig.prompt.Queue(PromptAnswer::Cancel);
    rig.exchange.QueueFrame(kSwitchOffLine2);  // lost with the queues on cancel
    rig.Run(17'000);
    ASSERT_EQ(rig.prompt.Asked().size(), 1u);
    EXPECT_EQ(rig.port.opens, 2);
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Норма");
    EXPECT_TRUE(rig.exchange.TimersEnabled());

    const std::size_t startsBefore = rig.port.SentWithCode(kStart).size();
    rig.Run(2'000);  // the start frame goes out and is repeated, unanswered
    EXPECT_GE(rig.port.SentWithCode(kStart).size(), startsBefore + 3);
    rig.port.autoAck = true;
    rig.Run(1'000);
    EXPECT_TRUE(rig.exchange.Running());
    EXPECT_FALSE(rig.exchange.WaitingForAck());
    EXPECT_TRUE(rig.port.SentWithCode(kSetLine).size() == 31u);  // the old frame did not come back
}

TEST(ControllerExchange, OneKeepAliveForEachTwoAndAHalfSecondsOfSilence) {
    ExchangeRig rig;
    rig.StartLink();
    rig.debug.SetViewOn(true);
    rig.debug.SetBlockService(true);
    rig.Run(10'000);
    const auto keepAlives = rig.port.SentWithCode(kKeepAlive);
    ASSERT_EQ(keepAlives.size(), 3u);
    for (std::size_t i = 1; i < keepAlives.size(); ++i) {
        const int64_t gap = keepAlives[i].atMs - keepAlives[i - 1].atMs;
        EXPECT_GE(gap, 2'500);
        EXPECT_LT(gap, 2'600);
    }
    // Only service traffic passed: with service lines blocked the view stays empty.
    EXPECT_TRUE(rig.debug.Read().view.empty());
}

TEST(ControllerExchange, SilentControllerGetsNoSecondKeepAliveUntilTheFirstWasTaken) {
    ExchangeRig rig;
    rig.StartLink();
    rig.port.autoAck = false;
    rig.exchange.QueueFrame(kSwitchOffLine2);  // its repeats keep the sender busy
    rig.Run(7'000);
    EXPECT_EQ(rig.exchange.QueueLength(), 1u);  // one keep-alive waits, never two
}

TEST(ControllerExchange, FramesQueuedInAutonomousModeGoRightAfterTheRestoredStart) {
    ExchangeRig rig;
    rig.StartLink();
    rig.port.Inject({0x7E, 0x02, 0xFD, 0xFF});  // the controller reports a time-out
    rig.Run(10);
    EXPECT_EQ(rig.debug.Read().reason, "TimeOut!!!");
    ASSERT_TRUE(rig.exchange.Stopped());

    rig.exchange.QueueFrame(kSwitchOffLine2);  // the operator settles a booth meanwhile
    rig.Run(5'000);
    EXPECT_EQ(rig.port.SentWithCode(kSetLine).size(), 0u);

    const std::size_t before = rig.port.sent.size();
    rig.exchange.RestoreLink();
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Норма");
    rig.Run(100);
    ASSERT_GE(rig.port.sent.size(), before + 3);
    EXPECT_EQ(rig.port.sent[before].frame, StartFrame());
    // The time-out message's confirmation was queued after the stop, then the settled line.
    EXPECT_EQ(rig.port.sent[before + 1].frame, ConfirmationFrame());
    EXPECT_EQ(rig.port.sent[before + 2].frame, kSwitchOffLine2);
}

// Waiting on the scheduler: the sender, the dial-around tick and the engine's one next
// wake-up (the transmitter and the receiver's steps are wake-ups, not periodic tasks).
constexpr std::size_t kTasksOfARunningLink = 3;

bool AllTasksActive(const ExchangeRig& rig) {
    for (const int task : {kTaskTransmitter, kTaskReceiver, kTaskSender, kTaskAround}) {
        if (!rig.exchange.TaskActive(task)) {
            return false;
        }
    }
    return true;
}

TEST(ControllerExchange, RestoringTwiceLeavesOneInstanceOfEachTask) {
    ExchangeRig rig;
    rig.StartLink();
    rig.exchange.EnterAutonomous(kLinkStopFiscal);
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Авария ККМ!");
    rig.exchange.RestoreLink();
    rig.exchange.RestoreLink();
    EXPECT_EQ(rig.scheduler.Waiting(), kTasksOfARunningLink);
    EXPECT_TRUE(AllTasksActive(rig));
    rig.Run(1'000);
    // An idle link: the sender's and the dial-around turns rest, only the next wake-up waits.
    EXPECT_EQ(rig.scheduler.Waiting(), 1u);
    EXPECT_TRUE(AllTasksActive(rig));
    EXPECT_TRUE(rig.exchange.Running());

    // After a stop in which every task ran down, restoring starts each one again.
    rig.port.Inject({0x7E, 0x02, 0xFC, 0xFE});
    rig.Run(500);
    EXPECT_EQ(rig.scheduler.Waiting(), 0u);
    rig.exchange.RestoreLink();
    rig.exchange.RestoreLink();
    EXPECT_EQ(rig.scheduler.Waiting(), kTasksOfARunningLink);
    EXPECT_TRUE(AllTasksActive(rig));
}

TEST(ControllerExchange, RestoreWithAPortThatWillNotOpenStaysAutonomous) {
    ExchangeRig rig;
    rig.StartLink();
    rig.port.Inject({0x7E, 0x02, 0xFC, 0xFE});
    rig.Run(10);
    ASSERT_TRUE(rig.exchange.Stopped());

    rig.port.openFails = true;
    EXPECT_FALSE(rig.exchange.RestoreLink());
    EXPECT_TRUE(rig.exchange.Stopped());
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Автоном !!!");
    EXPECT_EQ(rig.prompt.Asked().back().text, "COM-порта для блока АПП с таким номером НЕТ!");

    rig.port.openFails = false;
    EXPECT_TRUE(rig.exchange.RestoreLink());
    rig.Run(100);
    EXPECT_TRUE(rig.exchange.Running());
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Норма");
}

TEST(ControllerExchange, StopFromControllerIsNotConfirmedAndShowsTheCounters) {
    ExchangeRig rig;
    rig.StartLink();
    rig.port.Inject({0x7E, 0x02, 0xFC, 0xFE});
    rig.Run(10);
    const auto snapshot = rig.debug.Read();
    EXPECT_EQ(snapshot.reason, "Stop programm!");
    EXPECT_NE(snapshot.timeText, "Time - ");
    EXPECT_NE(snapshot.delayText, "Delay - ");
    rig.exchange.RestoreLink();
    rig.Run(100);
    EXPECT_TRUE(rig.port.SentWithCode(kConfirm).empty());
}

TEST(ControllerExchange, FramesAreDroppedWhileTheFiscalRegisterIsFailed) {
    ExchangeRig rig;
    rig.StartLink();
    rig.exchange.SetFiscalFailed(true);
    rig.exchange.QueueFrame(kSwitchOffLine2);
    rig.exchange.Send(ControllerCommand::AskLine(2));
    EXPECT_EQ(rig.exchange.QueueLength(), 0u);
    rig.exchange.SetFiscalFailed(false);
    rig.exchange.Send(ControllerCommand::AskLine(2));
    EXPECT_EQ(rig.exchange.QueueLength(), 1u);
}

TEST(ControllerExchange, MissingPortGoesAutonomousWithoutAQuestion) {
    ExchangeRig rig;
    rig.port.openFails = true;
    EXPECT_FALSE(rig.exchange.StartExchange());
    EXPECT_EQ(rig.debug.Read().reason, "Alarm COM-port");
    EXPECT_TRUE(rig.exchange.Stopped());
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Автоном !!!");
    const auto asked = rig.prompt.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "COM-порта для блока АПП с таким номером НЕТ!");
    EXPECT_EQ(rig.booths.events.size(), 32u);
}

// The LCD line's port is missing: the running link stops with reason 5, without a question of
// its own (the LCD line tells the operator).
TEST(ControllerExchange, AnotherMissingPortStopsTheRunningLinkWithoutAQuestion) {
    ExchangeRig rig;
    rig.StartLink();
    ASSERT_TRUE(rig.exchange.Running());
    rig.exchange.StopForPortFault();
    EXPECT_EQ(rig.debug.Read().reason, "Alarm COM-port");
    EXPECT_TRUE(rig.exchange.Stopped());
    EXPECT_FALSE(rig.exchange.Running());
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Автоном !!!");
    EXPECT_TRUE(rig.prompt.Asked().empty());
    EXPECT_EQ(rig.booths.events.size(), 32u);
    EXPECT_FALSE(rig.port.IsOpen());
}

TEST(ControllerExchange, RearmThatKeepsFailingRaisesTheTasksErrorText) {
    struct Case {
        const char* name;
        bool queueFrame;  // the sender's run has bytes for the transmitter
        int task;         // the task that cannot be armed
        const char* error;
    };
    const Case cases[] = {
        {"transmitter", true, kTaskTransmitter, "Ошибка 1 миллисек. таймера передатчика"},
        {"sender", false, kTaskSender, "Ошибка 32 миллисек. таймера ЖКИ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeRig rig;
        rig.lcdWantsTurns = true;  // the sender's turn has work and re-arms
        rig.StartLink();           // now at 20; the sender runs at 32
        if (c.queueFrame) {
            rig.exchange.QueueFrame(kSwitchOffLine2);
        }
        rig.Run(11);
        rig.scheduler.RefuseNext(11);
        rig.Run(1);
        const auto errors = rig.status.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
        for (const int task : {kTaskTransmitter, kTaskReceiver, kTaskSender, kTaskAround}) {
            EXPECT_EQ(rig.exchange.TaskActive(task), task != c.task) << task;
        }
    }
}

TEST(ControllerExchange, LineErrorPurgesShowsItsWordAndIsLogged) {
    ExchangeRig rig;
    rig.StartLink();
    rig.port.InjectFaults(kPortFaultRxParity | kPortFaultBreak);
    rig.Run(2);
    EXPECT_EQ(rig.debug.Read().hardwareError, "Error ceRxParity");
    EXPECT_EQ(rig.port.purges, 1);
    ASSERT_FALSE(rig.log.Entries().empty());
    EXPECT_EQ(rig.log.Entries().back().event, OperatorLogEvent::kPortHardwareError);
}

TEST(ControllerExchange, StoppedTimersRunDownAndRestartBringsThemBack) {
    ExchangeRig rig;
    rig.StartLink();
    rig.exchange.StopTimers();
    rig.Run(200);
    EXPECT_EQ(rig.scheduler.Waiting(), 0u);
    rig.exchange.RestartTimers();
    EXPECT_EQ(rig.scheduler.Waiting(), kTasksOfARunningLink);
    EXPECT_TRUE(AllTasksActive(rig));
    rig.exchange.SetApplicationRunning(false);
    rig.Run(200);
    EXPECT_EQ(rig.scheduler.Waiting(), 0u);
}

// The 32 ms sender turn and the 100 ms dial-around tick rest while they have nothing to do, and
// come back on their old grid: a frame queued between turns goes out at the next turn.
TEST(ControllerExchange, IdleTurnsRestAndComeBackOnTheirGrid) {
    ExchangeRig rig;
    rig.port.autoAck = true;
    rig.StartLink();  // the turns were armed at 0: the sender's grid is 32 k, the tick's 100 k
    rig.Run(10'000 - 20);
    EXPECT_LT(rig.lcdTurns, 40) << "the sender turn ran while idle";  // 312 turns if it did not
    EXPECT_GE(rig.port.SentWithCode(kKeepAlive).size(), 3u);          // keep-alives still go

    rig.port.sent.clear();
    rig.Run(7);  // 10'007: between turns
    rig.exchange.QueueFrame(kSwitchOffLine2);
    rig.Run(100);
    ASSERT_EQ(rig.port.sent.size(), 1u);
    const int64_t firstByteMs = rig.port.sent[0].atMs - int64_t(kSwitchOffLine2.Size()) + 1;
    EXPECT_EQ(firstByteMs, 10'016);  // 313 * 32

    EXPECT_TRUE(rig.booths.events.empty());
    rig.aroundPanel = 3;
    rig.aroundRunning = true;
    rig.Run(43);  // 10'150
    EXPECT_TRUE(rig.booths.events.empty()) << "the tick ran without a run";
    rig.exchange.AroundRunStarted();
    const auto tenthTicks = [&] {
        return std::count_if(rig.booths.events.begin(), rig.booths.events.end(), [](auto& e) {
            return std::get<0>(e) == 3 && std::get<1>(e) == BoothEvent::kTenthTick;
        });
    };
    rig.Run(49);  // 10'199
    EXPECT_EQ(tenthTicks(), 0);
    rig.Run(1);
    EXPECT_EQ(tenthTicks(), 1);  // at 10'200, on the grid of 100
    rig.Run(200);
    EXPECT_EQ(tenthTicks(), 3);
}

}  // namespace
}  // namespace miradel
