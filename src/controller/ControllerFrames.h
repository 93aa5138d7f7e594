#pragma once
// The frames the PC sends: every command becomes its frame here, and nowhere else.

#include "common/ControllerCodes.h"
#include "controller/FrameCodec.h"

namespace miradel {

// The code, then the line and the argument where the command has them.
Frame EncodeCommand(const ControllerCommand& command);

// 7E 02 01 03
Frame StartFrame();
// 7E 02 00 02
Frame KeepAliveFrame();
// 7E 02 14 16, the answer to each message from the controller
Frame ConfirmationFrame();
// 7E 02 40 42, what the controller answers to each of our frames
Frame AcknowledgementFrame();

}  // namespace miradel
