// The call office report: totals by direction (file order, '*', '+' carried over, numbers no
// direction takes), its grid, its listing, its text document on either register and its
// exported lines.
#include <gtest/gtest.h>

#include "reports/OfficeReportModel.h"
#include "reports/ReportTestSupport.h"

namespace miradel {
namespace {

using testing::AddInfo;
using testing::ReportRig;

// Runs the office report over fixed calls and compares what comes out. TotalByDirection gives each
// call to a direction and sums it. OfficeReportRows turns those sums into rows, and the grand
// total is checked as well. The fiscal text, the listing and the export lines are built from a
// heading, rows and a grand total that the tests write out by hand. An OfficeReportModel opened
// over a ReportRig shows the same totals in its grid. Call and Names build the input and flatten
// the output, so that each case fits in one table entry.
CallRecord Call(std::string dialled, std::string duration, std::string charge) {
    CallRecord row;
    row.dialled = std::move(dialled);
    row.duration = std::move(duration);
    row.charge = std::move(charge);
    return row;
}

// Only the name and the count of each row are kept, so one vector shows both the order of the rows
// and which calls each row got; durations and sums are checked elsewhere.
std::vector<std::string> Names(const std::vector<OfficeReportRow>& rows) {
    std::vector<std::string> names;
    for (const OfficeReportRow& row : rows) {
        names.push_back(row.name + " " + std::to_string(row.totals.count));
    }
    return names;
}

TEST(OfficeReport, DirectionsTakeCallsInFileOrderAndCarryPlusRowsOn) {
    // Prefixes decide the cases below: 81044 matches "810" and "8", 8495 matches "8", 9161 matches
    // "9", 89161 matches "89" and "8", and 2345 is taken only by "*".
    const std::vector<CallRecord> calls = {
        Call("81044", "01:00", "10.00"), Call("8495", "02:00", "2.00"),
        Call("9161", "00:30", "0.50"), Call("89161", "01:00", "1.00"),
        Call("2345", "01:00", "0.10")};
    const struct {
        const char* what;
        std::vector<ReportDirection> directions;
        std::vector<std::string> rows;
        int64_t grandCount;
    } cases[] = {
        {"8 before 810 takes the 810 numbers too",
         {{"8", "Межгород"}, {"810", "Международные"}},
         {"Межгород 3", "Международные 0"},
         3},
        {"810 first",
         {{"810", "Международные"}, {"8", "Межгород"}},
         {"Международные 1", "Межгород 2"},
         3},
        {"a last * takes the rest",
         {{"8", "Межгород"}, {"*", "Прочие"}},
         {"Межгород 3", "Прочие 2"},
         5},
        {"'+' carried into the next row",
         {{"89", "+Сотовые_межгород"}, {"9", "Мобильные"}, {"8", "Межгород"}},
         {"Мобильные 2", "Межгород 2"},
         4},
        {"'+' at the end gives nothing",
         {{"8", "Межгород"}, {"9", "+Мобильные"}},
         {"Межгород 3"},
         4},
        {"no directions", {}, {}, 0},
    };
    // Traced case: in "'+' carried into the next row", "89" takes 89161 but its row is folded into
    // Мобильные, which also has 9161, so Мобильные counts 2; "8" takes 81044 and 8495. A '+' row
    // that comes last has no row to fold into and is dropped, yet its call still counts in the
    // grand total: 3 + 1 = 4.
    for (const auto& c : cases) {
        const DirectionTotals totals = TotalByDirection(c.directions, calls);
        EXPECT_EQ(Names(OfficeReportRows(c.directions, totals)), c.rows) << c.what;
        EXPECT_EQ(totals.grand.count, c.grandCount) << c.what;
    }
    // The numbers no direction takes count nowhere, not in the grand total either.
    const DirectionTotals some = TotalByDirection({{"9", "Мобильные"}}, calls);
    // CallTotals holds count, seconds and hundredths, so 9161's "00:30" and "0.50" become {1, 30,
    // 50}.
    EXPECT_EQ(some.grand, (CallTotals{1, 30, 50}));
}

// repstr.cfg's lines, each naming itself.
ReportTexts Texts() {
    ReportTexts texts;
    texts.lines = {"Отчет с %s по %s",
                   "Кабина %s",
                   "L3",
                   "Итого:",
                   "Оператор %s",
                   "L6",
                   "L7",
                   "L8",
                   "L9",
                   "L10",
                   "Кол-во: ",
                   "Время: ",
                   "Сумма: ",
                   "L14"};
    return texts;
}

TEST(OfficeReport, TheFiscalDocumentDiffersByRegister) {
    // A booth and no operator are given, so the document shows a "Кабина 3" line and no operator
    // line.
    const OfficeReportHeading heading{"01.05.2009", "02.05.2009", std::string("3"), std::nullopt};
    // 360000 seconds prints as 100:00:00, so hours go past 24 without wrapping; 1205 hundredths
    // prints as 12.05.
    const std::vector<OfficeReportRow> rows = {{"Межгород", {2, 3600 * 100, 1205}}};
    const CallTotals grand{2, 3600 * 100, 1205};
    using L = ReportFiscalLine;
    const std::vector<L> body = {{0, "L9"},
                                 {0, "01.05.2009 - 02.05.2009"},
                                 {0, "Кабина 3"},
                                 {0, "L8"},
                                 {0, "Межгород"},
                                 {0, "Кол-во: 2"},
                                 {0, "Время: 100:00:00"},
                                 {0, "Сумма: 12.05"},
                                 {0, "L8"},
                                 {0, "Итого:"},
                                 {0, "Кол-во: 2"},
                                 {0, "Время: 100:00:00"},
                                 {0, "Сумма: 12.05"}};
    // On the Mercury 130F the shared body gets a blank line and L7 before it, and L7 plus seven
    // single-space lines after it.
    std::vector<L> m130 = {{0, ""}, {0, "L7"}};
    m130.insert(m130.end(), body.begin(), body.end());
    m130.push_back({0, "L7"});
    for (int i = 0; i < 7; ++i) {
        m130.push_back({0, " "});
    }
    // On the 1141F there is no padding, and the two L7 lines carry 9 and 10 in the first field
    // instead of 0.
    std::vector<L> m1141 = {{9, "L7"}};
    m1141.insert(m1141.end(), body.begin(), body.end());
    m1141.push_back({10, "L7"});
    EXPECT_EQ(OfficeReportFiscalText(ReportRegister::kMercury130F, Texts(), heading, rows, grand),
              m130);
    EXPECT_EQ(OfficeReportFiscalText(ReportRegister::kMercury1141F, Texts(), heading, rows, grand),
              m1141);
}

TEST(OfficeReport, TheListingAndTheExportLines) {
    // Here the operator is given and the booth is not, so the listing has "Оператор 7" under the
    // company name and no booth line.
    const OfficeReportHeading heading{"01.05.2009", "02.05.2009", std::nullopt, std::string("7")};
    const std::vector<OfficeReportRow> rows = {{"Межгород", {2, 3725, 1205}}};
    // The grand total is set apart from the row (3 calls, 3785 s, 13.05) to show that the Итого
    // line prints the passed total and does not add up the rows.
    const CallTotals grand{3, 3785, 1305};
    const std::vector<std::string> lines =
        OfficeReportListing(Texts(), "ООО Связь", heading, rows, grand);
    const std::vector<std::string> expected = {
        "Отчет с 01.05.2009 по 02.05.2009",
        "ООО Связь",
        "Оператор 7",
        "L3",
        "L6",
        "Межгород           2                01:02:05            12.05                   ",
        "L6",
        "Итого:             3                01:03:05            13.05                   ",
        "\r\n"};
    EXPECT_EQ(lines, expected);
    // The export lines are tab-separated and have no heading; they use the same time and money
    // formats as the listing.
    EXPECT_EQ(
        OfficeReportExportLines(Texts(), rows, grand),
        (std::vector<std::string>{"Межгород\t2\t01:02:05\t12.05", "Итого:\t3\t01:03:05\t13.05"}));
}

TEST(OfficeReport, OpensOnTheShiftsReceiptsAndFillsTheGridWithItsTotalsRow) {
    ReportRig rig;
    rig.directions = {{"8", "Межгород"}, {"*", "Прочие"}};
    // ReportRig places the shift at receipts 10 onwards. Tickets 10 and 11 fall in it; ticket 30
    // does not, so its 8495 call is left out and Межгород counts 1.
    AddInfo(*rig.store.dm,
            {.ticket = 10, .dialled = "8495", .duration = "12:07", .charge = "7.05"});
    AddInfo(*rig.store.dm,
            {.ticket = 11, .dialled = "2345", .duration = "00:30", .charge = "0.95"});
    AddInfo(*rig.store.dm, {.ticket = 30, .dialled = "8495"});
    OfficeReportModel window(rig.Services());
    window.Open();
    EXPECT_TRUE(window.Criteria().byReceipts);
    ASSERT_EQ(window.GridRowCount(), 3u);
    EXPECT_EQ(window.GridRow(0), (std::vector<std::string>{"Межгород", "1", "00:12:07", "7.05"}));
    // 12:07 and 00:30 add to 757 s, which is 00:12:37, and 7.05 + 0.95 = 8.00; the two directions
    // plus this totals row make 3 grid rows.
    EXPECT_EQ(window.GridRow(2), (std::vector<std::string>{"Итого", "2", "00:12:37", "8.00"}));
    EXPECT_EQ(rig.log.Entries().back().event, OperatorLogEvent::kOfficeReport);
    window.Close();
    // Close keeps the criteria but leaves the grid with a single row.
    EXPECT_TRUE(window.Criteria().byReceipts);
    EXPECT_EQ(window.GridRowCount(), 1u);
}

}  // namespace
}  // namespace miradel
