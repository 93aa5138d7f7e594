#include <gtest/gtest.h>

#include "LcdLineRig.h"

namespace miradel {
namespace {

using testing::LcdLineRig;
using Event = std::tuple<int, BoothEvent, int32_t>;

LcdTexts Sample() {
    LcdTexts t;
    t.lines = {"OFF1", "OFF2", "ON", "", "DIAL", "", "TALK", "", "ERR1", "ERR2", "END1", "END2"};
    return t;
}

constexpr int64_t kReadyMs = kLcdReadyTicks * kLcdTickMs + kLcdTickMs;  // from the opening

TEST(LcdTerminal, OpensAndWaitsForTheUnitBeforeTheFirstFrame) {
    LcdLineRig rig;
    rig.lcd.SetTexts(Sample());
    ASSERT_TRUE(rig.lcd.Open());
    const auto settings = rig.link.OpenedWith(MemoryLink::End::kPc);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->baud, 2400);
    EXPECT_EQ(settings->dataBits, 8);
    EXPECT_EQ(settings->parity, Parity::None);
    EXPECT_EQ(settings->stopBits, 1);
    EXPECT_FALSE(rig.link.Rts(MemoryLink::End::kPc));
    EXPECT_TRUE(rig.link.Dtr(MemoryLink::End::kPc));

    rig.Run(kReadyMs - 1);  // the 3000 ticks of the count: nothing goes out
    EXPECT_FALSE(rig.lcd.Active());
    EXPECT_TRUE(rig.sim.Frames().empty());
    EXPECT_EQ(rig.lcd.Waiting(), 2u);
    rig.Run(1);  // the 3001st tick
    EXPECT_TRUE(rig.lcd.Active());

    rig.Run(2000);
    ASSERT_EQ(rig.sim.Frames().size(), 2u);  // "Телефон выключен" to every terminal, twice
    for (int p = 0; p < lcdsim::LcdSim::kTerminals; ++p) {
        const lcdsim::Terminal& t = rig.sim.TerminalAt(p);
        EXPECT_EQ(t.frames, 2) << p;
        EXPECT_EQ(t.screen, (lcdsim::Screen{"OFF1", "OFF2", std::nullopt})) << p;
    }
    EXPECT_TRUE(rig.sim.Violations().empty()) << rig.sim.Violations().front();
    // Idle, the line asks for nothing: no tick, no turn.
    EXPECT_EQ(rig.scheduler.Waiting(), 0u);
}

TEST(LcdTerminal, MessagesBackToBackGoAsFramesWithFourIdleTurnsBetween) {
    LcdLineRig rig;
    rig.OpenAndWait();
    rig.Run(2000);
    rig.lcd.Post(7, LcdMessage::kLampOn, 0);
    rig.lcd.Post(7, LcdMessage::kLampOff, 0);
    rig.lcd.Post(2, LcdMessage::kDigit, 4);
    rig.Run(2000);
    const auto& frames = rig.sim.Frames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[2].bytes, (std::vector<uint8_t>{0x90, 7, 1, 6, 0x90}));
    EXPECT_EQ(frames[3].bytes, (std::vector<uint8_t>{0x90, 7, 1, 7, 0x90}));
    EXPECT_EQ(rig.sim.Lamp(7), std::optional<bool>(false));
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // The last byte was written one byte time before it arrived; four turns pass idle and
        // the fifth builds the next frame, whose first byte goes on a later tick.
        const int64_t lastWritten = frames[i - 1].endMs - 4;
        EXPECT_GE(rig.TurnsBetween(lastWritten, frames[i].startMs), kLcdGapTurns + 1) << i;
        EXPECT_GE(frames[i].startMs - frames[i - 1].endMs, kLcdGapTurns * 32) << i;
    }
    EXPECT_TRUE(rig.sim.Violations().empty()) << rig.sim.Violations().front();
}

TEST(LcdTerminal, NoByteIsWrittenWhileThePortStillSends) {
    // A slow line: each byte takes 7 ms, so every other tick finds the port still sending.
    lcdsim::LcdSimOptions strict;
    strict.minByteGapMs = 8;  // a byte written while the previous was in the line comes 7 ms on
    LcdLineRig rig(7, strict);
    rig.lcd.SetTexts(Sample());
    rig.OpenAndWait();
    rig.Run(3000);
    ASSERT_EQ(rig.sim.Frames().size(), 2u);
    const lcdsim::ReceivedFrame& frame = rig.sim.Frames()[0];
    EXPECT_EQ(frame.bytes.size(), 14u);
    EXPECT_EQ(frame.endMs - frame.startMs, 13 * 10);  // a byte every second tick
    EXPECT_TRUE(rig.sim.Violations().empty()) << rig.sim.Violations().front();
}

