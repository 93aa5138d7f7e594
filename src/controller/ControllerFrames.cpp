/*
 * Builds each outgoing frame from a command: the code byte, then the line and argument bytes where
 * present, which EncodeFrame then wraps. The fixed frames reuse EncodeCommand, except the
 * acknowledgement, which is built straight from its message code.
 */
#include "controller/ControllerFrames.h"

namespace miradel {

Frame EncodeCommand(const ControllerCommand& command) {
    Frame data{static_cast<uint8_t>(command.code)};
    if (command.line) {
        data.Append(*command.line);
    }
    if (command.argument) {
        data.Append(*command.argument);
    }
    return EncodeFrame(data.Bytes());
}

Frame StartFrame() {
    return EncodeCommand(ControllerCommand::Start());
}

Frame KeepAliveFrame() {
    return EncodeCommand(ControllerCommand::KeepAlive());
}

Frame ConfirmationFrame() {
    return EncodeCommand(ControllerCommand::Confirmation());
}

Frame AcknowledgementFrame() {
    return EncodeFrame({static_cast<uint8_t>(MessageCode::kAcknowledgement)});
}

}  // namespace miradel
