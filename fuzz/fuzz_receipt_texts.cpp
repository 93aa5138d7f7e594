// ticket.cfg and avans.cfg, the texts of the printed receipts. The input's first byte says
// where it is cut in two: the head is ticket.cfg, the rest avans.cfg.

#include "FuzzSupport.h"
#include "state/FixedLineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    if (size == 0) {
        return 0;
    }
    const std::size_t cut = std::min<std::size_t>(size - 1, std::size_t{data[0]} * 16);
    fuzz::WriteFile("ticket.cfg", data + 1, cut);
    fuzz::WriteFile("avans.cfg", data + 1 + cut, size - 1 - cut);
    ReceiptTexts texts;
    std::vector<std::string> warnings;
    if (!ReceiptTexts::Load(fuzz::Folder(), texts, &warnings)) {
        for (std::size_t i = 0; i <= ReceiptTexts::kCount; ++i) {
            (void)texts.Text(i);
        }
    }
    return 0;
}
