// prefix.dat, the table of dialling prefixes and the code files they name.

#include "FuzzSupport.h"
#include "tariff/TariffFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    EntryList<Prefx> prefixes;
    (void)ReadPrefixTable(fuzz::Text(data, size), prefixes);
    return 0;
}
