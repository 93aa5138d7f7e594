#pragma once
// Reads a descriptor (standard input) to its end and cuts it into command lines with the same
// limit as the control socket, so a line without end cannot grow the office's memory.
#include <functional>
#include <string>

#include "app/channel/LineBuffer.h"

namespace miradel {

// Calls `line` for each complete line (the last one also without its LF) and `tooLong` for
// each line longer than `maxLine`; returns at the end of input or on a read error.
void ReadDescriptorLines(int fd, std::size_t maxLine,
                         const std::function<void(std::string line)>& line,
                         const std::function<void()>& tooLong);

}  // namespace miradel
