/*
 * Builds the byte frame of one queued LCD message. The message type picks the command group and
 * command, and a FrameText collects the delimiter, placeholder bytes and the payload texts or
 * digit. After Close, the real address, command and talk counter are written over the
 * placeholders, so those bytes may be zero even though FrameText drops zero bytes.
 */
#include "peripherals/LcdFrames.h"

#include <cstdio>
#include <string_view>

namespace miradel {

namespace {

// Byte would drop a zero, so 255 reserves the index. BuildLcdFrame overwrites bytes 1 and 3, and
// bytes 4 and 5 of the talk frame.
constexpr uint8_t kPlaceholder = 255;  // holds a place that may end up zero

// A frame as the zero-terminated assembly makes it: each piece is appended up to its first
// zero byte, and one byte is always kept for the closing delimiter.
class FrameText {
  public:
    void Byte(uint8_t byte) {
        // Stops at one byte below kLcdFrameCapacity so that the delimiter added by Close still
        // fits. Any bytes past that point are cut without notice.
        if (byte != 0 && bytes_.size() < kLcdFrameCapacity - 1) {
            bytes_.push_back(byte);
        }
    }
    void Text(std::string_view text) {
        for (const char c : text) {
            if (c == '\0') {
                return;
            }
            Byte(static_cast<uint8_t>(c));
        }
    }
    std::vector<uint8_t> Close() {
        bytes_.push_back(kLcdFrameDelimiter);
        return std::move(bytes_);
    }

  private:
    std::vector<uint8_t> bytes_;
};

// Only the low byte counts: 5 gives 53, the character '5', while 208 wraps to 0, which Byte then
// drops.
uint8_t DigitCharacter(int32_t value) {
    return static_cast<uint8_t>(static_cast<uint8_t>(value & 0xFF) + 48);
}

std::string AmountText(int32_t value) {
    char text[32];
    // The value is in hundredths: 1250 prints "12.50" and 7 prints "0.07".
    std::snprintf(text, sizeof text, "%d.%.2d", value / 100, value % 100);
    return text;
}

}  // namespace

std::vector<uint8_t> BuildLcdFrame(const MLCD& message, const LcdTexts& texts) {
    uint8_t address = message.address;
    uint8_t group = kLcdGroupText;
    uint8_t command = kLcdCommandText;
    bool counter = false;

    FrameText frame;
    auto twoLines = [&frame](std::string_view first, std::string_view second) {
        frame.Text(first);
        frame.Byte(kLcdLineBreak);
        frame.Text(second);
    };
    switch (message.type) {
        case LcdMessage::kSwitchedOff:
        case LcdMessage::kSwitchedOn:
        case LcdMessage::kHandsetUp:
        case LcdMessage::kFirstDigit:
        case LcdMessage::kError:
        case LcdMessage::kAdvanceUsedUp:
            break;
        case LcdMessage::kTalk:
            command = kLcdCommandTalk;
            counter = true;
            break;
        case LcdMessage::kDigit:
            group = kLcdGroupDigit;
            command = kLcdCommandAppendDigit;
            break;
        case LcdMessage::kLampOff:
            command = kLcdCommandLampOff;
            break;
        case LcdMessage::kLampOn:
            command = kLcdCommandLampOn;
            break;
        case LcdMessage::kService:
            address = kLcdBroadcast;
            command = kLcdCommandService;
            break;
        default:
            break;
    }
    // Indices 0 to 3 are fixed here as delimiter, address, group and command. The group is always
    // 1 or 2, so it is never dropped.
    frame.Byte(kLcdFrameDelimiter);
    frame.Byte(kPlaceholder);
    frame.Byte(group);
    frame.Byte(kPlaceholder);
    switch (message.type) {
        case LcdMessage::kSwitchedOff:
            twoLines(texts[kTextOff1], texts[kTextOff2]);
            break;
        case LcdMessage::kSwitchedOn:
            twoLines(texts[kTextOn1], "       " + AmountText(message.value));
            break;
        case LcdMessage::kHandsetUp:
            twoLines(texts[kTextDial1], "");
            break;
        case LcdMessage::kFirstDigit:
            twoLines(texts[kTextDial1], "");
            frame.Byte(DigitCharacter(message.value));
            break;
        case LcdMessage::kTalk:
            // Bytes 4 and 5 of the talk frame, which the counter fills after Close.
            frame.Byte(kPlaceholder);
            frame.Byte(kPlaceholder);
            frame.Text(texts[kTextTalk1]);
            break;
        case LcdMessage::kError:
            twoLines(texts[kTextError1], texts[kTextError2]);
            break;
        case LcdMessage::kAdvanceUsedUp:
            twoLines(texts[kTextEnd1], texts[kTextEnd2]);
            break;
        case LcdMessage::kDigit:
            frame.Byte(DigitCharacter(message.value));
            break;
        case LcdMessage::kLampOff:
        case LcdMessage::kLampOn:
        case LcdMessage::kService:
            break;
        default:
            // Reached for any type that neither switch names; the first switch left such a type at
            // the text group with command 0.
            twoLines("      DEFAULT", "       MESSAGE");
            break;
    }
    std::vector<uint8_t> bytes = frame.Close();
    bytes[1] = address;
    bytes[3] = command;
    if (counter) {
        // The counter is written big-endian: a value of 90 gives the bytes 0x00 and 0x5A.
        const auto seconds = static_cast<uint16_t>(message.value & 0xFFFF);
        bytes[4] = static_cast<uint8_t>(seconds >> 8);
        bytes[5] = static_cast<uint8_t>(seconds & 0xFF);
    }
    return bytes;
}

}  // namespace miradel