TEST(LcdTerminal, ResetTakesTheLineDownForTheCount) {
    LcdLineRig rig;
    rig.OpenAndWait();
    rig.Run(2002);  // off the 5 ms grid
    const int64_t resetAt = rig.scheduler.NowMs();
    rig.lcd.Reset();
    EXPECT_FALSE(rig.lcd.Active());
    EXPECT_FALSE(rig.link.Dtr(MemoryLink::End::kPc));
    rig.lcd.Post(3, LcdMessage::kLampOn, 0);  // lamps wait for the line

    const int64_t firstTick = resetAt + 3;  // the grid runs from the opening at 1000 ms
    const int64_t readyAt = firstTick + kLcdReadyTicks * kLcdTickMs;
    rig.Run(readyAt - 1 - resetAt);
    EXPECT_FALSE(rig.lcd.Active());
    EXPECT_EQ(rig.sim.Frames().size(), 2u);
    rig.Run(1);
    EXPECT_TRUE(rig.lcd.Active());
    EXPECT_TRUE(rig.link.Dtr(MemoryLink::End::kPc));
    rig.Run(1000);
    EXPECT_EQ(rig.sim.Lamp(3), std::optional<bool>(true));
}

// The unit forgets a frame cut short by the reset: the frame goes again whole. The unit starts
// afresh, so the greeting follows, and then the booths show their texts again.
TEST(LcdTerminal, AFrameCutByTheResetGoesAgainWhole) {
    LcdLineRig rig;
    rig.lcd.SetTexts(Sample());
    rig.OpenAndWait();
    rig.Run(2000);
    EXPECT_EQ(rig.readies, 1);
    rig.lcd.Post(5, LcdMessage::kError, 0);
    rig.Run(50);  // the turn builds it; a few bytes go
    ASSERT_TRUE(rig.lcd.Busy());
    rig.lcd.Reset();
    rig.Run(kReadyMs + 1000);
    EXPECT_EQ(rig.readies, 2);
    const auto& frames = rig.sim.Frames();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_LT(frames[2].bytes.size(), frames[3].bytes.size());  // the part before the reset
    EXPECT_EQ(frames[3].bytes.size(), 14u);
    EXPECT_EQ(rig.sim.TerminalAt(5).history.back(), (lcdsim::Screen{"OFF1", "OFF2", std::nullopt}));
    EXPECT_EQ(rig.sim.TerminalAt(5).history.rbegin()[2],
              (lcdsim::Screen{"ERR1", "ERR2", std::nullopt}));
}

TEST(LcdTerminal, APortThatCannotBeOpenedStopsTheControllerLink) {
    LcdLineRig rig;
    rig.link.Unplug();
    EXPECT_FALSE(rig.lcd.Open());
    EXPECT_EQ(rig.linkStops, 1);
    ASSERT_EQ(rig.prompt.Asked().size(), 1u);
    EXPECT_EQ(rig.prompt.Asked()[0].text, "COM-порта для ЖКИ с таким номером НЕТ!");
    EXPECT_EQ(rig.prompt.Asked()[0].caption, "Miradel");
    EXPECT_TRUE(rig.lcd.Failed());
    rig.lcd.Post(0, LcdMessage::kLampOn, 0);
    EXPECT_EQ(rig.lcd.Waiting(), 0u);
    rig.Run(20000);
    EXPECT_FALSE(rig.lcd.Active());
    EXPECT_TRUE(rig.status.Errors().empty());
}

// The adapter goes away after the start: while a frame goes out, or while the line is idle
// (the port tells of the loss). The line ends with a message; posts are dropped from then on.
TEST(LcdTerminal, ALostPortEndsTheLineCleanly) {
    for (const bool midFrame : {true, false}) {
        LcdLineRig rig;
        rig.OpenAndWait();
        rig.Run(midFrame ? 12 : 2000);
        rig.link.Unplug();
        rig.Run(100);
        ASSERT_EQ(rig.status.Errors().size(), 1u) << midFrame;
        EXPECT_EQ(rig.status.Errors()[0].rfind(kLcdLineFailed, 0), 0u) << rig.status.Errors()[0];
        EXPECT_FALSE(rig.lcd.Active());
        EXPECT_FALSE(rig.lcd.IsOpen());
        EXPECT_TRUE(rig.lcd.Failed());
        rig.lcd.Post(1, LcdMessage::kSwitchedOn, 500);
        EXPECT_EQ(rig.lcd.Waiting(), 0u);
        rig.Run(60000);
        EXPECT_EQ(rig.status.Errors().size(), 1u);
        EXPECT_EQ(rig.scheduler.Waiting(), 0u);
    }
}

