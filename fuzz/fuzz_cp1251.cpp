// The Windows-1251 decoder and encoder and the character counts of receipt columns. Every
// Windows-1251 text but the unused byte 0x98 comes back the same through UTF-8.

#include <cstdlib>

#include "FuzzSupport.h"
#include "common/Cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const std::string_view bytes = fuzz::Text(data, size);
    const std::string utf8 = Cp1251ToUtf8(bytes);
    if (Utf8Length(utf8) != size) {
        std::abort();
    }
    const Cp1251Encoded back = Utf8ToCp1251Checked(utf8);
    std::string expected(bytes);
    for (char& c : expected) {
        if (static_cast<unsigned char>(c) == 0x98) {
            c = '?';
        }
    }
    if (back.bytes != expected || !back.lossless) {
        std::abort();
    }
    // The same bytes taken as UTF-8, well-formed or not.
    const Cp1251Encoded encoded = Utf8ToCp1251Checked(bytes);
    if (encoded.bytes.size() != Utf8Length(bytes)) {
        std::abort();
    }
    for (const std::size_t chars : {std::size_t{0}, std::size_t{1}, size / 2, size}) {
        const std::string_view head = Utf8Prefix(bytes, chars);
        if (head.size() > size || Utf8Length(head) > chars) {
            std::abort();
        }
    }
    return 0;
}
