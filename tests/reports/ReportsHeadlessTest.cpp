// The reports' headless words on the whole office: the call summary and the office report as
// text lines, and their exports.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/office/Headless.h"
#include "common/Cp1251.h"
#include "office/OfficeFixture.h"
#include "reports/ReportTestSupport.h"

namespace miradel {
namespace {

using testing::AddInfo;
using testing::OfficeRig;

// Sends text commands to a running office through HeadlessCommands and checks the lines it
// answers. OfficeRig starts the office; calls are then written into its store with AddInfo. Each
// Execute call takes one line and returns every answer line. The lambda passed to HeadlessCommands
// lets a command run the rig for a given number of milliseconds. Mistakes come back as a single
// "error" line, not as an exception.
TEST(ReportsHeadless, SummaryAndOfficeReportAnswerWithTheirRowsAndTotals) {
    OfficeRig rig;
    rig.StartAndRun();
    TDMInfo& store = rig.office->Store();
    // Three calls: 84951 with 12:07 and 7.05, 2345 at 11:30, and 8123 dated 4.3.2009. The other
    // fields take InfoRow's defaults.
    AddInfo(store, {.booth = 3,
                    .operatorNumber = 7,
                    .ticket = 15,
                    .dialled = "84951",
                    .duration = "12:07",
                    .charge = "7.05"});
    AddInfo(store, {.booth = 4, .ticket = 16, .dialled = "2345", .time = "11:30:00"});
    AddInfo(store, {.booth = 4, .ticket = 17, .dialled = "8123", .date = "4.3.2009"});
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });

    // Traced: "today today" finds the two calls of 5.3.2009, 7.05 + 1.50 = 8.55 and 727 + 60 = 787
    // s = 00:13:07. "--number 8" with the period ending today/10:59 keeps 8123 and 84951 and lists
    // them by date. Times print without padding, as "10:0:0".
    const struct {
        const char* line;
        std::vector<std::string> answer;
    } cases[] = {
        {"report summary today today",
         {"call\t3\t7\t84951\t15\t12:07\t1.50\t7.05\t0.00\t5.3.2009\t10:0:0",
          "call\t4\t1\t2345\t16\t01:00\t1.50\t1.50\t0.00\t5.3.2009\t11:30:0",
          "ok calls 2 sum 8.55 duration 00:13:07"}},
        {"report summary yesterday today/10:59 --number 8",
         {"call\t4\t1\t8123\t17\t01:00\t1.50\t1.50\t0.00\t4.3.2009\t10:0:0",
          "call\t3\t7\t84951\t15\t12:07\t1.50\t7.05\t0.00\t5.3.2009\t10:0:0",
          "ok calls 2 sum 8.55 duration 00:13:07"}},
        {"report summary 01.01.2000 today --receipts 16 17 --operator 7",
         {"call\t4\t1\t2345\t16\t01:00\t1.50\t1.50\t0.00\t5.3.2009\t11:30:0",
          "call\t4\t1\t8123\t17\t01:00\t1.50\t1.50\t0.00\t4.3.2009\t10:0:0",
          "ok calls 2 sum 3.00 duration 00:02:00"}},
        {"report office yesterday today --booth 4",
         {"direction\tМеждународные\t0\t00:00:00\t0.00", "direction\tМобильные\t0\t00:00:00\t0.00",
          "direction\tМеждугородние\t1\t00:01:00\t1.50", "direction\tМестные\t1\t00:01:00\t1.50",
          "total\tИтого\t2\t00:02:00\t3.00", "ok calls 2 sum 3.00 duration 00:02:00"}},
        {"report summary 32.01.2009 today", {"error not a date or date/HH:MM: 32.01.2009"}},
        {"report weekly today today",
         {"error " +
          std::string("report summary|office FROM TO [--receipts A B] [--operator N] [--booth N] "
                      "[--number PREFIX]")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cmd.Execute(c.line), c.answer) << c.line;
    }
}

TEST(ReportsHeadless, ExportWritesTheFileAndSaysWhere) {
    OfficeRig rig;
    rig.StartAndRun();
    AddInfo(rig.office->Store(), {.ticket = 15, .dialled = "Ж1"});
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    const std::string file = (rig.dir / "day").string();
    // A path with no extension gets ".txt" added, and the answer names the real file.
    EXPECT_EQ(
        cmd.Execute("export summary today today " + file),
        std::vector<std::string>{"ok written " + file + ".txt calls 1 sum 1.50 duration 00:01:00"});
    std::ifstream in(file + ".txt", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The text export is CP1251 with a tab after every field, the last one included, and a CRLF
    // line end; it has no REST column.
    EXPECT_EQ(bytes, Utf8ToCp1251("1\t1\t15\tЖ1\t01:00\t1.50\t1.50\t5.3.2009\t10:0:0\t\r\n"));

    const std::string office = (rig.dir / "office.txt").string();
    EXPECT_EQ(
        cmd.Execute("export office today today " + office + " --utf8"),
        std::vector<std::string>{"ok written " + office + " calls 1 sum 1.50 duration 00:01:00"});
    std::ifstream report(office, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(report),
                           std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("Местные\t1\t00:01:00\t1.50\r\nИтого\t1\t00:01:00\t1.50\r\n"),
              std::string::npos);

    const std::vector<std::string> failed =
        cmd.Execute("export summary today today " + (rig.dir / "none" / "x.txt").string());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind("error Невозможно открыть файл для записи!", 0), 0u) << failed[0];
}

}  // namespace
}  // namespace miradel
