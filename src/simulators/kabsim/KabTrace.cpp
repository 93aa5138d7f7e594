/*
 * Turns each KabEvent into one log line: a signed seconds stamp relative to a chosen origin, then
 * a direction-tagged frame text from DescribeFrame with the raw bytes in hex, and a note on what
 * the simulator did with them. What the PC sent is described with kSent, and acknowledgements,
 * messages and give-ups with kReceived, so each line shows the PC's point of view.
 */
#include "KabTrace.h"

#include <cstdio>

#include "controller/FrameDescription.h"
#include "controller/PortFault.h"

namespace miradel::kabsim {

namespace {

// Upper-case two-digit hex pairs with single spaces between them: {0x7E, 0x03} gives "7E 03", and
// an empty vector gives an empty string.
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%.2X", byte);
        text += text.empty() ? "" : " ";
        text += pair;
    }
    return text;
}

std::string Seconds(int64_t ms) {
    char text[32];
    // The sign is printed on its own so both parts stay non-negative: -1500 ms becomes "-
    // 1.500", where dividing the negative value directly would give "-1.-500".
    const int64_t magnitude = ms < 0 ? -ms : ms;
    std::snprintf(text, sizeof text, "%s%4lld.%03lld", ms < 0 ? "-" : "",
                  static_cast<long long>(magnitude / 1000),
                  static_cast<long long>(magnitude % 1000));
    return text;
}

std::string FrameLine(const KabEvent& event, FrameDirection direction) {
    return DescribeFrame(Frame(event.bytes), direction) + "  [" + Hex(event.bytes) + "]";
}

}  // namespace

std::string DescribeEvent(const KabEvent& event, int64_t originMs) {
    std::string text = Seconds(event.atMs - originMs) + " ";
    switch (event.kind) {
        case KabEventKind::kFrameIn:
            return text + FrameLine(event, FrameDirection::kSent);
        case KabEventKind::kBadFrameIn:
            return text + FrameLine(event, FrameDirection::kSent) +
                   "  bad checksum, not acknowledged";
        case KabEventKind::kRejectedIn:
            return text + DescribeRejected(event.bytes) + " dropped";
        case KabEventKind::kAckOut:
            return text + FrameLine(event, FrameDirection::kReceived);
        case KabEventKind::kMessageOut:
            text += FrameLine(event, FrameDirection::kReceived);
            // Attempt 1 is the first send, so attempt 3 prints "repeat 2".
            if (event.attempt > 1) {
                text += "  repeat " + std::to_string(event.attempt - 1);
            }
            if (event.corrupt) {
                text += "  bad checksum on purpose";
            }
            return text;
        case KabEventKind::kGarbageOut:
            return text + "-> garbage  [" + Hex(event.bytes) + "]";
        case KabEventKind::kGaveUp:
            // For kGaveUp the attempt field holds the total number of sends, first one included.
            return text + "never confirmed after " + std::to_string(event.attempt) +
                   " sends: " + FrameLine(event, FrameDirection::kReceived);
        case KabEventKind::kLineError:
            return text + "line error: " + std::string(PortFaultWord(event.faults));
    }
    return text;
}

}  // namespace miradel::kabsim
