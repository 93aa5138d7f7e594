/*
 * Checks how a cut frame from the controller becomes calls on a MessageTarget, and whether it must
 * be confirmed. That answer is the boolean both DispatchMessage and FrameProcessor::Process
 * return. Line messages raise booth events and are confirmed even when ignored; the
 * acknowledgement and the controller's stop are not confirmed, while its time-out is.
 * FrameProcessor adds a checksum test and a count of bad frames in a row in front of dispatch.
 * StrictMock fails on any unexpected call, so cases that expect no event also prove nothing else
 * was called.
 */
#include "controller/MessageDispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "controller/ControllerFrames.h"
#include "controller/FrameReceiver.h"
#include "controller/HexBytes.h"

namespace miradel {
namespace {

using testing::HexBytes;
using testing::HexFrame;
using ::testing::InSequence;
using ::testing::StrictMock;

class MockTarget : public MessageTarget {
  public:
    MOCK_METHOD(void, Acknowledge, (), (override));
    MOCK_METHOD(void, DeliverBoothEvent, (int panelIndex, BoothEvent event, int argument),
                (override));
    MOCK_METHOD(void, NoteLinkCounters, (), (override));
    MOCK_METHOD(void, StopLink, (int reason), (override));
};

struct ExpectedEvent {
    int panel;
    BoothEvent event;
    int argument;
};

struct DispatchCase {
    const char* name;
    // EncodeFrame wraps these bytes with the start byte, length and checksum, so each case reaches
    // dispatch as a valid frame.
    std::vector<uint8_t> data;  // code and arguments
    std::optional<ExpectedEvent> event;
};

TEST(MessageDispatch, LineMessagesRaiseBoothEventsAndAreConfirmed) {
    // Code 0x45 carries a line state: 0 is down, 1 up, 2 reversed polarity, and anything else
    // raises no event. Lines run 0 to 15, and a message missing an argument raises nothing.
    const DispatchCase cases[] = {
        {"A handset up", {0x41, 3}, ExpectedEvent{3, BoothEvent::kHandsetUp, 0}},
        {"B handset down", {0x42, 0}, ExpectedEvent{0, BoothEvent::kHandsetDown, 0}},
        {"C digit 0 arrives as 10", {0x43, 15, 10}, ExpectedEvent{15, BoothEvent::kDigit, 10}},
        {"D polarity reversal", {0x44, 7}, ExpectedEvent{7, BoothEvent::kPolarityReversal, 0}},
        {"E handset down", {0x45, 2, 0}, ExpectedEvent{2, BoothEvent::kHandsetDown, 0}},
        {"E handset up", {0x45, 2, 1}, ExpectedEvent{2, BoothEvent::kHandsetUp, 0}},
        {"E reversed polarity", {0x45, 2, 2}, ExpectedEvent{2, BoothEvent::kPolarityReversal, 0}},
        {"E unknown state", {0x45, 2, 7}, std::nullopt},
        {"F inductor", {0x46, 1}, ExpectedEvent{1, BoothEvent::kInductor, 0}},
        {"line above 15", {0x41, 16}, std::nullopt},
        {"line missing", {0x41}, std::nullopt},
        {"digit missing", {0x43, 3}, std::nullopt},
        {"state missing", {0x45, 3}, std::nullopt},
        {"FE no action", {0xFE}, std::nullopt},
        {"unlisted code", {0x99, 3, 1}, std::nullopt},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        StrictMock<MockTarget> target;
        if (c.event) {
            EXPECT_CALL(target,
                        DeliverBoothEvent(c.event->panel, c.event->event, c.event->argument));
        }
        // Every case here, including those that raise nothing, asks for a confirmation.
        EXPECT_TRUE(DispatchMessage(EncodeFrame(c.data), target));
    }
}

TEST(MessageDispatch, AcknowledgementIsNotConfirmed) {
    StrictMock<MockTarget> target;
    EXPECT_CALL(target, Acknowledge());
    EXPECT_FALSE(DispatchMessage(AcknowledgementFrame(), target));
}

TEST(MessageDispatch, StopFromControllerStopsLinkWithoutConfirmation) {
    StrictMock<MockTarget> target;
    // InSequence requires the counters to be noted before the link is stopped.
    InSequence order;
    EXPECT_CALL(target, NoteLinkCounters());
    EXPECT_CALL(target, StopLink(MessageTarget::kStopByController));
    EXPECT_FALSE(DispatchMessage(EncodeFrame({0xFC}), target));
}

TEST(MessageDispatch, TimeOutStopsLinkAndIsConfirmed) {
    StrictMock<MockTarget> target;
    InSequence order;
    EXPECT_CALL(target, NoteLinkCounters());
    EXPECT_CALL(target, StopLink(MessageTarget::kStopTimeOut));
    EXPECT_TRUE(DispatchMessage(EncodeFrame({0xFD}), target));
}

TEST(FrameProcessor, HandsetUpFromTheWireRaisesEventThenAsksForConfirmation) {
    StrictMock<MockTarget> target;
    FrameReceiver receiver;
    FrameProcessor processor;
    std::vector<Frame> confirmations;
    // The event must be delivered before the processor's answer leads to a confirmation, so the
    // booth learns of the handset first.
    EXPECT_CALL(target, DeliverBoothEvent(3, BoothEvent::kHandsetUp, 0)).WillOnce([&] {
        EXPECT_TRUE(confirmations.empty());
    });
    for (uint8_t byte : HexBytes("7E 03 41 03 47")) {
        const ReceiveOutcome outcome = receiver.FeedByte(byte);
        // Only complete frames reach the processor; the receiver holds the bytes before the last
        // one.
        if (outcome.kind == ReceiveKind::kFrame && processor.Process(outcome.bytes, target)) {
            confirmations.push_back(ConfirmationFrame());
        }
    }
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0], HexFrame("7E 02 14 16"));
}

TEST(FrameProcessor, OnlyTheThirdBadFrameInARowIsConfirmed) {
    StrictMock<MockTarget> target;
    FrameProcessor processor;
    // The zero checksum makes the frame bad, and bad frames call nothing on the strict mock.
    const Frame bad = HexFrame("7E 03 41 03 00");
    EXPECT_FALSE(processor.Process(bad, target));
    EXPECT_FALSE(processor.Process(bad, target));
    // The third bad frame in a row asks for a confirmation and resets the count to zero, so the
    // fourth starts a new run.
    EXPECT_TRUE(processor.Process(bad, target));
    EXPECT_EQ(processor.ConsecutiveBadFrames(), 0);
    EXPECT_FALSE(processor.Process(bad, target));
}

TEST(FrameProcessor, GoodFrameRestartsTheBadCount) {
    StrictMock<MockTarget> target;
    FrameProcessor processor;
    const Frame bad = HexFrame("7E 03 41 03 00");
    EXPECT_CALL(target, DeliverBoothEvent(3, BoothEvent::kHandsetUp, 0));
    EXPECT_FALSE(processor.Process(bad, target));
    EXPECT_FALSE(processor.Process(bad, target));
    // The good frame is dispatched and confirmed and clears the count, so the two bad frames after
    // it stay below three and are not confirmed.
    EXPECT_TRUE(processor.Process(HexFrame("7E 03 41 03 47"), target));
    EXPECT_FALSE(processor.Process(bad, target));
    EXPECT_FALSE(processor.Process(bad, target));
}

}  // namespace
}  // namespace miradel
