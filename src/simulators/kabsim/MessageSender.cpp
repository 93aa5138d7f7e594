/*
 * Runs the controller's outgoing messages. Queue encodes them into a deque, and Tick moves the
 * front one into a single in-flight slot and hands it to the send callback; later Ticks repeat it
 * each time repeatAtMs passes. Confirm empties the slot, and RestartTimeout pushes its deadline
 * back. While silent, a due repeat is only marked and is sent later. Once the attempts exceed
 * maxRepeats, the give-up callback gets the frame and the next message moves up.
 */
#include "MessageSender.h"

#include <cstdint>
#include <utility>

#include "common/ControllerCodes.h"

namespace miradel::kabsim {

namespace {

Frame WithBadChecksum(const Frame& frame) {
    std::vector<uint8_t> bytes(frame.Bytes().begin(), frame.Bytes().end());
    // Adding one to the last byte (0xFF wraps to 0x00) makes it differ from the encoded value, so
    // the frame goes out with a wrong checksum.
    bytes.back() = static_cast<uint8_t>(bytes.back() + 1);
    return Frame(bytes);
}

// The PC never confirms the stop message, so waiting for it would only repeat it.
bool AwaitsConfirmation(const Frame& frame) {
    // Byte 2 of the encoded frame is compared with the stop code.
    return frame.At(2) != static_cast<uint8_t>(MessageCode::kStopExchange);
}

}  // namespace

MessageSender::MessageSender(SenderOptions options, SendFunction send, GiveUpFunction giveUp)
    : options_(options), send_(std::move(send)), giveUp_(std::move(giveUp)) {}

void MessageSender::Queue(std::span<const uint8_t> data) {
    const Frame frame = EncodeFrame(data);
    // An empty frame from EncodeFrame means the data was refused, so nothing is queued and nothing
    // is reported.
    if (!frame.Empty()) {
        queue_.push_back(frame);
    }
}

bool MessageSender::Confirm(int64_t nowMs) {
    // An empty slot, or a message that has not been sent yet, means the confirmation cannot be for
    // anything in flight.
    if (!inFlight_ || inFlight_->attempts == 0) {
        return false;
    }
    inFlight_.reset();
    // Ticking at once sends the next queued message without waiting for the owner's next poll.
    Tick(nowMs);
    return true;
}

void MessageSender::RestartTimeout(int64_t nowMs) {
    if (inFlight_ && inFlight_->attempts > 0) {
        inFlight_->repeatAtMs = nowMs + options_.repeatTimeoutMs;
    }
}

void MessageSender::SetSilent(bool silent) {
    silent_ = silent;
}

void MessageSender::Send(int64_t nowMs) {
    InFlight& message = *inFlight_;
    ++message.attempts;
    message.needsSend = false;
    message.repeatAtMs = nowMs + options_.repeatTimeoutMs;
    const bool corrupt = corruptLeft_ > 0;
    if (corrupt) {
        --corruptLeft_;
    }
    const Frame frame = message.frame;
    const int attempt = message.attempts;
    // The stop message leaves the slot before the callback runs, so it is never repeated and a
    // later confirmation counts as stray.
    if (!AwaitsConfirmation(frame)) {
        inFlight_.reset();
    }
    send_(corrupt ? WithBadChecksum(frame) : frame, attempt, corrupt);
}

std::optional<int64_t> MessageSender::NextDueMs() const {
    if (silent_) {
        return std::nullopt;  // what fell due meanwhile goes when silence ends
    }
    if (!inFlight_) {
        // INT64_MIN means due now, since every nowMs is past it.
        return queue_.empty() ? std::nullopt : std::optional<int64_t>(INT64_MIN);
    }
    return inFlight_->needsSend ? INT64_MIN : inFlight_->repeatAtMs;
}

void MessageSender::Tick(int64_t nowMs) {
    // Bounded: each round either sends once or retires a message.
    for (;;) {
        if (silent_) {
            // While silent, a repeat that falls due is only flagged, and needsSend then forces an
            // immediate send on the first Tick after silence ends.
            if (inFlight_ && inFlight_->repeatAtMs <= nowMs) {
                inFlight_->needsSend = true;
            }
            return;
        }
        if (!inFlight_) {
            if (queue_.empty()) {
                return;
            }
            inFlight_ = InFlight{queue_.front()};
            queue_.pop_front();
        }
        if (!inFlight_->needsSend && inFlight_->repeatAtMs > nowMs) {
            return;
        }
        // With maxRepeats 10, sends 1 to 11 go out. At the next due time attempts is 11, which is
        // more than 10, so the message is given up, and the loop goes on to the next queued
        // message in the same Tick.
        if (inFlight_->attempts > options_.maxRepeats) {
            const InFlight lost = *inFlight_;
            inFlight_.reset();
            giveUp_(lost.frame, lost.attempts);
            continue;
        }
        Send(nowMs);
        return;
    }
}

}  // namespace miradel::kabsim
