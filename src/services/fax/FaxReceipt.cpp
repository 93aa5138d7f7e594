#include "services/fax/FaxReceipt.h"

#include "printing/raw/BoothReceipts.h"
#include "state/FixedLineFile.h"

namespace miradel {

std::optional<LoadError> LoadFaxReceiptTexts(const std::filesystem::path& folder,
                                             FaxReceiptTexts& out) {
    FixedLines read = LoadFixedLines(folder / kEntfaxCfgName, kEntfaxLines,
                                     std::string("Error open ") + kEntfaxCfgName);
    if (read.error) {
        return read.error;
    }
    out.lines = std::move(read.lines);
    return std::nullopt;
}

std::vector<std::string> ComposeFaxReceipt(const FaxReceiptTexts& texts, const FaxRecord& fax,
                                           Money paid, const ReceiptLayout& layout) {
    std::vector<std::string> lines;
    const auto add = [&](std::size_t text, std::vector<ValueAt> values) {
        lines.push_back(LayoutLine(ComposeLine(texts.lines.at(text), values), layout));
    };
    add(0, {});
    add(1, {{11, std::to_string(fax.number)}});
    add(2, {{11, std::to_string(fax.operatorNumber)}});
    add(3, {{14, std::to_string(fax.pages)}});
    add(4, {{14, fax.duration}});
    add(5, {{12, ReceiptMoneyText(paid)}});
    add(6, {{9, fax.date}});
    add(7, {{9, fax.time}});
    add(0, {});
    AppendFeedLines(lines, layout);
    return lines;
}

}  // namespace miradel
