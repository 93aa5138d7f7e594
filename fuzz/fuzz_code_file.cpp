// A code file kz_N.dat: codes, zones and place names.

#include "FuzzSupport.h"
#include "tariff/TariffFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    EntryList<KZona> codes;
    (void)ReadCodeFile("kz_1.dat", fuzz::Text(data, size), 1, codes);
    return 0;
}
