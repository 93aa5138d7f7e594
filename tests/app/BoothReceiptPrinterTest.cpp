/*
 * Checks the documents BoothReceiptPrinter builds for a booth's advance and settlement receipts on
 * two register types, and where printing goes by booth kind. ReceiptRig supplies a test
 * environment, receipt texts and a printer with both pointer arguments null. It also supplies a
 * switched-on booth snapshot with two calls of 61 and 3725 seconds. Commands reduces a document to
 * its command codes, so record order can be compared as one vector.
 */
#include "app/wiring/BoothReceiptPrinter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "printing/DocumentText.h"
#include "printing/raw/PrintJobQueue.h"
#include "printing/raw/SpoolFolderBackend.h"
#include "support/BoothTestEnv.h"

namespace miradel {
namespace {

using namespace appcfg;

// Members are built in declaration order, so t and texts exist before printer is given them.
struct ReceiptRig {
    testing::BoothTestEnv t;
    ReceiptTexts texts;
    BoothReceiptPrinter printer{{texts, t.config, t.clock, nullptr, nullptr}};

    BoothSnapshot Booth() const {
        BoothSnapshot b;
        b.state = BoothState::kSwitchedOn;
        b.boothNumber = 12;
        b.receiptNumber = 17;
        b.advanceTaken = 1000;
        b.advanceLeft = 848;
        // The two calls differ only in duration, so each time format can be checked: 61 s is 1 min
        // 1 s and 3725 s is 62 min 5 s.
        for (int32_t seconds : {61, 3725}) {
            InfoKabin call;
            call.SetDigits("84951234567");
            call.duration = seconds;
            call.tariff = 150;
            call.charge = 76;
            b.records.push_back(call);
        }
        return b;
    }
};

// Collects each record's command in document order.
std::vector<int16_t> Commands(const CheckQueue& doc) {
    std::vector<int16_t> out;
    doc.ForEach([&](const DataCheck& r) { out.push_back(r.command); });
    return out;
}

TEST(BoothReceiptPrinter, SettlementOnThe130FIsTwoTextsTheItemsThePaymentAndTheEnd) {
    ReceiptRig rig;
    rig.t.config.Set(kLegacyReceiptCounter, 5);
    const CheckQueue doc = rig.printer.SettlementDocument(rig.Booth(), kReceiptMercury130F);
    // Two text records (0), one item (1) per call, the payment (2) and the end (8).
    EXPECT_EQ(Commands(doc), (std::vector<int16_t>{0, 0, 1, 1, 2, 8}));
    std::vector<const DataCheck*> records;
    doc.ForEach([&](const DataCheck& r) { records.push_back(&r); });
    for (const DataCheck* r : records) {  // the booth's receipt number, never the counter
        EXPECT_EQ(r->receiptNumber, 17) << r->command;
    }
    EXPECT_EQ(records[2]->text, "84951234567");
    EXPECT_FLOAT_EQ(records[2]->quantity, 1.01f);  // 61 s as 1.01
    // 3725 s is 62 min 5 s, shown as 62.05.
    EXPECT_FLOAT_EQ(records[3]->quantity, 62.05f);
    // The tariff 150 and the charge 76 appear divided by 100: 1.50 and 0.76.
    EXPECT_FLOAT_EQ(records[2]->price, 1.50f);
    EXPECT_FLOAT_EQ(records[2]->amount, 0.76f);
    EXPECT_EQ(records[2]->argument, 12);
    // The payment matches advanceTaken 1000 divided by 100.
    EXPECT_FLOAT_EQ(records[4]->amount, 10.00f);
}

TEST(BoothReceiptPrinter, SettlementOnThe1141FOpensAFiscalReceiptWithTextItems) {
    ReceiptRig rig;
    rig.t.config.Set(kLegacyReceiptCounter, 5);
    rig.t.config.Set(kWorkplace, int16_t{3});
    const CheckQueue doc = rig.printer.SettlementDocument(rig.Booth(), kReceiptMercury1141F);
    // On the 1141F the document opens with command 15 and has no leading texts.
    EXPECT_EQ(Commands(doc), (std::vector<int16_t>{15, 1, 1, 2, 8}));
    std::vector<const DataCheck*> records;
    doc.ForEach([&](const DataCheck& r) { records.push_back(&r); });
    // The item line carries receipt 17, the digits, the 3725 s call as 62:05 and the tariff 1.50.
    EXPECT_EQ(records[2]->text, "17 84951234567  62:05 1.50");
    EXPECT_FLOAT_EQ(records[2]->quantity, 1.0f);
    EXPECT_FLOAT_EQ(records[2]->price, 0.76f);
    EXPECT_FLOAT_EQ(records[2]->amount, 3.0f);
    // Only the opening record carries the counter 5; the items keep the booth's receipt number 17.
    EXPECT_EQ(records[0]->receiptNumber, 5);
    EXPECT_EQ(records[3]->receiptNumber, 17);
}

// The remote line prints on the plain printer whatever "Чеки и отчеты на" says; the other
// kinds follow the option.
TEST(BoothReceiptPrinter, TheRemoteLinePrintsOnThePlainPrinterOnly) {
    // Each kind gets a fresh environment and spool folder, so its job numbers start at 1. Jobs 1
    // and 2 must exist only for the remote line.
    for (const BoothKind kind : {BoothKind::kVinos, BoothKind::kAvtomat, BoothKind::kFax}) {
        SCOPED_TRACE(KindCode(kind));
        testing::BoothTestEnv t;
        t.config.Set(kReceiptDevice, kReceiptMercury130F);
        ReceiptTexts texts;
        auto spool = std::make_unique<SpoolFolderBackend>(t.dir.path() / "spool");
        SpoolFolderBackend* folder = spool.get();
        PrintJobQueue paper(std::move(spool));
        BoothReceiptPrinter printer{{texts, t.config, t.clock, &paper, nullptr}};
        BoothSnapshot booth = ReceiptRig{}.Booth();
        booth.kind = kind;
        printer.PrintAdvanceReceipt(booth);
        printer.PrintSettlementReceipt(booth);
        // Runs the queued jobs before the spool files are checked.
        paper.Drain();
        const bool onPaper = kind == BoothKind::kVinos;
        EXPECT_EQ(std::filesystem::exists(folder->JobFile(1)), onPaper);
        EXPECT_EQ(std::filesystem::exists(folder->JobFile(2)), onPaper);
    }
}

TEST(BoothReceiptPrinter, AdvanceReceiptDocumentsForBothRegisters) {
    ReceiptRig rig;
    rig.t.config.Set(kFeedLines, 2);
    rig.t.config.Set(kFeedAndCut, true);
    rig.t.config.Set(kLegacyReceiptCounter, 5);
    const CheckQueue m130 = rig.printer.AdvanceDocument(rig.Booth(), kReceiptMercury130F);
    // With these settings, the 130F advance receipt is twelve text records followed by the end
    // command.
    EXPECT_EQ(Commands(m130), (std::vector<int16_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}));
    // The document the operator is asked about is the receipt printed on it, not "№ 5".
    m130.ForEach([](const DataCheck& r) { EXPECT_EQ(r.receiptNumber, 17) << r.command; });
    EXPECT_EQ(DocumentReceipt(m130), 17);
    const CheckQueue m114 = rig.printer.AdvanceDocument(rig.Booth(), kReceiptMercury1141F);
    // The 1141F puts eight text records between commands 9 and 10 before the end.
    EXPECT_EQ(Commands(m114), (std::vector<int16_t>{9, 0, 0, 0, 0, 0, 0, 0, 0, 10, 8}));
    m114.ForEach([](const DataCheck& r) {
        EXPECT_EQ(r.receiptNumber, 17);
        // The end record carries the feed-lines setting 2 and the cut flag as 1.
        if (r.command == kCheckEndOfDocument) {
            EXPECT_EQ(r.argument, 2);
            EXPECT_EQ(r.feedAndCut, 1);
        }
    });
}

}  // namespace
}  // namespace miradel
