/*
 * Turns debug-window actions into booth events and exchange calls that run on the engine thread,
 * posted through the scheduler as lambdas capturing this. The imitator reads a panel number from
 * imitatorText_, maps the pressed button to a booth event and argument, and delivers it only while
 * the exchange reports an abnormal state, checked once on the caller's side and again when the
 * posted task runs.
 */
#include "controller/ControllerDebugModel.h"

#include <charconv>

namespace miradel {

namespace {

// Digit0 carries argument 10; any other unlisted button is taken as a digit whose argument is its
// enumerator value plus one, e.g. value 4 gives 5.
std::pair<BoothEvent, int32_t> EventOf(ImitatorButton button) {
    switch (button) {
        case ImitatorButton::Digit0:
            return {BoothEvent::kDigit, 10};
        case ImitatorButton::HandsetUp:
            return {BoothEvent::kHandsetUp, 0};
        case ImitatorButton::HandsetDown:
            return {BoothEvent::kHandsetDown, 0};
        case ImitatorButton::Polarity:
            return {BoothEvent::kPolarityReversal, 0};
        case ImitatorButton::SecondTick:
            return {BoothEvent::kSecondTick, 0};
        default:
            return {BoothEvent::kDigit, static_cast<int32_t>(button) + 1};
    }
}

}  // namespace

ControllerDebugModel::ControllerDebugModel(Scheduler& engine, ControllerExchange& exchange,
                                           ExchangeDebugView& view, BoothEventSink& booths)
    : engine_(engine), exchange_(exchange), view_(view), booths_(booths) {}

void ControllerDebugModel::ClearError() {
    view_.ClearErrors();
    // The view's errors clear at once on the caller's thread; the send-delay reset waits for the
    // engine.
    engine_.Post([this] { exchange_.ClearSendDelay(); });
}

void ControllerDebugModel::Confirm() {
    engine_.Post([this] { exchange_.OweConfirmation(); });
}

void ControllerDebugModel::CallBooths12() {
    engine_.Post([this] {
        booths_.RaiseBoothEvent(0, BoothEvent::kInductor, 0);
        booths_.RaiseBoothEvent(1, BoothEvent::kInductor, 0);
    });
}

void ControllerDebugModel::ReleaseBooths12() {
    engine_.Post([this] {
        booths_.RaiseBoothEvent(0, BoothEvent::kHandsetDown, 0);
        booths_.RaiseBoothEvent(1, BoothEvent::kHandsetDown, 0);
    });
}

// Only spaces are trimmed, and the rest must be all digits within 0..kBoothCount-1: " 3 " gives 3,
// while "3a", "", "-1" and "+3" give nullopt.
std::optional<int> ControllerDebugModel::ParseLine(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value >= kBoothCount) {
        return std::nullopt;
    }
    return value;
}

bool ControllerDebugModel::Imitate(ImitatorButton button) {
    const std::optional<int> line = ParseLine(imitatorText_);
    // A false return means nothing was posted.
    if (!line || !exchange_.Abnormal()) {
        return false;
    }
    const auto [boothEvent, boothArgument] = EventOf(button);
    const int panel = *line;
    // Plain copies: clang 14 does not let a lambda capture structured bindings.
    const BoothEvent event = boothEvent;
    const int32_t argument = boothArgument;
    engine_.Post([this, panel, event, argument] {
        // Checked again on the engine thread: the link may have come back meanwhile.
        if (exchange_.Abnormal()) {
            booths_.RaiseBoothEvent(panel, event, argument);
        }
    });
    return true;
}

}  // namespace miradel
