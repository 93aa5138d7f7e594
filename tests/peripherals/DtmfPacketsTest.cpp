/*
 * Checks how DtmfReceiver turns a byte stream into packets and how DeliverDtmf turns each packet
 * into booth events. Bytes are fed one at a time, and DtmfBooths records in order what reaches the
 * booths. A packet is 0x7E, four bytes whose third is the booth position and fourth the code, then
 * a checksum equal to their sum taken as signed bytes: 1 + 2 + 3 + 5 = 11. Error and Dropped
 * follow what the receiver refused.
 */
#include "peripherals/DtmfPackets.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace miradel {
namespace {

// Keeps every event in arrival order, so a case compares the whole list.
class DtmfBooths final : public BoothEventSink {
  public:
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) override {
        events.emplace_back(panel, event, argument);
    }
    std::vector<std::tuple<int, BoothEvent, int32_t>> events;
};

using Event = std::tuple<int, BoothEvent, int32_t>;

struct PacketCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<Event> expected;
};

TEST(DtmfPackets, PacketsAndWhatTheBoothsGet) {
    const PacketCase cases[] = {
        {"digit 5 for booth 3", {0x7E, 1, 2, 3, 5, 11}, {{3, BoothEvent::kDigit, 5}}},
        {"a wrong checksum is dropped", {0x7E, 1, 2, 3, 5, 12}, {}},
        {"code 10 is the digit 0", {0x7E, 0, 0, 0, 10, 10}, {{0, BoothEvent::kDigit, 10}}},
        {"code 15 is the polarity reversal",
         {0x7E, 0, 0, 4, 15, 19},
         {{4, BoothEvent::kPolarityReversal, 0}}},
        {"code 12 is nothing", {0x7E, 0, 0, 4, 12, 16}, {}},
        {"codes no detector sends are nothing", {0x7E, 0, 0, 4, 0, 4}, {}},
        {"position 16 is nobody", {0x7E, 0, 0, 16, 1, 17}, {}},
        {"a negative position is nobody", {0x7E, 0, 0, 0xFF, 2, 1}, {}},
        {"bytes 1 and 2 count as signed bytes",
         {0x7E, 0xFF, 0x01, 2, 3, 5},
         {{2, BoothEvent::kDigit, 3}}},
        {"garbage before a packet is dropped",
         {0x00, 0x41, 0x90, 0x7E, 1, 2, 3, 5, 11},
         {{3, BoothEvent::kDigit, 5}}},
        {"a bad packet costs only itself",
         {0x7E, 1, 2, 3, 5, 99, 0x7E, 0, 0, 15, 9, 24},
         {{15, BoothEvent::kDigit, 9}}},
        {"a \"~\" inside a packet is one of its bytes",
         {0x7E, 0x7E, 0, 0, 1, 0x7F},
         {{0, BoothEvent::kDigit, 1}}},
        {"an unfinished packet delivers nothing", {0x7E, 1, 2, 3, 5}, {}},
    };
    for (const PacketCase& c : cases) {
        // A fresh receiver and sink per case, so no half packet carries over.
        DtmfReceiver receiver;
        DtmfBooths booths;
        for (const uint8_t byte : c.bytes) {
            // Feed returns nothing until a whole packet has arrived.
            if (const auto packet = receiver.Feed(byte)) {
                DeliverDtmf(*packet, booths);
            }
        }
        EXPECT_EQ(booths.events, c.expected) << c.name;
    }
}

// The sum is not reduced modulo 256: bytes summing above 127 fit no checksum byte.
TEST(DtmfPackets, BytesSummingAbove127NeverPass) {
    // 100 + 20 + 3 + 5 = 128, one past the largest checksum.
    EXPECT_FALSE(DtmfChecksum(100, 20, 3, 5).has_value());
    // All 256 checksum bytes are tried, so none is accepted by wrapping around.
    for (int check = 0; check < 256; ++check) {
        DtmfReceiver receiver;
        std::optional<DtmfPacket> packet;
        for (const int byte : {0x7E, 100, 20, 3, 5, check}) {
            packet = receiver.Feed(static_cast<uint8_t>(byte));
        }
        EXPECT_FALSE(packet.has_value()) << check;
        EXPECT_TRUE(receiver.Error());
    }
}

TEST(DtmfPackets, ErrorFlagFollowsTheLastPacket) {
    DtmfReceiver receiver;
    // A stray byte outside a packet sets Error. The good packet after it clears Error, while
    // Dropped keeps its count of 1.
    receiver.Feed(0x41);
    EXPECT_TRUE(receiver.Error());
    for (const int byte : {0x7E, 1, 2, 3, 5, 11}) {
        receiver.Feed(static_cast<uint8_t>(byte));
    }
    EXPECT_FALSE(receiver.Error());
    EXPECT_EQ(receiver.Dropped(), 1u);
    EXPECT_EQ(DtmfChecksum(1, 2, 3, 5), std::optional<uint8_t>(11));
}

}  // namespace
}  // namespace miradel
