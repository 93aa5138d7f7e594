#pragma once
// The frames of the LCD line: 0x90, the address, the command group, the command, the payload
// and 0x90 again. A text frame holds line 1, the line break 0x8A and line 2; the talk frame
// holds the counter (high byte, low byte) and its text; the digit append, the lamp commands
// and the service frame hold one character or nothing. Delimiter values inside texts or the
// counter are sent as they are.
//
// The payload is assembled as the terminals' zero-terminated strings are: a zero byte of a
// text or of a digit character ends that piece. The address, the command and the counter
// are set after the assembly, so they may be zero, and the frame is sent by its length.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "peripherals/LcdMessages.h"
#include "peripherals/LcdTexts.h"

namespace miradel {

inline constexpr uint8_t kLcdFrameDelimiter = 0x90;
inline constexpr uint8_t kLcdLineBreak = 0x8A;
// The transmitter's buffer: no frame is longer.
inline constexpr std::size_t kLcdFrameCapacity = 80;

// Command groups and commands (bytes 2 and 3).
inline constexpr uint8_t kLcdGroupText = 1;
inline constexpr uint8_t kLcdGroupDigit = 2;
inline constexpr uint8_t kLcdCommandText = 0;
inline constexpr uint8_t kLcdCommandAppendDigit = 2;
inline constexpr uint8_t kLcdCommandTalk = 5;
inline constexpr uint8_t kLcdCommandLampOn = 6;
inline constexpr uint8_t kLcdCommandLampOff = 7;
inline constexpr uint8_t kLcdCommandService = 255;

// The frame of one message with these texts; never longer than kLcdFrameCapacity.
std::vector<uint8_t> BuildLcdFrame(const MLCD& message, const LcdTexts& texts);

}  // namespace miradel
