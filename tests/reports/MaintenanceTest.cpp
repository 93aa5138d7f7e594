// The purge windows' one model over the record tables, and the maintenance words of the
// headless office (purge, pack, verify, repair, reindex) behind their menu items' guards.
#include <gtest/gtest.h>

#include "app/office/Headless.h"
#include "office/OfficeFixture.h"
#include "reports/PurgeWindowModel.h"
#include "reports/RepairModels.h"
#include "reports/ReportTestSupport.h"

namespace miradel {
namespace {

using testing::AddInfo;

// Ties on _DATE keep insertion order through rowid; the expected values show that dates are stored
// as year-month-day.
std::vector<std::string> Dates(const std::filesystem::path& db, const std::string& table) {
    std::vector<std::string> dates;
    for (const auto& row :
         testing::Rows(db, "SELECT _DATE FROM " + table + " ORDER BY _DATE, rowid")) {
        dates.push_back(row[0]);
    }
    return dates;
}

// The two-digit limit "31.12.08" removes 30.12 and 31.12.2008 and keeps 1.1.2009. An empty table
// still purges successfully and logs.
TEST(PurgeWindow, DeletesUpToTheDayInclusiveAndStopsAtTheFirstLaterRecord) {
    const struct {
        std::vector<std::string> dates;
        const char* limit;
        std::vector<std::string> left;
    } cases[] = {
        {{"30.12.2008", "31.12.2008", "1.1.2009"}, "31.12.08", {"2009-01-01"}},
        {{"2.3.2008", "20.1.2009"}, "15.01.09", {"2009-01-20"}},
        {{}, "15.01.09", {}},
    };
    for (const auto& c : cases) {
        testing::StoreFixture store;
        for (const std::string& date : c.dates) {
            AddInfo(*store.dm, {.date = date});
        }
        RecordingOperatorLog log;
        PurgeWindowModel window(*PurgeWindowOf("INFO"), store.dm->tblInfo, store.clock, log);
        window.Open();
        // Open presets the limit from the rig's clock as day.month and a two-digit year.
        EXPECT_EQ(window.dateText, "05.03.09");
        EXPECT_EQ(window.Status(), "Готовность");
        window.dateText = c.limit;
        ASSERT_EQ(window.Purge(), std::nullopt) << c.limit;
        EXPECT_EQ(window.Status(), "База очищена!");
        EXPECT_EQ(Dates(store.Appd(), "INFO"), c.left) << c.limit;
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].event, OperatorLogEvent::kCallsPurged);
        // The logged value is the window's date text as it stands after the purge.
        EXPECT_EQ(log.Entries()[0].values, std::vector<std::string>{window.dateText});
    }
}

