// A fiscal document as the print-job journal keeps it in the database: the whole document or
// nothing, and what is read written back as the same document.

#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "printing/DocumentCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const std::optional<CheckQueue> document =
        DecodeDocument(std::vector<uint8_t>(data, data + size));
    if (!document) {
        return 0;
    }
    const std::vector<uint8_t> bytes = EncodeDocument(*document);
    const std::optional<CheckQueue> again = DecodeDocument(bytes);
    if (!again || EncodeDocument(*again) != bytes) {
        std::abort();
    }
    return 0;
}
