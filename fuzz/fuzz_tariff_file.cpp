// A tariff file zt_N.dat: pairs of lines with the ordinary and preferential prices of a zone
// for each hour, and every price read back as the engine reads it.

#include "FuzzSupport.h"
#include "tariff/TariffFiles.h"
#include "tariff/Trftor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    EntryList<ZonaTarif> tariffs;
    std::vector<std::string> notes;
    if (ReadTariffFile("zt_1.dat", fuzz::Text(data, size), tariffs, notes)) {
        return 0;
    }
    for (const ZonaTarif& record : tariffs) {
        for (int hour = 0; hour < 24; ++hour) {
            (void)PriceFor(record, hour, '0');
            (void)PriceFor(record, hour, '1');
        }
    }
    return 0;
}
