/*
 * Checks the fiscal protocol viewer and purge models against an in-memory log of three rows and a
 * clock fixed on 1 January 2009. It also checks the viewer's set-aside list against a full office
 * whose worker parks two checks. The viewer turns typed dates into a filter and into grid rows,
 * with a red mark on error flags. The purge model removes rows up to a date, packs the log, and
 * writes both events to the operator log. A parameterised case list pins down which date texts
 * parse.
 */
#include "printing/FiscalProtocolViewer.h"

#include <gtest/gtest.h>

#include "FiscalTestEnv.h"
#include "printing/FiscalDocuments.h"

namespace miradel {
namespace {

// Every row has the same time of day, 10:20:30, so only the date separates them; flag 0 gets the
// normal description and any other flag the transfer-error one.
FiscalProtocolRow Row(int day, int month, int year, int flag, std::optional<int32_t> ticket,
                      std::optional<int16_t> exflag = std::nullopt) {
    FiscalProtocolRow row;
    row.when = {year, month, day, 10, 20, 30};
    row.flag = static_cast<int16_t>(flag);
    row.desr = flag == 0 ? "НОРМА" : "Ошибка передачи";
    row.ticket = ticket;
    row.exflag = exflag;
    return row;
}

class FiscalViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two rows fall in 2008 and one, with no ticket, on the clock's day.
        log.Append(Row(30, 12, 2008, 0, 41));
        log.Append(Row(31, 12, 2008, 1, 42, 5));
        log.Append(Row(1, 1, 2009, 0, std::nullopt));
    }
    MemoryFiscalProtocolLog log;
    VirtualClock clock{{2009, 1, 1, 12, 0, 0}};
    RecordingOperatorLog operatorLog;
};

TEST_F(FiscalViewerTest, OpensOnTodayWithItsColumns) {
    FiscalProtocolViewerModel viewer(log, clock);
    // Open sets both bounds to the clock's date, so only the 1 January row shows, and its missing
    // ticket and extra code become empty cells.
    viewer.Open();
    EXPECT_EQ(viewer.FromText(), "01.01.09");
    EXPECT_EQ(viewer.ToText(), "01.01.09");
    EXPECT_EQ(viewer.FilterText(), "_DATE >= 01.01.09 AND _DATE <= 01.01.09");
    ASSERT_EQ(viewer.Rows().size(), 1u);
    EXPECT_EQ(viewer.Rows()[0].cells,
              (std::array<std::string, 6>{"", "НОРМА", "01.01.2009", "10:20:30", "0", ""}));
    EXPECT_EQ(kProtocolColumns[0], "Квитанция");
    EXPECT_EQ(kProtocolColumns[5], "Доп. код");
}

TEST_F(FiscalViewerTest, SearchesADateRangeAndMarksErrorsRed) {
    FiscalProtocolViewerModel viewer(log, clock);
    // Two-digit and four-digit years are both accepted; the range keeps both 2008 rows, and the
    // flag-1 row is red and shows ticket 42, flag 1 and extra code 5.
    viewer.SetFromText("30.12.08");
    viewer.SetToText("31.12.2008");
    ASSERT_TRUE(viewer.Search());
    ASSERT_EQ(viewer.Rows().size(), 2u);
    EXPECT_FALSE(viewer.Rows()[0].red);
    EXPECT_TRUE(viewer.Rows()[1].red);
    EXPECT_EQ(viewer.Rows()[1].cells[0], "42");
    EXPECT_EQ(viewer.Rows()[1].cells[4], "1");
    EXPECT_EQ(viewer.Rows()[1].cells[5], "5");

    // Day 32 fails to parse.
    viewer.SetToText("32.12.08");
    EXPECT_FALSE(viewer.Search());
    EXPECT_EQ(viewer.Rows().size(), 2u) << "a bad date leaves the grid as it was";
}

struct DateCase {
    const char* text;
    std::optional<FiscalDate> date;
};

class FieldDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(FieldDateTest, Parses) {
    EXPECT_EQ(ParseFieldDate(GetParam().text), GetParam().date);
}

// Covers a trailing dot, padding spaces, 29 February in the leap year 2008 but not in 2009, month
// 13, a three-digit year, an empty mask and empty text.
INSTANTIATE_TEST_SUITE_P(Texts, FieldDateTest,
                         ::testing::Values(DateCase{"31.12.08", FiscalDate{2008, 12, 31}},
                                           DateCase{"29.02.08.", FiscalDate{2008, 2, 29}},
                                           DateCase{" 05.03.2009 ", FiscalDate{2009, 3, 5}},
                                           DateCase{"29.02.09", std::nullopt},
                                           DateCase{"1.13.09", std::nullopt},
                                           DateCase{"  .  .  ", std::nullopt},
                                           DateCase{"05.03.209", std::nullopt},
                                           DateCase{"", std::nullopt}));

