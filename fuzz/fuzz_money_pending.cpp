// money.pending, the movements the database did not take yet: the whole file or nothing, and
// what it holds written back as the same bytes. The input is decoded as it is and, so that
// the records behind the checksum are reached, sealed as the office seals the file in each of
// its formats: the format's magic first and its checksum (FNV-1a of everything before it) last.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "store/PendingJournal.h"

namespace {

using namespace miradel;

void Decode(const std::vector<uint8_t>& bytes) {
    std::string error;
    const std::optional<PendingJournal> pending = DecodePendingJournal(bytes, error);
    if (!pending) {
        return;
    }
    std::string again;
    const std::optional<PendingJournal> back =
        DecodePendingJournal(EncodePendingJournal(*pending), again);
    if (!back || !(*back == *pending)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Decode(std::vector<uint8_t>(data, data + size));

    // Sealed as each format the office has written: the fixed rows of the first two, the open
    // records of the third.
    for (const char version : {'1', '2', '3'}) {
        const char magic[8] = {'M', 'R', 'D', 'P', 'E', 'N', 'D', version};
        std::vector<uint8_t> sealed(magic, magic + sizeof magic);
        // A seed that is a whole file already is taken without its magic and checksum.
        const bool whole =
            size >= sizeof magic + 4 && std::memcmp(data, "MRDPEND", sizeof magic - 1) == 0;
        const uint8_t* body = whole ? data + sizeof magic : data;
        const std::size_t bodySize = whole ? size - sizeof magic - 4 : size;
        sealed.insert(sealed.end(), body, body + bodySize);
        uint32_t hash = 2166136261u;
        for (const uint8_t byte : sealed) {
            hash = (hash ^ byte) * 16777619u;
        }
        for (int i = 0; i < 4; ++i) {
            sealed.push_back(static_cast<uint8_t>(hash >> (8 * i)));
        }
        Decode(sealed);
    }
    return 0;
}
