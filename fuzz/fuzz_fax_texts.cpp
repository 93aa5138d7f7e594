// entfax.cfg and repfax.cfg, the fax receipt's texts and the fax report's templates: whatever
// they hold, a loaded file composes its receipt and its report without harm.

#include <cstdlib>

#include "FuzzSupport.h"
#include "services/fax/FaxReceipt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    fuzz::WriteFile(kEntfaxCfgName, data, size);
    fuzz::WriteFile(kRepfaxCfgName, data, size);
    FaxReceiptTexts receipt;
    if (!LoadFaxReceiptTexts(fuzz::Folder(), receipt)) {
        FaxRecord fax;
        fax.number = 2147483647;
        fax.duration = "99:59";
        fax.pages = 2147483647;
        ReceiptLayout layout;
        layout.twoColumns = true;
        layout.distance = 255;
        layout.feedLines = 255;
        if (ComposeFaxReceipt(receipt, fax, 2147483647, layout).size() != kEntfaxLines + 1 + 255) {
            std::abort();
        }
    }
    FaxReportTexts report;
    if (!LoadFaxReportTexts(fuzz::Folder(), report)) {
        if (ComposeFaxReport(report, "org", "01.01.2009", "31.12.2009", 5, 1205).size() != 6) {
            std::abort();
        }
    }
    return 0;
}