TEST(LcdTerminal, ARefusedTickStopsTheLineAndIsAnErrorOnlyInNorma) {
    for (const bool normal : {true, false}) {
        LcdLineRig rig;
        rig.normal = normal;
        rig.restingTurn = false;  // the turn re-arms only after the refused count
        rig.scheduler.RefuseNext(1);
        rig.lcd.Open();
        const std::vector<std::string> expected =
            normal ? std::vector<std::string>{"Error Set Timer LCD!"} : std::vector<std::string>{};
        EXPECT_EQ(rig.status.Errors(), expected);
        rig.Run(20000);
        EXPECT_FALSE(rig.lcd.Active());
        EXPECT_TRUE(rig.sim.Frames().empty());
    }
}

TEST(LcdTerminal, DigitPacketsReachTheBoothsAndGarbageIsDropped) {
    LcdLineRig rig;
    rig.OpenAndWait();
    rig.sim.SendBytes({0x00, 0xFF, 0x90});
    rig.sim.SendDigit(3, 5, 1, 2);
    rig.sim.SendDigit(3, 15);
    rig.sim.SendBytes({0x7E, 1, 2, 3, 5, 12});  // bad checksum
    rig.sim.SendDigit(16, 1);                   // nobody
    rig.sim.SendDigit(9, 13);                   // nothing
    rig.Run(200);
    EXPECT_EQ(rig.booths.events, (std::vector<Event>{{3, BoothEvent::kDigit, 5},
                                                     {3, BoothEvent::kPolarityReversal, 0}}));
    EXPECT_EQ(rig.lcd.Receiver().Dropped(), 4u);

    rig.dtmf = false;  // "Вкл. DTMF" off: what comes is read and dropped
    rig.sim.SendDigit(4, 1);
    rig.Run(200);
    EXPECT_EQ(rig.booths.events.size(), 2u);
    EXPECT_EQ(rig.link.BytesUnread(MemoryLink::End::kDevice), 0u);
}

TEST(LcdTerminal, PacketsWaitInThePortWhileTheLineIsInactive) {
    LcdLineRig rig;
    rig.lcd.Open();
    rig.Run(100);
    rig.sim.SendDigit(1, 2);
    rig.Run(kReadyMs - 101);
    EXPECT_TRUE(rig.booths.events.empty());
    rig.Run(1);
    EXPECT_EQ(rig.booths.events, (std::vector<Event>{{1, BoothEvent::kDigit, 2}}));
}

TEST(LcdTerminal, StopEndsTheTick) {
    LcdLineRig rig;
    rig.OpenAndWait();
    rig.Run(12);
    ASSERT_TRUE(rig.lcd.Busy());
    rig.lcd.Stop();
    auto received = [&rig] {
        rig.sim.Flush();
        std::size_t bytes = 0;
        for (const lcdsim::ReceivedFrame& f : rig.sim.Frames()) {
            bytes += f.bytes.size();
        }
        return bytes;
    };
    rig.Run(10);  // the byte on its way arrives
    const std::size_t before = received();
    rig.lcd.Post(0, LcdMessage::kLampOn, 0);
    rig.Run(5000);
    EXPECT_EQ(received(), before);
    EXPECT_EQ(rig.scheduler.Waiting(), 0u);
}

// Lamp commands wait for a line that may never come; the queue stays bounded.
TEST(LcdTerminal, TheQueueKeepsItsBound) {
    LcdLineRig rig;
    for (std::size_t i = 0; i < kLcdQueueLimit + 100; ++i) {
        rig.lcd.Post(static_cast<uint8_t>(i % 100), LcdMessage::kLampOn, 0);
    }
    EXPECT_EQ(rig.lcd.Waiting(), kLcdQueueLimit);
}

TEST(LcdTerminal, HandEditedTextsKeepFramesWithinTheBuffer) {
    LcdLineRig rig;
    LcdTexts odd = ParseLcdTexts(std::string(300, '\xC0') + "\n" + std::string(300, '\x90'));
    odd.lines[kTextOn1] = std::string(90, 'x');  // even a text set directly is cut
    rig.lcd.SetTexts(odd);
    rig.OpenAndWait();
    rig.lcd.Post(0, LcdMessage::kSwitchedOn, 123456);
    rig.Run(3000);
    ASSERT_EQ(rig.sim.Frames().size(), 3u);
    EXPECT_EQ(rig.sim.Frames()[0].bytes.size(), 46u);
    EXPECT_LE(rig.sim.Frames()[2].bytes.size(), kLcdFrameCapacity);
    EXPECT_EQ(rig.sim.TerminalAt(0).screen.line2, "       1234.56");
}

}  // namespace
}  // namespace miradel
