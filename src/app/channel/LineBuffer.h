#pragma once
// Bytes from a stream cut into lines: a line ends at LF, a CR before the LF is dropped, and a
// line longer than the limit is reported as too long instead of kept, so the buffer never
// holds much more than one line's worth of a partial line.
#include <cstddef>
#include <optional>
#include <string>

namespace miradel {

class LineBuffer {
  public:
    enum class Kind { kLine, kTooLong };
    struct Line {
        Kind kind = Kind::kLine;
        std::string text;  // empty for a line that was too long
    };

    explicit LineBuffer(std::size_t maxLine) : maxLine_(maxLine) {}

    void Append(const char* data, std::size_t size) { bytes_.append(data, size); }
    // The next complete line, if one has arrived.
    std::optional<Line> Next();

  private:
    std::size_t maxLine_;
    std::string bytes_;
    std::size_t start_ = 0;  // where the unread part of bytes_ begins
    bool tooLong_ = false;   // the current line has already outgrown the limit
};

}  // namespace miradel
