// money.pending, the movements the database did not take yet: the whole file or nothing, and
// what it holds written back as the same bytes.

#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "store/PendingJournal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    const std::optional<PendingJournal> pending = DecodePendingJournal(bytes, error);
    if (!pending) {
        return 0;
    }
    std::string again;
    const std::optional<PendingJournal> back =
        DecodePendingJournal(EncodePendingJournal(*pending), again);
    if (!back || !(*back == *pending)) {
        std::abort();
    }
    return 0;
}
