// incass.cfg, the texts and printf-style templates of the cash collection printouts, loaded and
// filled into every printout built from it: the receipt printer's job and the records for both
// fiscal registers, with and without the amounts.

#include "FuzzSupport.h"
#include "cashdesk/CollectionPrintouts.h"
#include "cashdesk/IncassTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    fuzz::WriteFile(kIncassCfgName, data, size);
    const IncassLoad load = LoadIncassTexts(fuzz::Folder());
    if (load.error) {
        return 0;
    }
    CollectionFigures figures;
    figures.cells = {"100.00", "20.00", "0.00", "5.50", "0.00", "0.00", "1.25", "126.75"};
    figures.unclaimed = "3.00";
    figures.taken = 12000;
    figures.left = 675;
    figures.operatorNumber = 99;
    figures.now = LocalDateTime{2009, 3, 5, 10, 0, 0};
    figures.organisation = "Переговорный пункт";
    (void)ReceiptPrinterCollection(load.texts, figures);
    const CollectionDocument document{41, 3, true};
    for (const FiscalModel model : {FiscalModel::kMercury130F, FiscalModel::kMercury1141F}) {
        (void)FiscalCollection(load.texts, figures, model, document, true);
        (void)FiscalCollection(load.texts, figures, model, document, false);
    }
    return 0;
}
