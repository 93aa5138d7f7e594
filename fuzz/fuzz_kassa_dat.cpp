// kassa.dat as the office reads it at start-up, and the till's texts and sums over its
// counters.

#include "FuzzSupport.h"
#include "state/Kassa.h"
#include "state/StateFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    fuzz::WriteFile(kKassaDatName, data, size);
    KassaImage kassa;
    if (LoadKassa(fuzz::Folder(), kassa)) {
        return 0;
    }
    const KassaData counters = kassa.Copy();
    for (int counter = 0; counter < 8; ++counter) {
        (void)KassaAmountText(counters.Get(counter));
    }
    (void)KassaBalanced(counters);
    (void)CollectableMoney(counters);
    return 0;
}
