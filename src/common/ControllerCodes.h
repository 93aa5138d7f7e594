#pragma once
// The booth controller's codes: the commands the PC sends, the line states it sets and the
// messages the controller sends back, and a command as a typed value. The booths say what
// they want the controller to do with ControllerCommand; only the controller link turns it
// into the bytes of a frame (ControllerFrames).

#include <cstdint>
#include <optional>

namespace miradel {

// PC -> controller, the first data byte of a command frame.
enum class CommandCode : uint8_t {
    kKeepAlive = 0,     // nothing to do; sent after silence on the line
    kStart = 1,         // start of the exchange
    kCheckState = 2,    // never sent, known to the debug view
    kSetLineState = 3,  // line, LineState
    kAskLineState = 4,  // line; answered by message kLineState
    kStopReset = 5,     // never sent, known to the debug view
    kDialDigit = 6,     // line, digit (0 goes as 10)
    kShortWhistle = 7,  // line; the 30-second warning
    kCallSignal = 8,    // ring the operator's call signal
    kCancelCallSignal = 9,
    kConfirmation = 20,  // we received and processed a message
};

// Argument of kSetLineState.
enum class LineState : uint8_t {
    kOff = 0,
    kConnected = 1,  // dial tone, no talk
    kTalk = 2,       // connected with the microphone on
    kWhistle = 3,    // whistle tone; the office never sends it
};

// Controller -> PC, the first data byte of a message frame. Messages with a line carry it in
// the second data byte (panel position 0..15).
enum class MessageCode : uint8_t {
    kAcknowledgement = 0x40,   // "@": our last frame arrived
    kHandsetUp = 0x41,         // "A" line
    kHandsetDown = 0x42,       // "B" line
    kDigit = 0x43,             // "C" line, digit 1..9 or 10 for 0
    kPolarityReversal = 0x44,  // "D" line
    kLineState = 0x45,         // "E" line, state: 0 handset down, 1 handset up, 2 reversed
    kInductor = 0x46,          // "F" line
    kStopExchange = 0xFC,      // the controller ends the exchange
    kTimeOut = 0xFD,           // the controller reports a time-out
    kNoAction = 0xFE,
};

// One command to the controller: its code, the line (panel position 0..15) it addresses and
// its argument, each only where the command has one.
struct ControllerCommand {
    CommandCode code = CommandCode::kKeepAlive;
    std::optional<uint8_t> line;
    std::optional<uint8_t> argument;

    static constexpr ControllerCommand SetLine(int panel, LineState state) {
        return Make(CommandCode::kSetLineState, panel, static_cast<uint8_t>(state));
    }
    static constexpr ControllerCommand AskLine(int panel) {
        return Make(CommandCode::kAskLineState, panel);
    }
    // The digit 0 travels as 10; other values go as they are.
    static constexpr ControllerCommand DialDigit(int panel, int digit) {
        return Make(CommandCode::kDialDigit, panel, static_cast<uint8_t>(digit == 0 ? 10 : digit));
    }
    static constexpr ControllerCommand Whistle(int panel) {
        return Make(CommandCode::kShortWhistle, panel);
    }
    static constexpr ControllerCommand CallOperator() { return Make(CommandCode::kCallSignal); }
    // Also the operator's "Снять вызов".
    static constexpr ControllerCommand CancelCall() { return Make(CommandCode::kCancelCallSignal); }
    static constexpr ControllerCommand Start() { return Make(CommandCode::kStart); }
    static constexpr ControllerCommand KeepAlive() { return Make(CommandCode::kKeepAlive); }
    static constexpr ControllerCommand Confirmation() { return Make(CommandCode::kConfirmation); }

    friend constexpr bool operator==(const ControllerCommand&, const ControllerCommand&) = default;

  private:
    static constexpr ControllerCommand Make(CommandCode code, std::optional<int> panel = {},
                                            std::optional<uint8_t> argument = {}) {
        ControllerCommand command;
        command.code = code;
        if (panel) {
            command.line = static_cast<uint8_t>(*panel);
        }
        command.argument = argument;
        return command;
    }
};

}  // namespace miradel
