// kabin.cfg as the office reads it at start-up, and the check of its records that decides
// whether start-up goes on with the advances they hold.

#include "FuzzSupport.h"
#include "app/wiring/KabinCheck.h"
#include "state/StateFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    fuzz::WriteFile(kKabinCfgName, data, size);
    KabinImage kabin;
    const KabinLoad load = LoadKabin(fuzz::Folder(), kabin);
    if (load.error) {
        return 0;
    }
    const KabinData records = kabin.Copy();
    for (int panel = 0; panel < kBoothCount; ++panel) {
        const BoothSlotRecord& record = records.Record(panel);
        (void)BoothStateFromCode(record.state);
        (void)RestoresAdvance(record);
    }
    (void)CheckKabinRecords(records);
    return 0;
}