TEST(PurgeWindow, UnclaimedSettledOnlyStepsOverUnpaidBalancesAndABadDateDeletesNothing) {
    testing::StoreFixture store;
    // The flags 1, 0, 1 make two settled balances and one unpaid balance under the same date.
    for (const int flag : {1, 0, 1}) {
        ASSERT_TRUE(store.dm->AppendRecord(store.dm->tblReturn, [flag](Table& t) {
            t.FieldByName("_DATE").SetString("1.2.2009");
            t.FieldByName("FLAG").SetInteger(flag);
        }));
    }
    RecordingOperatorLog log;
    PurgeWindowModel window(*PurgeWindowOf("retsumma"), store.dm->tblReturn, store.clock, log);
    window.Open();
    // 31 February is not a date: the purge is refused with the window's caption, and it neither
    // deletes nor logs anything.
    window.dateText = "31.02.09";
    const std::optional<PromptRequest> refused = window.Purge();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->caption, "Очистка базы невостребованных");
    EXPECT_EQ(testing::Count(store.Appd(), "RETSUMMA"), 3);
    EXPECT_TRUE(log.Entries().empty());

    window.dateText = "01.02.09";
    // The settled choice deletes only the two rows flagged 1 and keeps the unpaid row.
    window.choice = PurgeChoice::Settled;
    ASSERT_EQ(window.Purge(), std::nullopt);
    EXPECT_EQ(window.Deleted(), 2);
    EXPECT_EQ(testing::Rows(store.Appd(), "SELECT FLAG FROM RETSUMMA"),
              (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_TRUE(window.Pack());
    EXPECT_EQ(window.Status(), "Упаковано!");
    EXPECT_EQ(log.Entries().back().event, OperatorLogEvent::kUnclaimedPacked);
}

TEST(ReindexWindow, APassOverAllTablesCountsTheTablesLeft) {
    testing::StoreFixture store;
    ReindexWindowModel window(store.dir.path());
    std::vector<std::string> panel2;
    // Panel 2 receives the count of tables still to do.
    window.show = [&panel2](int panel, const std::string& text) {
        if (panel == 2) {
            panel2.push_back(text);
        }
    };
    EXPECT_TRUE(window.Regenerate(std::string(kAllTablesEntry)).empty());
    const std::size_t count = MaintenanceTables().size();
    // There is one message per table, counting down to 1, and then an empty one that clears the
    // panel.
    ASSERT_EQ(panel2.size(), count + 1);
    EXPECT_EQ(panel2.front(), "Осталось - " + std::to_string(count) + " таблиц");
    EXPECT_EQ(panel2[count - 1], "Осталось - 1 таблиц");
    EXPECT_EQ(panel2.back(), "");
    // A table held by another program fails with the exclusive-use reason.
    Connection other(store.dir.path(), Alias::APPD, OpenMode::ExistingOnly);
    other.SetBusyTimeout(0);
    auto lock = other.Lock();
    other.Db().exec("BEGIN IMMEDIATE");
    const auto failures = window.Regenerate("INFO");
    other.Db().exec("ROLLBACK");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text, ReindexFailureText("INFO", kExclusiveUseReason));
}

TEST(MaintenanceHeadless, PurgeAndPackPassTheirMenuItemsGuards) {
    testing::OfficeRig rig;
    rig.StartAndRun();
    AddInfo(rig.office->Store(), {.date = "30.12.2008"});
    AddInfo(rig.office->Store(), {.date = "5.3.2009"});
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    // Execute returns the command's lines, and the last line carries the result of ok or error.
    auto last = [&cmd](const std::string& line) { return cmd.Execute(line).back(); };
    // The reply gives the number deleted and the limit rewritten with a four-digit year.
    EXPECT_EQ(last("purge INFO 31.12.08"), "ok База очищена! deleted 1 up to 31.12.2008");
    EXPECT_EQ(last("pack info"), "ok Упаковано!");
    EXPECT_EQ(last("purge FPRINT 31.12.08"), "ok База очищена! deleted 0 up to 31.12.2008");
    // PASSWORD has no purge window, and a purge without a date gets the usage text.
    EXPECT_EQ(last("purge PASSWORD 31.12.08"), "error no purge window for PASSWORD");
    EXPECT_EQ(last("purge INFO"), "error purge TABLE DATE [--settled]");
    // The calls' purge waits for every booth to be idle; the fiscal protocol's does not.
    ASSERT_EQ(last("advance 1 10.00").rfind("ok", 0), 0u);
    EXPECT_EQ(last("purge INFO 31.12.08"), "error Одна из кабин активна!");
    EXPECT_EQ(last("purge FPRINT 31.12.08"), "ok База очищена! deleted 0 up to 31.12.2008");
    // The database's repairs need autonomous mode.
    EXPECT_EQ(last("verify"), "error Перевести программу в режим АВТОНОМ");
    EXPECT_EQ(last("reindex INFO"), "error Перевести программу в режим АВТОНОМ");
}

TEST(MaintenanceHeadless, VerifyReindexAndRepairEveryTableInAutonomousMode) {
    testing::OfficeRig rig;
    rig.StartAndRun();
    for (int i = 0; i < 50; ++i) {
        AddInfo(rig.office->Store(), {.ticket = i});
    }
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    const uint8_t stop[] = {0xFC};
    rig.controller.SendMessage(stop);  // "OK" to the question: autonomous
    rig.Run(100);
    ASSERT_TRUE(rig.office->Autonomous());
    auto last = [&cmd](const std::string& line) { return cmd.Execute(line).back(); };
    // One table verifies as one; a bare verify covers every table in MaintenanceTables.
    EXPECT_EQ(last("verify INFO"), "ok verified 1 worst level 0");
    EXPECT_EQ(last("verify"),
              "ok verified " + std::to_string(MaintenanceTables().size()) + " worst level 0");
    EXPECT_EQ(last("reindex"), "ok reindexed <All Tables>");
    EXPECT_EQ(last("repair INFO"), "ok Таблица полностью восстановлена! rows 50 lost 0");
    EXPECT_EQ(last("repair"), "ok repaired " + std::to_string(MaintenanceTables().size()) +
                                  " tables, log " + (rig.dir / "wrrepair.log").string());
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "wrrepair.log"));
    EXPECT_EQ(testing::Count(rig.dir / "APPD.sqlite", "INFO"), 50);
}

