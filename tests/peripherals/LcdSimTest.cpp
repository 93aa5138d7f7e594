#include <gtest/gtest.h>

#include "LcdLineRig.h"

namespace miradel {
namespace {

using testing::LcdLineRig;

// The simulator against bytes written by hand at the office's end.
struct HandRig {
    HandRig() : link(clock, 4), sim(scheduler, link.DeviceEnd()) {
        EXPECT_TRUE(link.PcEnd().Open(kLcdLineSettings));
        sim.Start();
    }
    // Writes the bytes one per `everyMs`, as a paced line would.
    void Paced(const std::vector<uint8_t>& bytes, int64_t everyMs = 5) {
        for (const uint8_t b : bytes) {
            link.PcEnd().Write({&b, 1});
            scheduler.RunFor(everyMs);
        }
    }
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    MemoryLink link;
    lcdsim::LcdSim sim;
};

TEST(LcdSim, DecodesFramesThatHoldTheirOwnDelimiters) {
    HandRig rig;
    // "Разговор" in Windows-1251 after a counter of 400 s (0x01 0x90).
    rig.Paced({0x90, 2, 1, 5, 0x01, 0x90, 0xD0, 0xE0, 0xE7, 0xE3, 0xEE, 0xE2, 0xEE, 0xF0, 0x90});
    rig.scheduler.RunFor(200);
    rig.Paced({0x90, 2, 2, 2, '7', 0x90});
    rig.scheduler.RunFor(200);
    rig.Paced({0x90, 40, 1, 6, 0x90});
    rig.scheduler.RunFor(200);
    rig.Paced({0x90, 0xFF, 1, 0, 'A', 0x8A, 'B', 0x90});
    rig.scheduler.RunFor(200);
    ASSERT_EQ(rig.sim.Frames().size(), 4u);
    const auto& history = rig.sim.TerminalAt(2).history;
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0], (lcdsim::Screen{"Разговор", "", 400}));
    EXPECT_EQ(history[1], (lcdsim::Screen{"Разговор", "7", 400}));
    EXPECT_EQ(history[2], (lcdsim::Screen{"A", "B", std::nullopt}));
    EXPECT_EQ(rig.sim.TerminalAt(15).screen, (lcdsim::Screen{"A", "B", std::nullopt}));
    EXPECT_EQ(rig.sim.Lamp(40), std::optional<bool>(true));
    EXPECT_TRUE(rig.sim.Violations().empty());
}

TEST(LcdSim, ReportsBytesAndFramesThatComeTooSoon) {
    HandRig rig;
    const std::vector<uint8_t> frame{0x90, 1, 1, 7, 0x90};
    rig.link.PcEnd().Write(frame);  // all at once: each byte written while one was in the line
    rig.scheduler.RunFor(100);
    ASSERT_EQ(rig.sim.Violations().size(), 4u);
    EXPECT_NE(rig.sim.Violations()[0].find("written while"), std::string::npos);
    rig.Paced(frame);  // paced, but only 80 ms after the previous frame
    rig.scheduler.RunFor(200);
    ASSERT_EQ(rig.sim.Violations().size(), 5u);
    EXPECT_NE(rig.sim.Violations()[4].find("too soon"), std::string::npos);
    EXPECT_EQ(rig.sim.Frames().size(), 2u);
}

TEST(LcdSim, SendsGoodAndBadPackets) {
    HandRig rig;
    rig.sim.SendDigit(3, 5, 1, 2);
    rig.sim.SendBytes({0x7E, 1, 2, 3, 5, 12});
    rig.scheduler.RunFor(100);
    std::vector<uint8_t> got(32);
    got.resize(rig.link.PcEnd().Read(got));
    EXPECT_EQ(got, (std::vector<uint8_t>{0x7E, 1, 2, 3, 5, 11, 0x7E, 1, 2, 3, 5, 12}));
    EXPECT_EQ(rig.sim.Counters().packetsSent, 1);
}

}  // namespace
}  // namespace miradel