TEST_F(FiscalViewerTest, PurgeRemovesUpToTheDayAndLogsBothEvents) {
    FiscalProtocolPurgeModel purge(log, clock, operatorLog);
    purge.Open();
    EXPECT_EQ(purge.DateText(), "01.01.09");
    EXPECT_EQ(purge.Status(), "Готовность");
    purge.SetDateText("31.12.08");
    // Removes every row up to and including 31 December 2008, leaving only the 2009 row, and
    // rewrites the field with a four-digit year, the form logged as the event's value.
    ASSERT_TRUE(purge.Purge());
    EXPECT_EQ(purge.Status(), "База очищена!");
    EXPECT_EQ(purge.DateText(), "31.12.2008");
    ASSERT_EQ(log.Rows().size(), 1u);
    EXPECT_EQ(log.Rows()[0].when.year, 2009);
    // Packing is a separate step and writes its own operator-log entry.
    ASSERT_TRUE(purge.Pack());
    EXPECT_EQ(purge.Status(), "Упаковано!");
    EXPECT_EQ(log.Packs(), 1);
    const auto entries = operatorLog.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].event, OperatorLogEvent::kFiscalProtocolPurged);
    EXPECT_EQ(entries[0].values, (std::vector<std::string>{"31.12.2008"}));
    EXPECT_EQ(entries[1].event, OperatorLogEvent::kFiscalProtocolPacked);
    purge.Close();
    EXPECT_EQ(purge.Status(), "Готовность");
}

TEST_F(FiscalViewerTest, PurgeOfABadDateDoesNothing) {
    FiscalProtocolPurgeModel purge(log, clock, operatorLog);
    purge.Open();
    // 31 February does not parse, so neither the log nor the operator log changes.
    purge.SetDateText("31.02.08");
    EXPECT_FALSE(purge.Purge());
    EXPECT_EQ(log.Rows().size(), 3u);
    EXPECT_TRUE(operatorLog.Entries().empty());
}

// Receipt counter and number both take the receipt, which is also the job id; the set-aside row
// shows the call's 1200 and 3700 as 12.00 and 37.00 and an advance of 5000 as Оплата 50.00.
CheckQueue Check(int32_t receipt, Money advance) {
    SettlementCheck check;
    check.receiptCounter = check.receiptNumber = receipt;
    check.boothNumber = 3;
    check.calls = {{"84951234567", 1200, 185, 3700}};
    check.advance = advance;
    return testing::AsJob(SettlementCheck130(check), receipt);
}

// The worker sets two checks aside (one refused for a while, one paid short for good); the
// operator retries the first from the window, which then prints once, and drops the second.
TEST(FiscalViewerSetAsideTest, RetryPrintsTheDocumentOnceAndDropGivesItUp) {
    testing::FiscalTestEnv env(kMercury130);
    ASSERT_TRUE(env.Start().started);
    env.Control("fail close 1 5 0 5\n");  // refused five times, then taken
    // Check 41 is the one whose close is refused; check 42 is the one the heading calls paid
    // short.
    env.Push(Check(41, 5000));
    env.Push(Check(42, 1000));
    env.Drain();
    // The queue is passed so the viewer can list, retry and drop set-aside jobs.
    FiscalProtocolViewerModel viewer(env.protocol, env.clock, &env.queue);
    viewer.Open();
    ASSERT_EQ(viewer.SetAsideRows().size(), 2u);
    const FiscalProtocolViewerModel::SetAsideRow row = viewer.SetAsideRows()[0];
    // cells[3] is compared with itself, so the time column is left unpinned; the last cell carries
    // the register's error text.
    EXPECT_EQ(row.cells,
              (std::array<std::string, 5>{std::to_string(row.id), "41", "05.03.2009", row.cells[3],
                                          "Ошибка ККМ - 10 (Ошибка закр. чека)"}));
    EXPECT_EQ(row.lines,
              (std::vector<std::string>{"84951234567  3.05 x 12.00 = 37.00", "Оплата 50.00"}));
    EXPECT_EQ(kSetAsideColumns[1], "Квитанция");
    // Neither check reached a total before the retry.
    EXPECT_EQ(testing::Count(env.TapeText(), "ИТОГ"), 0u);

    // A retried job leaves the set-aside list at once, so a second retry of the same id fails.
    ASSERT_TRUE(viewer.RetrySetAside(row.id));
    EXPECT_FALSE(viewer.RetrySetAside(row.id)) << "already back in the queue";
    ASSERT_EQ(viewer.SetAsideRows().size(), 1u);
    env.Drain();
    // The retried check totals once with its 50.00 payment, showing the refused attempts printed
    // no total.
    EXPECT_EQ(testing::Count(env.TapeText(), "ИТОГ"), 1u);
    EXPECT_EQ(testing::Count(env.TapeText(), "=50.00"), 1u);

    ASSERT_TRUE(viewer.DropSetAside(viewer.SetAsideRows()[0].id));
    EXPECT_TRUE(viewer.SetAsideRows().empty());
    env.Run(100);
    // With nothing set aside any more, the status returns to normal after a scheduler tick.
    EXPECT_EQ(env.status.LastText(), "Состояние программы - Норма");
    const std::vector<std::string> jobs = env.jobs.Lines();
    // The job journal heard one requeue and one completion for 41, and the drop of 42 came last.
    EXPECT_EQ(std::count(jobs.begin(), jobs.end(), "requeued 41"), 1);
    EXPECT_EQ(std::count(jobs.begin(), jobs.end(), "done 41"), 1);
    EXPECT_EQ(jobs.back(), "dropped 42");
}

}  // namespace
}  // namespace miradel
