/*
 * Prints a booth's advance and settlement receipts, choosing between the plain receipt printer and
 * a fiscal device for each booth. For the plain printer, the receipt is composed into text lines
 * and submitted as a raw job. For any other device, a CheckQueue of DataCheck records is built and
 * pushed to the fiscal queue. When plainPrinter or fiscalQueue is absent, that path prints
 * nothing. Money arrives in hundredths and is turned into float units only for the fiscal records.
 */
#include "app/wiring/BoothReceiptPrinter.h"

#include <fmt/format.h>

#include "booths/BoothKindRegistry.h"
#include "printing/PrintQueue.h"
#include "printing/raw/PrintJobQueue.h"

namespace miradel {

using namespace appcfg;

namespace {

// Converts hundredths to units for the records' float fields: 12345 becomes 123.45.
float Units(int32_t hundredths) {
    return static_cast<float>(hundredths) / 100.0f;
}

// Every fiscal record starts here with its command, number and optional text. Callers then set
// argument, quantity, price, amount or feedAndCut as the command needs.
std::unique_ptr<DataCheck> Record(int16_t command, int32_t number, std::string text = {}) {
    auto r = std::make_unique<DataCheck>();
    r->command = command;
    r->receiptNumber = number;
    r->text = std::move(text);
    return r;
}

// The layout the booth's kind prints; a kind that takes no advance never asks for one.
AdvanceReceiptKind AdvanceLayoutOf(const BoothSnapshot& booth) {
    return KindTraits(booth.kind).advanceReceipt == AdvanceReceiptFamily::kFaxUniversal
               ? AdvanceReceiptKind::kFaxOrUniversal
               : AdvanceReceiptKind::kAutomatic;
}

// Gives one receipt line per recorded call, in the snapshot's order, copying the digits, duration
// and charge.
std::vector<ReceiptCall> CallsOf(const BoothSnapshot& booth) {
    std::vector<ReceiptCall> calls;
    for (const InfoKabin& call : booth.records) {
        calls.push_back({std::string(call.Digits()), call.duration, call.charge});
    }
    return calls;
}

}  // namespace

int ReceiptDeviceFor(const BoothSnapshot& booth, const AppConfig& config) {
    // A kind marked plainPrinterOnly always uses the plain printer, whatever device is configured.
    return KindTraits(booth.kind).plainPrinterOnly ? kReceiptPrinter : config.Get(kReceiptDevice);
}

void BoothReceiptPrinter::PrintOnPaper(std::vector<std::string> lines, RawJobKind kind,
                                       const BoothSnapshot& booth) {
    // With no plain printer, the receipt is dropped.
    if (!d_.plainPrinter) {
        return;
    }
    RawJob job;
    job.lines = std::move(lines);
    job.origin.kind = kind;
    job.origin.boothNumber = booth.boothNumber;
    job.origin.receiptNumber = booth.receiptNumber;
    job.settings.encoding = d_.encoding;
    // The laser-printer setting decides whether the job ends with a form feed.
    job.settings.formFeed = d_.config.Get(kLaserPrinter);
    d_.plainPrinter->Submit(std::move(job));
}

void BoothReceiptPrinter::PrintAdvanceReceipt(const BoothSnapshot& booth) {
    const int device = ReceiptDeviceFor(booth, d_.config);
    // Any other device gets the receipt as a record document on the fiscal queue; with no queue,
    // nothing prints.
    if (device == kReceiptPrinter) {
        AdvanceReceipt receipt;
        receipt.receiptNumber = booth.receiptNumber;
        receipt.operatorNumber = d_.config.Get(kOperatorOnDuty);
        receipt.printedAt = d_.clock.Now();
        receipt.boothNumber = booth.boothNumber;
        receipt.advanceTaken = booth.advanceTaken;
        PrintOnPaper(ComposeAdvanceReceipt(d_.texts, receipt, AdvanceLayoutOf(booth),
                                           ReceiptLayout::From(d_.config.Copy())),
                     RawJobKind::kAdvanceReceipt, booth);
    } else if (d_.fiscalQueue) {
        d_.fiscalQueue->Push(AdvanceDocument(booth, device));
    }
}

void BoothReceiptPrinter::PrintSettlementReceipt(const BoothSnapshot& booth) {
    const int device = ReceiptDeviceFor(booth, d_.config);
    if (device == kReceiptPrinter) {
        SettlementReceipt receipt;
        receipt.receiptNumber = booth.receiptNumber;
        receipt.operatorNumber = d_.config.Get(kOperatorOnDuty);
        receipt.printedAt = d_.clock.Now();
        receipt.boothNumber = booth.boothNumber;
        receipt.calls = CallsOf(booth);
        receipt.advanceTaken = booth.advanceTaken;
        receipt.advanceLeft = booth.advanceLeft;
        // The short family prints the short layout; every other family prints the full one.
        const SettlementReceiptKind layout =
            KindTraits(booth.kind).settlementReceipt == SettlementReceiptFamily::kShort
                ? SettlementReceiptKind::kShort
                : SettlementReceiptKind::kFull;
        PrintOnPaper(ComposeSettlementReceipt(d_.texts, receipt,
                                              ReceiptLayout::From(d_.config.Copy()), layout),
                     RawJobKind::kSettlementReceipt, booth);
    } else if (d_.fiscalQueue) {
        d_.fiscalQueue->Push(SettlementDocument(booth, device));
    }
}

CheckQueue BoothReceiptPrinter::AdvanceDocument(const BoothSnapshot& booth, int device) const {
    const bool m114 = device == kReceiptMercury1141F;
    // Every record carries the booth's receipt number: the number printed on the document,
    // by which the operator is asked about it and its protocol rows are kept.
    const int32_t textNumber = booth.receiptNumber;
    const LocalDateTime now = d_.clock.Now();
    const auto& t = d_.texts;
    // The setting is clamped to 0..255 and used both as the count of blank lines and as the end
    // record's argument; a setting of 300 feeds 255.
    const int32_t feed = std::clamp(d_.config.Get(kFeedLines), 0, 255);

    CheckQueue doc;
    auto text = [&](std::string line) {
        doc.Push(Record(kCheckText, textNumber, std::move(line)));
    };
    // The Mercury 114.1Ф wraps the text in its own open and close non-fiscal commands. Other
    // devices get the same opening and closing text as plain lines, with explicit blank lines for
    // the feed.
    if (m114) {
        doc.Push(Record(kCheckOpenNonFiscal, booth.receiptNumber, t.Text(17)));
    } else {
        text(t.Text(17));
    }
    text(t.Text(25));
    text(t.Text(18));
    text(ComposeLine(t.Text(23), {{12, std::to_string(booth.boothNumber)}}));
    text(ComposeLine(t.Text(22), {{12, std::to_string(booth.receiptNumber)}}));
    text(ComposeLine(t.Text(19), {{9, ReceiptDateText(now)}}));
    text(ComposeLine(t.Text(20), {{9, ReceiptTimeText(now)}}));
    text(ComposeLine(t.Text(21), {{12, std::to_string(d_.config.Get(kOperatorOnDuty))}}));
    text(ComposeLine(t.Text(24), {{13, ReceiptMoneyText(booth.advanceTaken)}}));
    if (m114) {
        doc.Push(Record(kCheckCloseNonFiscal, booth.receiptNumber, t.Text(17)));
    } else {
        text(t.Text(17));
        for (int i = 0; i < feed; ++i)
            text(" ");
    }
    auto end = Record(kCheckEndOfDocument, booth.receiptNumber);
    end->argument = feed;
    // The setting is stored as 1 or 0.
    end->feedAndCut = d_.config.Get(kFeedAndCut) ? 1 : 0;
    doc.Push(std::move(end));
    return doc;
}

CheckQueue BoothReceiptPrinter::SettlementDocument(const BoothSnapshot& booth, int device) const {
    const bool m114 = device == kReceiptMercury1141F;
    // The 130Ф's records carry the booth's receipt number, as its advance receipt's do; the
    // 114.1Ф's check is numbered by the receipt counter.
    const int32_t counter = m114 ? d_.config.Get(kLegacyReceiptCounter) : booth.receiptNumber;
    const int32_t feed = std::clamp(d_.config.Get(kFeedLines), 0, 255);
    CheckQueue doc;
    // The 114.1Ф opens a fiscal check; other devices print the two heading texts instead.
    if (m114) {
        doc.Push(Record(kCheckOpenFiscal, counter));
    } else {
        doc.Push(Record(kCheckText, counter, d_.texts.Text(17)));
        doc.Push(Record(kCheckText, counter, d_.texts.Text(25)));
    }
    for (const InfoKabin& call : booth.records) {
        // On the 114.1Ф, sale records carry the counter like the rest of its check.
        auto item = Record(kCheckSale, m114 ? counter : booth.receiptNumber);
        item->argument = booth.boothNumber;
        // The duration in seconds is split into minutes and seconds: 125 s gives 2 and 5.
        const int32_t minutes = call.duration / 60;
        const int32_t seconds = call.duration % 60;
        if (m114) {
            item->quantity = 1;
            // On the 114.1Ф, each call is one item. Its text holds the receipt number, the digits,
            // m:ss and the tariff; its price is the charge, and its amount field carries the
            // workplace setting.
            item->text = fmt::format("{} {}  {}:{:02} {}", booth.receiptNumber, call.Digits(),
                                     minutes, seconds, ReceiptMoneyText(call.tariff));
            item->price = Units(call.charge);
            item->amount = static_cast<float>(d_.config.Get(kWorkplace));
        } else {
            item->text = std::string(call.Digits());
            // 125 s are written 2.05 and read as a decimal number.
            item->quantity = static_cast<float>(minutes) + static_cast<float>(seconds) / 100.0f;
            // On other devices, amount carries the charge and price the tariff, where the 114.1Ф's
            // item puts the charge in price.
            item->amount = Units(call.charge);
            item->price = Units(call.tariff);
        }
        doc.Push(std::move(item));
    }
    // On both devices, the payment is the whole advance taken, recorded under the booth's receipt
    // number.
    auto payment = Record(kCheckClose, booth.receiptNumber);
    payment->amount = Units(booth.advanceTaken);
    doc.Push(std::move(payment));
    // The end record uses counter, so on the 114.1Ф it takes the receipt counter while the payment
    // keeps the receipt number.
    auto end = Record(kCheckEndOfDocument, counter);
    end->argument = feed;
    end->feedAndCut = d_.config.Get(kFeedAndCut) ? 1 : 0;
    doc.Push(std::move(end));
    return doc;
}

}  // namespace miradel
