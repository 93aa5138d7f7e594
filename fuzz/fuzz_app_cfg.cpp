// app.cfg as the office reads it at start-up, its text fields decoded from Windows-1251, and
// the two windows that show it: the main options (opened and applied back) and the COM ports.

#include <cstdlib>

#include "FuzzSupport.h"
#include "app/options/ComPortModel.h"
#include "app/options/MainOptionsModel.h"
#include "state/StateFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    fuzz::WriteFile(kAppCfgName, data, size);
    AppConfig config;
    const AppConfigLoad load = LoadAppConfig(fuzz::Folder(), config);
    if (load.error) {
        return 0;
    }
    const AppConfigData image = config.Copy();
    for (const appcfg::Text field :
         {appcfg::kGsmPrefix, appcfg::kInternationalPrefix, appcfg::kAroundMessageFile,
          appcfg::kVipPrefix, appcfg::kRemoteStationAddress, appcfg::kOrderSectionName,
          appcfg::kFiscalPassword}) {
        (void)image.Get(field);
    }
    (void)image.Get(appcfg::kAroundHours);
    (void)image.Get(appcfg::kAroundTableDate);

    MainOptionsModel options;
    options.Open(image);
    (void)options.Apply(image);

    ComPortModel ports(config, fuzz::Folder());
    for (int choice = 0; choice < ComPortModel::kChoiceCount; ++choice) {
        const int port = ports.Port(choice);
        if (port < -1 || port >= kComPortCount) {
            std::abort();
        }
        (void)ports.DevicePath(choice);
        (void)ports.DefaultDevice(choice);
    }
    return 0;
}
