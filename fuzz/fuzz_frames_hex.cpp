// The input of miradel-frames: a sniffer's hex dump with comments, and the decimal bytes of
// --encode.

#include <sstream>

#include "FuzzSupport.h"
#include "HexInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const std::string text(fuzz::Text(data, size));
    std::istringstream in(text);
    std::size_t bytes = 0;
    (void)frames::ReadHexBytes(in, [&bytes](uint8_t) { ++bytes; });
    (void)frames::ParseDecimalBytes(text);
    return 0;
}
