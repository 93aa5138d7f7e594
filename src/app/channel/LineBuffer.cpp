#include "app/channel/LineBuffer.h"

namespace miradel {

std::optional<LineBuffer::Line> LineBuffer::Next() {
    const std::size_t end = bytes_.find('\n', start_);
    if (end == std::string::npos) {
        bytes_.erase(0, start_);
        start_ = 0;
        if (bytes_.size() > maxLine_ + 1) {  // +1: room for the CR of a CR LF
            tooLong_ = true;
            bytes_.clear();  // the rest of this line is dropped as it comes
        }
        return std::nullopt;
    }
    std::string text = bytes_.substr(start_, end - start_);
    start_ = end + 1;
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    if (tooLong_ || text.size() > maxLine_) {
        tooLong_ = false;
        return Line{Kind::kTooLong, {}};
    }
    return Line{Kind::kLine, std::move(text)};
}

}  // namespace miradel
