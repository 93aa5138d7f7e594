// The headless office's command lines as they come from stdin or the control socket: bytes cut
// into lines with the 4096-byte limit, each line cut into words, and the numbers and amounts
// the commands read from their words.

#include <cstdlib>

#include "FuzzSupport.h"
#include "app/channel/CommandWords.h"
#include "app/channel/LineBuffer.h"
#include "cashdesk/AmountText.h"
#include "common/BoothCodes.h"

namespace {

constexpr std::size_t kMaxLine = 4096;  // as the office's channels take them

void ReadWords(const std::string& line) {
    using namespace miradel;
    for (const std::string& word : CommandWords(line)) {
        if (word.empty()) {
            std::abort();
        }
        const int panel = ParsePanel(word);
        if (panel < -1 || panel >= kBoothCount) {
            std::abort();
        }
        (void)WordAsInt(word);
        (void)WordAsInt64(word);
        if (const auto seconds = WaitSeconds(word);
            seconds && !(*seconds >= 0 && *seconds <= 3600)) {
            std::abort();
        }
        (void)ReadAmount(word);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    // The bytes arrive in pieces, as reads from a socket give them: the first byte says how
    // long each piece is.
    const std::size_t piece = size == 0 ? 1 : std::size_t{data[0]} % 64 + 1;
    LineBuffer buffer(kMaxLine);
    for (std::size_t at = 0; at < size; at += piece) {
        buffer.Append(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
        while (const std::optional<LineBuffer::Line> line = buffer.Next()) {
            if (line->text.size() > kMaxLine ||
                (line->kind == LineBuffer::Kind::kTooLong && !line->text.empty())) {
                std::abort();
            }
            ReadWords(line->text);
        }
    }
    return 0;
}
