/*
 * Turns the data of a frame into calls on a MessageTarget: byte 0 is the message code, and line
 * messages carry the line in byte 1 and, for digits and line states, an argument in byte 2.
 * DispatchMessage returns whether the message must be confirmed: acknowledgements and
 * stop-exchange are not, while every other code, an empty frame and an unknown code are.
 * FrameProcessor checks the checksum first and counts bad frames in a row before anything is
 * dispatched.
 */
#include "controller/MessageDispatch.h"

#include <optional>
#include <span>

#include "common/ControllerCodes.h"

namespace miradel {

namespace {

// The booth event a line-state answer stands for, if any: the one place a state read from the
// wire becomes an event.
std::optional<BoothEvent> EventForLineState(uint8_t state) {
    // Any other state delivers no event, but the message is still confirmed.
    switch (state) {
        case 0:
            return BoothEvent::kHandsetDown;
        case 1:
            return BoothEvent::kHandsetUp;
        case 2:
            return BoothEvent::kPolarityReversal;
        default:
            return std::nullopt;
    }
}

// Delivers the booth event of a line message: code, line and, where needed, one argument.
void DispatchLineMessage(MessageCode code, std::span<const uint8_t> data, MessageTarget& target) {
    const bool needsArgument = code == MessageCode::kDigit || code == MessageCode::kLineState;
    // A digit needs three bytes, so the data {kDigit, 4} is ignored here, yet DispatchMessage
    // still asks for its confirmation.
    if (data.size() < (needsArgument ? 3u : 2u) || data[1] >= kBoothCount) {
        return;
    }
    const int line = data[1];
    switch (code) {
        case MessageCode::kHandsetUp:
            target.DeliverBoothEvent(line, BoothEvent::kHandsetUp, 0);
            break;
        case MessageCode::kHandsetDown:
            target.DeliverBoothEvent(line, BoothEvent::kHandsetDown, 0);
            break;
        case MessageCode::kDigit:
            // The digit byte is passed on without a range check.
            target.DeliverBoothEvent(line, BoothEvent::kDigit, data[2]);
            break;
        case MessageCode::kPolarityReversal:
            target.DeliverBoothEvent(line, BoothEvent::kPolarityReversal, 0);
            break;
        case MessageCode::kLineState:
            if (std::optional<BoothEvent> event = EventForLineState(data[2])) {
                target.DeliverBoothEvent(line, *event, 0);
            }
            break;
        case MessageCode::kInductor:
            target.DeliverBoothEvent(line, BoothEvent::kInductor, 0);
            break;
        default:
            break;
    }
}

}  // namespace

bool DispatchMessage(const Frame& frame, MessageTarget& target) {
    const std::span<const uint8_t> data = FrameData(frame);
    // A frame without data is confirmed and does nothing.
    if (data.empty()) {
        return true;
    }
    const auto code = static_cast<MessageCode>(data[0]);
    switch (code) {
        case MessageCode::kAcknowledgement:
            target.Acknowledge();
            return false;
        case MessageCode::kHandsetUp:
        case MessageCode::kHandsetDown:
        case MessageCode::kDigit:
        case MessageCode::kPolarityReversal:
        case MessageCode::kLineState:
        case MessageCode::kInductor:
            DispatchLineMessage(code, data, target);
            return true;
        case MessageCode::kStopExchange:
            // The counters are noted before StopLink, the order the target expects.
            target.NoteLinkCounters();
            target.StopLink(MessageTarget::kStopByController);
            return false;
        case MessageCode::kTimeOut:
            // Confirmed like any other message; the confirmation goes out once the exchange
            // runs again.
            target.NoteLinkCounters();
            target.StopLink(MessageTarget::kStopTimeOut);
            return true;
        default:
            return true;
    }
}

bool FrameProcessor::Process(const Frame& frame, MessageTarget& target) {
    if (!CheckFrame(frame)) {
        // Two bad frames return false. The third resets the count and returns true, and any good
        // frame between them starts the count over.
        if (++consecutiveBad_ < kBadFramesBeforeConfirm) {
            return false;
        }
        consecutiveBad_ = 0;
        return true;
    }
    consecutiveBad_ = 0;
    return DispatchMessage(frame, target);
}

}  // namespace miradel
