/*
 * Runs a received fax through a whole office. A fax booth at the fourth position rings, is
 * answered for 95 virtual seconds and hangs up; headless commands then set its pages and list,
 * settle, report and purge faxes. The tests check the till counters, the ENTERFAX rows and the
 * printed spool. They also check that a fax is paid and printed once, even after a killed office
 * restarts, and that bad command lines are refused without touching the till.
 */
#include "services/fax/FaxModule.h"

#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/office/Headless.h"
#include "common/Cp1251.h"
#include "office/OfficeFixture.h"
#include "printing/raw/PrintJobQueue.h"
#include "state/AppConfigFields.h"
#include "state/KassaDat.h"
#include "store/StoreTestSupport.h"

namespace miradel {
namespace {

// Index of the fax booth; the booth table also gives it number 4.
constexpr int kFaxLine = 3;

// Every receipt the plain printer put in the office's spool folder, as one text.
std::string SpooledText(const std::filesystem::path& dir) {
    std::string text;
    // No spool folder yet means nothing has been printed, so the text is empty.
    if (!std::filesystem::exists(dir / "spool")) {
        return text;
    }
    // Joins every spooled file in directory order; comparing the whole text later shows whether
    // anything more was printed.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "spool")) {
        std::ifstream in(entry.path(), std::ios::binary);
        text += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

// An office whose fourth position is a fax booth, with one fax received and its pages typed.
struct FaxOffice {
    // Every position is first made a kAvtomat booth, then position 3 a fax booth. Ringing,
    // answering after 500 ms and 95 s of call give the duration 01:35.
    FaxOffice() {
        KabinData kabin;
        for (int p = 0; p < kBoothCount; ++p) {
            kabin.Record(p) = {1, int16_t(p + 1), KindCode(BoothKind::kAvtomat), 0};
        }
        kabin.Record(kFaxLine) = {1, 4, KindCode(BoothKind::kFax), 0};
        testing::WriteKabin(rig.dir.path(), kabin);
        rig.StartAndRun();
        rig.controller.Inductor(kFaxLine);
        rig.Run(500);
        rig.controller.Answer(kFaxLine);
        rig.Run(95'000);
        rig.controller.HangUp(kFaxLine);
        rig.Run(500);
        cmd = std::make_unique<HeadlessCommands>(*rig.office, [this](int64_t ms) { rig.Run(ms); });
    }
    std::vector<std::string> Execute(const std::string& line) { return cmd->Execute(line); }
    std::string Last(const std::string& line) { return Execute(line).back(); }
    int32_t Counter(int counter) { return rig.office->KassaCopy().Get(counter); }

    testing::OfficeRig rig;
    std::unique_ptr<HeadlessCommands> cmd;
};

// From the ring to the settlement: the fax is listed unpaid, settled once by its pages into the
// till's fax and cash totals, and listed paid; a second settlement pays nothing.
TEST(FaxDesk, AReceivedFaxIsSettledOnce) {
    FaxOffice office;
    ASSERT_EQ(office.Last("answer-fax 3").rfind("ok fax ", 0), 0u);
    const std::vector<std::string> unpaid = office.Execute("fax list");
    ASSERT_EQ(unpaid.size(), 2u);
    EXPECT_NE(unpaid[0].find("pages 3 duration 01:35 sum 3.00"), std::string::npos) << unpaid[0];
    EXPECT_EQ(unpaid.back(), "ok 1 faxes");
    // The fax number is the text from index 4 up to the next space of the first listed row.
    const std::string number = unpaid[0].substr(4, unpaid[0].find(' ', 4) - 4);

    // Printing is switched on only now, so the only receipt in the spool is the settlement's.
    office.rig.office->Config().Set(appcfg::kPrintIncomingFax, true);
    EXPECT_EQ(office.Last("fax settle " + number), "ok fax " + number + " settled 3.00");
    office.rig.office->Offered<PrintJobQueue>()->Drain();
    const std::string receipt = Cp1251ToUtf8(SpooledText(office.rig.dir.path()));
    EXPECT_NE(receipt.find("Факс N     " + number), std::string::npos) << receipt;
    EXPECT_NE(receipt.find("Страниц       3"), std::string::npos) << receipt;
    EXPECT_NE(receipt.find("Сумма       3.00"), std::string::npos) << receipt;
    // The 3.00 settled shows as 300 in both the fax counter and the total counter.
    EXPECT_EQ(office.Counter(kKassaFax), 300);
    EXPECT_EQ(office.Counter(kKassaTotal), 300);
    // Two more settlements of the same fax must both fail and leave the total at 300.
    for (const char* again : {"fax settle ", "fax settle "}) {
        EXPECT_EQ(office.Last(again + number).rfind("error", 0), 0u);
    }
    EXPECT_EQ(office.Counter(kKassaTotal), 300);
    office.rig.office->Offered<PrintJobQueue>()->Drain();
    EXPECT_EQ(Cp1251ToUtf8(SpooledText(office.rig.dir.path())), receipt);  // printed once
    EXPECT_EQ(office.Last("fax list"), "ok 0 faxes");
    EXPECT_EQ(office.Execute("fax list paid").size(), 2u);
    EXPECT_EQ(testing::Rows(office.rig.dir / "APPD.sqlite", "SELECT FLAG FROM ENTERFAX"),
              (std::vector<std::vector<std::string>>{{"1"}}));

    // After a kill the till and the record still say it is paid: nothing to pay again.
    testing::OfficeRig after;
    // The folder is copied as if the office had been killed; the restarted office must still treat
    // the fax as paid.
    testing::CopyAsKilled(office.rig.dir.path(), after.dir.path());
    after.StartAndRun();
    HeadlessCommands cmd(*after.office, [&](int64_t ms) { after.Run(ms); });
    EXPECT_EQ(cmd.Execute("fax settle " + number).back().rfind("error", 0), 0u);
    EXPECT_EQ(after.office->KassaCopy().Get(kKassaFax), 300);
}

// The purge of old faxes takes the paid ones and keeps every unpaid one, however old.
TEST(FaxDesk, APurgeKeepsTheUnpaidFaxes) {
    FaxOffice office;
    // A second, shorter fax rings. With two faxes waiting, answer-fax 2 and then answer-fax 1 set
    // their page counts, and the first answer gives the number to settle.
    office.rig.controller.Inductor(kFaxLine);
    office.rig.Run(500);
    office.rig.controller.Answer(kFaxLine);
    office.rig.Run(30'000);
    office.rig.controller.HangUp(kFaxLine);
    office.rig.Run(6'000);
    const std::string first = office.Last("answer-fax 2");
    ASSERT_EQ(office.Last("answer-fax 1").rfind("ok", 0), 0u);
    const std::string number = first.substr(7, first.find(' ', 7) - 7);
    ASSERT_EQ(office.Last("fax settle " + number).rfind("ok", 0), 0u);
    // The report counts both faxes of the day, the paid one with its sum.
    EXPECT_EQ(office.Last("fax report 05.03.2009 05.03.2009"), "ok faxes 2 paid 1 sum 2.00");
    EXPECT_EQ(office.Last("fax report 06.03.2009 31.12.2009"), "ok faxes 0 paid 0 sum 0.00");
    // An impossible day is refused here, as is an impossible date for the purge below.
    EXPECT_EQ(office.Last("fax report 32.03.2009 05.03.2009").rfind("error", 0), 0u);
    EXPECT_EQ(office.Last("fax report 05.03.2009 05.03.2009 print"),
              "ok faxes 2 paid 1 sum 2.00 printed");
    office.rig.office->Offered<PrintJobQueue>()->Drain();
    const std::string report = Cp1251ToUtf8(SpooledText(office.rig.dir.path()));
    EXPECT_NE(report.find("С 05.03.2009 по 05.03.2009"), std::string::npos) << report;
    EXPECT_NE(report.find("Рассчитанных - 1"), std::string::npos) << report;
    EXPECT_NE(report.find("На сумму - 2.00"), std::string::npos) << report;
    EXPECT_EQ(office.Last("purge enterfax 31.02.2009").rfind("error", 0), 0u);
    // The purge deletes only the paid fax; the unpaid one is still listed under "all".
    EXPECT_EQ(office.Last("purge enterfax 05.03.2009"),
              "ok База очищена! deleted 1 up to 05.03.2009");
    const std::vector<std::string> left = office.Execute("fax list all");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NE(left[0].find("unpaid"), std::string::npos) << left[0];
}

TEST(FaxDesk, WhatItRefuses) {
    FaxOffice office;
    // Each of these is refused: an unknown number, a non-numeric, negative or overflowing number,
    // an unknown list filter, and missing arguments. The till total stays 0.
    for (const char* line : {"fax settle 999", "fax settle x", "fax settle -1",
                             "fax settle 99999999999", "fax list some", "fax", "fax settle"}) {
        EXPECT_EQ(office.Last(line).rfind("error", 0), 0u) << line;
    }
    EXPECT_EQ(office.Counter(kKassaTotal), 0);
}

}  // namespace
}  // namespace miradel
