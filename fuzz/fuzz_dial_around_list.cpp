// A dial-around list file: one telephone number a line.

#include <cstdlib>

#include "FuzzSupport.h"
#include "store/DialAroundList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    fuzz::WriteFile("around.lst", data, size);
    // Whatever the file holds, the reader must return a list of at most kMaxDialAroundNumbers + 1
    // entries.
    const auto numbers = ReadDialAroundList(fuzz::Folder() / "around.lst");
    if (!numbers || numbers->size() > kMaxDialAroundNumbers + 1) {
        std::abort();
    }
    for (const int32_t number : *numbers) {
        // And no number in the list may be zero.
        if (number == 0) {
            std::abort();
        }
    }
    return 0;
}
