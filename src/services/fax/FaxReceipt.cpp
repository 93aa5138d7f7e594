/*
 * Loads the fax receipt and report texts and turns a fax into output. It produces the plain
 * printer's receipt lines, the report's lines, or a queue of records for a fiscal register. The
 * loaders fill the text structs only on success. The report templates are checked at load for the
 * kinds of values they take, so composing can format them without further checks. FaxCheckDocument
 * chooses its record sequence by the register device passed in.
 */
#include "services/fax/FaxReceipt.h"

#include <algorithm>
#include <memory>

#include "common/SafeFormat.h"
#include "printing/raw/BoothReceipts.h"
#include "state/AppConfigFields.h"
#include "state/FixedLineFile.h"

namespace miradel {

std::optional<LoadError> LoadFaxReceiptTexts(const std::filesystem::path& folder,
                                             FaxReceiptTexts& out) {
    // Expects the 8 entfax.cfg lines; a missing or short file yields the "Error open" text.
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
    // Text 0 is used again as the closing line, then the feed lines follow.
    add(0, {});
    AppendFeedLines(lines, layout);
    return lines;
}

std::optional<LoadError> LoadFaxReportTexts(const std::filesystem::path& folder,
                                            FaxReportTexts& out) {
    const std::string error = "Error load Repfax.cfg";
    // The same error text is used for a missing file and for a bad template, so callers see one
    // message with the reason attached.
    FixedLines read = LoadFixedLines(folder / kRepfaxCfgName, 5, error);
    if (read.error) {
        return read.error;
    }
    using K = FormatArgKind;
    const struct {
        std::size_t line;
        std::vector<FormatArgKind> values;
    } templates[] = {{1, {K::kString, K::kString}}, {2, {K::kInteger}}, {3, {K::kString}}};
    for (const auto& t : templates) {
        const TemplateCheck check = CheckTemplate(read.lines[t.line], t.values);
        if (!check.ok) {
            // The reported line number is 1-based, so the template at index 2 is named "строка 3".
            return LoadError{error, std::string(kRepfaxCfgName) + ", строка " +
                                        std::to_string(t.line + 1) + ": " + check.message};
        }
    }
    out.lines = std::move(read.lines);
    return std::nullopt;
}

std::vector<std::string> ComposeFaxReport(const FaxReportTexts& texts,
                                          const std::string& organisation, const std::string& from,
                                          const std::string& to, int paid, Money total) {
    return {texts.lines[0],
            organisation,
            FormatTemplate(texts.lines[1], {from, to}),
            FormatTemplate(texts.lines[2], {static_cast<long long>(paid)}),
            FormatTemplate(texts.lines[3], {ReceiptMoneyText(total)}),
            texts.lines[4]};
}

namespace {

std::unique_ptr<DataCheck> Record(int16_t command, int32_t number, std::string text = {}) {
    auto r = std::make_unique<DataCheck>();
    r->command = command;
    r->receiptNumber = number;
    r->text = std::move(text);
    return r;
}

float Units(int64_t hundredths) {
    // Hundredths to units for the register. For example, 750 becomes 7.5.
    return static_cast<float>(hundredths) / 100.0f;
}

}  // namespace

CheckQueue FaxCheckDocument(const FaxRecord& fax, Money paid, Money pagePrice,
                            const AppConfigData& config, const ReceiptTexts& texts, int device) {
    using namespace appcfg;
    // Feed lines are kept between 0 and 255 whatever the configuration holds.
    const int32_t feed = std::clamp(config.Get(kFeedLines), 0, 255);
    const uint8_t cut = config.Get(kFeedAndCut) ? 1 : 0;
    CheckQueue doc;
    auto sale = Record(kCheckSale, fax.number);
    int32_t endNumber = fax.number;
    // This device gets an open-fiscal record and a single sale line. The line reads number, "FAX",
    // pages "X" page price, priced at the whole sum paid.
    if (device == kReceiptMercury1141F) {
        doc.Push(Record(kCheckOpenFiscal, fax.number));
        sale->text = std::to_string(fax.number) + " FAX " + std::to_string(fax.pages) + "X" +
                     ReceiptMoneyText(pagePrice);
        sale->price = Units(paid);
    } else {
        // Other devices get receipt texts 17 and 25 as text lines, then a sale in the configured
        // section with quantity pages at the page price. For example, 3 pages at 250 give quantity
        // 3, price 2.5 and amount 7.5.
        doc.Push(Record(kCheckText, fax.number, texts.Text(17)));
        doc.Push(Record(kCheckText, fax.number, texts.Text(25)));
        sale->text = "FAX";
        sale->argument = config.Get(kIncomingFaxSection);
        sale->quantity = static_cast<float>(fax.pages);
        sale->price = Units(pagePrice);
        sale->amount = Units(paid);
        // The end-of-document record carries the next booth receipt number here instead of the fax
        // number.
        endNumber = config.Get(kNextBoothReceipt);
    }
    doc.Push(std::move(sale));
    auto close = Record(kCheckClose, fax.number);
    close->amount = Units(paid);
    doc.Push(std::move(close));
    auto end = Record(kCheckEndOfDocument, endNumber);
    end->argument = feed;
    end->feedAndCut = cut;
    doc.Push(std::move(end));
    return doc;
}

}  // namespace miradel
