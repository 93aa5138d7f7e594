/*
 * Turns a queued document into text for the operator and finds the receipt number it is known by.
 * DocumentLines walks the records in order and gives at most one line per record. Blank text
 * records and commands with nothing to show are skipped. DocumentReceipt takes the number of the
 * first record that ends the document.
 */
#include "printing/DocumentText.h"

#include <fmt/format.h>

namespace miradel {

namespace {

bool Blank(const std::string& text) {
    // An empty text also counts as blank, since find gives npos.
    return text.find_first_not_of(' ') == std::string::npos;
}

std::string SaleText(const DataCheck& r, SaleCharge charge) {
    if (charge == SaleCharge::kAmount) {
        // For example, text "Call", quantity 2.05, price 3 and amount 6.15 give "Call  2.05 x 3.00
        // = 6.15".
        return fmt::format("{}  {:.2f} x {:.2f} = {:.2f}", r.text, r.quantity, r.price, r.amount);
    }
    // With the price as the charge, the same record gives "Call  = 3.00".
    return fmt::format("{}  = {:.2f}", r.text, r.price);
}

}  // namespace

std::vector<std::string> DocumentLines(const CheckQueue& document, SaleCharge charge) {
    std::vector<std::string> lines;
    document.ForEach([&](const DataCheck& r) {
        switch (r.command) {
            case kCheckText:
            case kCheckOpenNonFiscal:
            case kCheckCloseNonFiscal:
                // Blank padding lines of a document do not show in the list.
                if (!Blank(r.text)) {
                    lines.push_back(r.text);
                }
                break;
            case kCheckSale:
                lines.push_back(SaleText(r, charge));
                break;
            case kCheckClose:
                lines.push_back(fmt::format("Оплата {:.2f}", r.amount));
                break;
            case kCheckCancel:
                lines.push_back("Отмена чека");
                break;
            case kCheckOpenDay:
                lines.push_back(fmt::format("Открытие смены, кассир {}", r.argument));
                break;
            case kCheckXReport:
                lines.push_back("X - отчет");
                break;
            case kCheckZReport:
                lines.push_back("Z - отчет");
                break;
            case kCheckDrawer:
                lines.push_back("Открыть денежный ящик");
                break;
            case kCheckSetClock:
                lines.push_back("Синхронизация времени ККМ");
                break;
            case kCheckCopyLast:
                lines.push_back("Копия фискального чека");
                break;
            default:
                break;  // the check's header, the feed and the cut show nothing
        }
    });
    return lines;
}

int32_t DocumentReceipt(const CheckQueue& document) {
    int32_t receipt = 0;
    bool ended = false;
    // The number is overwritten by each record up to and including the first end. Later records
    // are ignored. With no end record, the last record's number is used, and an empty document
    // gives 0.
    document.ForEach([&](const DataCheck& record) {
        if (!ended) {
            receipt = record.receiptNumber;
            ended = EndsDocument(record);
        }
    });
    return receipt;
}

}  // namespace miradel
