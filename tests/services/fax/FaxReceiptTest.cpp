/*
 * Checks the texts and fiscal checks built for one fax record, and the start-up check of
 * repfax.cfg's report templates. The receipt puts each value after its label. The fiscal document
 * differs by register in its number of records and in which number each record carries. A template
 * set is accepted only when its format specifiers match the values it will be given.
 */
#include "services/fax/FaxReceipt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "state/AppConfigFields.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

// The stored sum "4.50" is not what the receipts show: the expected texts take the sum from the
// value passed with the fax, with 600 printed as 6.00.
FaxRecord AFax() {
    FaxRecord fax;
    fax.number = 41;
    fax.operatorNumber = 7;
    fax.duration = "01:35";
    fax.sum = "4.50";
    fax.pages = 3;
    fax.date = "2009-03-05";
    fax.time = "10:01:36";
    return fax;
}

// Pointers into `doc`, valid only while that queue lives, so each queue below is kept in its own
// local.
std::vector<const DataCheck*> Records(const CheckQueue& doc) {
    std::vector<const DataCheck*> out;
    doc.ForEach([&](const DataCheck& r) { out.push_back(&r); });
    return out;
}

TEST(FaxReceipt, EachValueOverItsLabel) {
    FaxReceiptTexts texts;
    texts.lines = {"*****", "Факс N", "Оператор", "Страниц", "Время", "Сумма", "Дата", "Время"};
    ReceiptLayout layout;
    layout.feedLines = 1;
    EXPECT_EQ(
        ComposeFaxReceipt(texts, AFax(), 600, layout),
        (std::vector<std::string>{"*****", "Факс N     41", "Оператор   7", "Страниц       3",
                                  "Время         01:35", "Сумма       6.00", "Дата     2009-03-05",
                                  "Время    10:01:36", "*****", "\r\n"}));
}

// The two registers' checks: what is sold, for how much, under which numbers.
TEST(FaxReceipt, TheFiscalChecksOfBothRegisters) {
    AppConfigData config = AppConfigData::Defaults();
    config.Set(appcfg::kIncomingFaxSection, int16_t{2});
    config.Set(appcfg::kNextBoothReceipt, 900);
    config.Set(appcfg::kFeedLines, 3);
    ReceiptTexts texts;
    // For this register 600 and 200 come out as quantity 3, price 2.0 and amount 6.0. The sale
    // carries section 2 from the config, and the end record carries receipt number 900 and 3 feed
    // lines.
    const CheckQueue m130 = FaxCheckDocument(AFax(), 600, 200, config, texts, kReceiptMercury130F);
    const auto r130 = Records(m130);
    ASSERT_EQ(r130.size(), 5u);
    EXPECT_EQ(r130[2]->command, kCheckSale);
    EXPECT_EQ(r130[2]->text, "FAX");
    EXPECT_EQ(r130[2]->argument, 2);
    EXPECT_FLOAT_EQ(r130[2]->quantity, 3.0f);
    EXPECT_FLOAT_EQ(r130[2]->price, 2.0f);
    EXPECT_FLOAT_EQ(r130[2]->amount, 6.0f);
    EXPECT_EQ(r130[3]->command, kCheckClose);
    EXPECT_FLOAT_EQ(r130[3]->amount, 6.0f);
    EXPECT_EQ(r130[4]->command, kCheckEndOfDocument);
    EXPECT_EQ(r130[4]->receiptNumber, 900);
    EXPECT_EQ(r130[4]->argument, 3);

    // This register gets one record fewer and a sale text with the count and price in it. Its
    // price is 6.0 and its amount 0, and every record carries the fax number 41 as receipt number
    // instead of 900.
    const CheckQueue m114 = FaxCheckDocument(AFax(), 600, 200, config, texts, kReceiptMercury1141F);
    const auto r114 = Records(m114);
    ASSERT_EQ(r114.size(), 4u);
    EXPECT_EQ(r114[0]->command, kCheckOpenFiscal);
    EXPECT_EQ(r114[1]->text, "41 FAX 3X2.00");
    EXPECT_FLOAT_EQ(r114[1]->price, 6.0f);
    EXPECT_FLOAT_EQ(r114[1]->amount, 0.0f);
    for (const DataCheck* r : r114) {
        EXPECT_EQ(r->receiptNumber, 41) << r->command;
    }
}

// repfax.cfg is refused when a template would not take its values.
TEST(FaxReceipt, ReportTemplatesAreCheckedAtStartUp) {
    // The period line must take two %s and the count line one %d; a %d in the period, a %s in the
    // count, or any %n makes loading fail.
    const struct {
        const char* period;
        const char* count;
        bool ok;
    } cases[] = {
        {"С %s по %s", "Всего - %d", true},
        {"С %d по %s", "Всего - %d", false},
        {"С %s по %s", "Всего - %s", false},
        {"С %s по %s %n", "Всего - %d", false},
    };
    for (const auto& c : cases) {
        testing::TempDir temp;
        const std::filesystem::path dir = temp.path();
        // Binary mode keeps the "\r\n" line endings exactly as written.
        std::ofstream(dir / kRepfaxCfgName, std::ios::binary) << "T\r\n"
                                                              << c.period << "\r\n"
                                                              << c.count << "\r\nS %s\r\nE\r\n";
        FaxReportTexts texts;
        const auto error = LoadFaxReportTexts(dir, texts);
        EXPECT_EQ(!error.has_value(), c.ok) << c.period << " " << c.count;
    }
}

}  // namespace
}  // namespace miradel
