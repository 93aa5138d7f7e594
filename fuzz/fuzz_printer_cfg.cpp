// printer.cfg, the choice of the receipt printer, read from its text and from the working
// folder; the settings it gives are written out and read back as the same settings.

#include <cstdlib>

#include "FuzzSupport.h"
#include "printing/raw/PrinterConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const PrinterConfigLoad load = ParsePrinterConfig(std::string(fuzz::Text(data, size)));
    const PrinterConfig& config = load.config;
    if (config.timeoutSeconds < kMinPrinterTimeout || config.timeoutSeconds > kMaxPrinterTimeout) {
        std::abort();
    }
    const PrinterConfigLoad again = ParsePrinterConfig(FormatPrinterConfig(config));
    if (again.config.kind != config.kind || again.config.target != config.target ||
        again.config.server != config.server || again.config.encoding != config.encoding ||
        again.config.timeoutSeconds != config.timeoutSeconds) {
        std::abort();
    }
    fuzz::WriteFile(kPrinterCfgName, data, size);
    (void)LoadPrinterConfig(fuzz::Folder());
    return 0;
}