// A power cut left a page of INFO unreadable; the office repairs it from the program with a
// booth's talk under way (cut by the link's stop that autonomous mode means): the booth's money
// stays as it was, the office's own connection goes on writing, nothing waits in money.pending.
TEST(MaintenanceHeadless, ADamagedCallTableIsRepairedWithATalkUnderWay) {
    testing::OfficeRig rig;
    rig.StartAndRun();
    rig.office->Config().Set(appcfg::kAutoTariffStart, 1);  // metering starts on the answer
    constexpr int kCalls = 3000;
    // Thousands of calls spread INFO over many leaf pages, so that damaging one page loses only
    // part of the table.
    testing::FillCalls(rig.office->Store(), kCalls, testing::At(2009, 1, 10, 8), 13);
    {
        Connection& main = rig.office->Store().APPD_MAIN();
        auto lock = main.Lock();
        // A truncating checkpoint moves the rows from the write-ahead log into the database file,
        // so the damaged page below holds real data.
        main.Db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    auto last = [&cmd](const std::string& line) { return cmd.Execute(line).back(); };
    ASSERT_EQ(last("advance 1 50.00").rfind("ok", 0), 0u);
    rig.controller.Lift(0);
    rig.Run(400);
    // A zero is dialled as ten pulses; every other digit is dialled as its own value.
    for (char c : std::string("84951234567")) {
        rig.controller.Dial(0, c == '0' ? 10 : c - '0');
        rig.Run(300);
    }
    rig.controller.Answer(0);
    rig.Run(10'000);
    const uint8_t stop[] = {0xFC};
    rig.controller.SendMessage(stop);  // "OK" to the question: autonomous
    rig.Run(1000);
    ASSERT_TRUE(rig.office->Autonomous());
    // Keeps the part of the first booth line from " money " on, which the test compares before and
    // after the repair.
    auto money = [&cmd] {
        const std::string booth = cmd.Execute("show booths").front();
        return booth.substr(booth.find(" money "));
    };
    const std::string before = money();
    EXPECT_NE(before.find(" calls 1 "), std::string::npos) << before;

    // The sixth leaf page of INFO is damaged, which verify then reports at level 3.
    const auto pages = testing::PagesOf(rig.dir / "APPD.sqlite", "INFO", "leaf");
    ASSERT_GT(pages.size(), 10u);
    testing::DamagePage(rig.dir / "APPD.sqlite", pages[5]);
    EXPECT_EQ(cmd.Execute("verify INFO").front().rfind("table INFO level 3: ", 0), 0u);
    const std::string repaired = last("repair INFO");
    EXPECT_EQ(repaired.rfind("ok Таблица полностью восстановлена! rows ", 0), 0u) << repaired;
    EXPECT_EQ(last("verify INFO"), "ok verified 1 worst level 0");

    // Another ten seconds of the talk must leave the booth's money unchanged after the repair.
    rig.Run(10'000);
    EXPECT_EQ(money(), before);
    const int64_t rows = testing::Count(rig.dir / "APPD.sqlite", "INFO");
    // Rows on the damaged page may be lost, so the count only has to stay close to kCalls.
    EXPECT_GT(rows, kCalls - 200);
    // A row added afterwards proves that the office's own connection still writes into the rebuilt
    // table.
    AddInfo(rig.office->Store(), {.ticket = 99999});
    EXPECT_EQ(testing::Count(rig.dir / "APPD.sqlite", "INFO"), rows + 1);
    EXPECT_FALSE(std::filesystem::exists(rig.dir / "money.pending"));
}

}  // namespace
}  // namespace miradel
