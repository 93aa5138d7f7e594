/*
 * Reads a descriptor in 4 KiB chunks into a LineBuffer and hands on each line the buffer completes
 * right after every read, so lines are handled while input still flows. A last line without its LF
 * is closed at the end of input.
 */
#include "app/channel/DescriptorLines.h"

#include <unistd.h>

#include <cerrno>

namespace miradel {

void ReadDescriptorLines(int fd, std::size_t maxLine,
                         const std::function<void(std::string line)>& line,
                         const std::function<void()>& tooLong) {
    LineBuffer buffer(maxLine);
    const auto drain = [&] {
        while (auto next = buffer.Next()) {
            if (next->kind == LineBuffer::Kind::kTooLong) {
                tooLong();
            } else {
                line(std::move(next->text));
            }
        }
    };
    char chunk[4096];
    bool open = false;  // a line has begun and not yet ended
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried; end of input (0) or any other error ends the
        // loop.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        buffer.Append(chunk, static_cast<std::size_t>(n));
        open = chunk[n - 1] != '\n';
        drain();
    }
    if (open) {
        buffer.Append("\n", 1);  // the last line ends with the input
        drain();
    }
}

}  // namespace miradel
