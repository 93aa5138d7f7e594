// fiscal.cfg, the driver plug-in of each fiscal register model, read for both models and for
// a model that is not there.

#include "FuzzSupport.h"
#include "printing/FiscalSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    fuzz::WriteFile(kFiscalSettingsFile, data, size);
    for (const char* model : {kM130Key, kM114Key, "m130f.options", ""}) {
        std::string error;
        (void)ReadFiscalDriverSetting(fuzz::Folder(), model, error);
    }
    return 0;
}
