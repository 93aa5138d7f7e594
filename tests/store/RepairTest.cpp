// Verification levels, rebuild and reindex on real database files, sound and damaged on
// purpose.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "StoreTestSupport.h"
#include "common/Cp1251.h"
#include "store/Reindex.h"
#include "store/StoreError.h"
#include "store/mainrepair.h"

namespace miradel {
namespace {

using testing::At;
using testing::Count;
using testing::Rows;
using testing::StoreFixture;

// Enough calls that INFO spans more than 10 leaf pages and its INFO_DATE index more than 3, as the
// damage tests require.
constexpr int kCalls = 3000;

// Each test starts from an office store holding kCalls call rows. The store is closed so that the
// file on disk is complete before it is damaged or opened raw.
class StoreRepair : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::FillCalls(*office.dm, kCalls, At(2009, 1, 1), 60);
        office.CloseStore();  // checkpoints the WAL into the file
    }
    // A maintenance connection, as the tool or the repair window uses it.
    std::unique_ptr<Connection> Maintenance() {
        // Each test owns this connection and can reset it to release the file, as the rebuild test
        // does before Reopen.
        return std::make_unique<Connection>(office.dir.path(), Alias::APPD, OpenMode::ExistingOnly);
    }

    StoreFixture office;
};

TEST_F(StoreRepair, ASoundDatabaseVerifiesWithoutErrors) {
    auto db = Maintenance();
    const VerifyResult info = VerifyTable(*db, "INFO");
    EXPECT_TRUE(info.completed);
    // On failure, the first problem found is printed.
    EXPECT_EQ(info.level, 0) << (info.problems.empty() ? "" : info.problems[0]);
    EXPECT_EQ(info.Message(), "Верификация завершена. В таблице нет ошибок.");
    const DatabaseVerifyResult all = VerifyDatabase(*db);
    EXPECT_EQ(all.level, 0);
    // APPD holds 12 tables, each verified.
    EXPECT_EQ(all.tables.size(), 12u);
}

TEST_F(StoreRepair, AMissingIndexIsLevelOneAndReindexCreatesIt) {
    {
        // A raw connection bypasses the store so the schema can be broken under it. The scope
        // closes it before the maintenance connection opens.
        SQLite::Database raw(office.Appd(), SQLite::OPEN_READWRITE);
        raw.exec("DROP INDEX TICKETS");
    }
    auto db = Maintenance();
    const VerifyResult result = VerifyTable(*db, "INFO");
    // A missing index leaves every row readable, which verification rates as level 1.
    EXPECT_EQ(result.level, 1);
    EXPECT_EQ(result.Message(), "Верификация завершена. Верификация полностью успешна!.");
    // ReindexTable returns no error text on success, and after it the table verifies at level 0
    // again.
    EXPECT_EQ(ReindexTable(*db, "INFO"), std::nullopt);
    EXPECT_EQ(VerifyTable(*db, "INFO").level, 0);
}

TEST_F(StoreRepair, ADamagedIndexPageIsLevelTwoAndReindexMendsIt) {
    // Damaging one leaf page of the INFO_DATE index breaks only index entries, not the rows.
    const auto pages = testing::PagesOf(office.Appd(), "INFO_DATE", "leaf");
    ASSERT_GT(pages.size(), 3u);
    testing::DamagePage(office.Appd(), pages[2]);
    auto db = Maintenance();
    const VerifyResult damaged = VerifyTable(*db, "INFO");
    // Level 2 stands for a damaged index over intact rows.
    EXPECT_EQ(damaged.level, 2);
    EXPECT_EQ(damaged.Message(), "Верификация завершена. Верификация прошла частично!");
    EXPECT_FALSE(damaged.problems.empty());

    EXPECT_EQ(ReindexTable(*db, "INFO"), std::nullopt);
    EXPECT_EQ(VerifyTable(*db, "INFO").level, 0);
    EXPECT_EQ(VerifyDatabase(*db).level, 0);
    // Reindexing rebuilds the index from the rows, so all kCalls rows are still there.
    EXPECT_EQ(Count(office.Appd(), "INFO"), kCalls);
}

TEST_F(StoreRepair, DamagedRowsAreLevelThreeAndRebuildKeepsEveryReadableRow) {
    // This time a leaf page of the table itself is damaged, losing the rows stored on it.
    const auto pages = testing::PagesOf(office.Appd(), "INFO", "leaf");
    ASSERT_GT(pages.size(), 10u);
    testing::DamagePage(office.Appd(), pages[5]);
    auto db = Maintenance();
    EXPECT_EQ(VerifyTable(*db, "INFO").level, 3);
    EXPECT_EQ(VerifyTable(*db, "INFO").Message(),
              "Верификация завершена. Необходимо восстановить таблицу!");

    const RebuildResult rebuilt = RebuildTable(*db, "INFO");
    ASSERT_TRUE(rebuilt.ok) << rebuilt.detail;
    EXPECT_EQ(rebuilt.Message(), "Таблица полностью восстановлена!");
    // The count must lie strictly between 2800 and 3000, and rowsLost must report at least one
    // row.
    EXPECT_GT(rebuilt.rowsCopied, kCalls - 200);  // one page of rows lost at most
    EXPECT_LT(rebuilt.rowsCopied, kCalls);
    EXPECT_GE(rebuilt.rowsLost, 1);
    EXPECT_EQ(VerifyDatabase(*db).level, 0);

    // The backup is the file as it was, damage included; PROBLEM names what was lost.
    EXPECT_TRUE(std::filesystem::exists(BackupFileOf(*db)));
    // The backup still has a table named INFO, counted through its catalogue.
    EXPECT_EQ(
        Rows(BackupFileOf(*db), "SELECT count(*) FROM sqlite_master WHERE name = 'INFO'")[0][0],
        "1");
    // The rebuild records the loss in PROBLEM with the table name and a reason saying data could
    // not be read.
    const auto problems = Rows(office.Appd(), "SELECT TABLE_NAME, REASON FROM PROBLEM");
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0][0], "INFO");
    EXPECT_NE(problems[0][1].find("could not be read"), std::string::npos) << problems[0][1];

    // Every row that survived keeps its AUTO number, and new ones continue after the last.
    db.reset();
    office.Reopen();
    // The damage hit the sixth of more than ten leaf pages, so row 3000 survives. The new call is
    // then numbered 3001, which shows AUTO continues from the highest number and is not restarted
    // from the smaller surviving count.
    ASSERT_TRUE(
        office.dm->WriteCallRecord(testing::Call(1, "1", 1, 1, At(2009, 3, 1)), 1, 1, 1, 1, 1));
    EXPECT_EQ(Rows(office.Appd(), "SELECT max(AUTO) FROM INFO")[0][0], std::to_string(kCalls + 1));
}

TEST_F(StoreRepair, ATableWhoseRowsCannotBeReadAtAllIsLevelFour) {
    // Overwriting the first 200 bytes of INFO's root page cuts off every row beneath it, which
    // verification rates as level 4.
    const auto root = Rows(office.Appd(), "SELECT rootpage FROM sqlite_master WHERE name = 'INFO'");
    testing::DamagePage(office.Appd(), std::stoll(root[0][0]), 0, 200);
    auto db = Maintenance();
    const VerifyResult result = VerifyTable(*db, "INFO");
    EXPECT_EQ(result.level, 4);
    EXPECT_EQ(result.Message(), "Верификация завершена. Таблица не может быть восстановлена.");
}

TEST_F(StoreRepair, AFileThatIsNoDatabaseCannotBeOpenedAndSaysSo) {
    // SQLite's file begins with a 16-byte identifying string. Overwriting it makes the file fail
    // to open as a database.
    testing::DamagePage(office.Appd(), 1, 0, 16);  // the file header
    try {
        // Reopen must throw, and reaching FAIL means it did not.
        office.Reopen();
        FAIL() << "a damaged file was opened";
    } catch (const StoreError& error) {
        // The error marks itself as damage, and its text carries a fixed phrase followed by the
        // engine's reason in parentheses.
        EXPECT_TRUE(error.Damaged());
        EXPECT_NE(std::string(error.what())
                      .find(": файл базы данных поврежден (проверьте и восстановите его) ("),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(StoreRepair, AMissingTableIsRebuiltEmpty) {
    {
        SQLite::Database raw(office.Appd(), SQLite::OPEN_READWRITE);
        raw.exec("DROP TABLE NS");
    }
    auto db = Maintenance();
    // A table absent from the file rates level 3, and rebuilding it creates it with no rows.
    EXPECT_EQ(VerifyTable(*db, "NS").level, 3);
    EXPECT_TRUE(RebuildTable(*db, "NS").ok);
    EXPECT_EQ(VerifyTable(*db, "NS").level, 0);
}

TEST_F(StoreRepair, RepairOfAllTablesWritesTheLogAndSkipsWorkTables) {
    {
        SQLite::Database raw(office.Appd(), SQLite::OPEN_READWRITE);
        // VERIFY_INFO and Backup are work tables, which the pass must keep out of the log and
        // leave untouched.
        raw.exec("CREATE TABLE VERIFY_INFO (x)");
        raw.exec("CREATE TABLE Backup (x)");
    }
    auto appd = Maintenance();
    auto appz =
        std::make_unique<Connection>(office.dir.path(), Alias::APPZ, OpenMode::ExistingOnly);
    // A clock that never advances makes the start and end times in the log exact and equal.
    VirtualClock clock(At(2009, 3, 5, 9, 5, 7));
    ScriptedPrompt prompt;
    const auto log = office.dir / "wrrepair.log";
    // The pass covers both databases: the 12 APPD tables and the 3 APPZ tables listed in the next
    // test make 15.
    const RepairPassResult pass = RepairAllTables({appd.get(), appz.get()}, log, clock, prompt);
    ASSERT_TRUE(pass.logCreated);
    EXPECT_EQ(pass.tables.size(), 15u);
    // A sound database puts no question to the operator.
    EXPECT_TRUE(prompt.Asked().empty());

    std::ifstream in(log, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The log is written in CP1251, so it is converted before comparing against UTF-8 literals.
    const std::string text = Cp1251ToUtf8(bytes.str());
    const std::string appdFile = (office.dir / "APPD.sqlite").string();
    EXPECT_TRUE(text.starts_with(
        "Восстановление всех таблиц базы данных АПП:\n\nНачало работы:\n05.03.2009\n09:05:07\n\n"))
        << text;
    // Each entry names the table by file path and table name, and AVANSINFO's entry runs straight
    // into ENTERFAX's.
    EXPECT_NE(text.find("Таблица - " + appdFile +
                        ":AVANSINFO\nТаблица полностью восстановлена!\n\n"
                        "Таблица - " +
                        appdFile + ":ENTERFAX\n"),
              std::string::npos);
    EXPECT_EQ(text.find("VERIFY"), std::string::npos);
    EXPECT_EQ(text.find(":Backup"), std::string::npos);
    EXPECT_TRUE(text.ends_with("Конец работы:\n05.03.2009\n09:05:07\n"));
    // Repairing a sound INFO keeps all its rows.
    EXPECT_EQ(Count(office.Appd(), "INFO"), kCalls);
    EXPECT_EQ(Count(office.Appd(), "VERIFY_INFO"), 0);  // left alone

    // A log that cannot be created: the operator is told and nothing is done.
    const RepairPassResult refused =
        RepairAllTables({appd.get()}, office.dir / "no-folder" / "wrrepair.log", clock, prompt);
    // The folder does not exist, so no log could be created and no table was handled.
    EXPECT_FALSE(refused.logCreated);
    EXPECT_TRUE(refused.tables.empty());
    // The prompt keeps every question asked. The earlier pass asked none, so this is the only one.
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(prompt.Asked()[0].text, "Невозможно открыть файл wrrepair.log для записи!");
    EXPECT_EQ(prompt.Asked()[0].caption, "Error Open");
}

TEST_F(StoreRepair, ReindexOfAllTablesCountsDownAndGoesOnPastATableInUse) {
    auto appz =
        std::make_unique<Connection>(office.dir.path(), Alias::APPZ, OpenMode::ExistingOnly);
    // The list offers an all-tables entry first, then the APPZ tables.
    EXPECT_EQ(ReindexTableList(*appz),
              (std::vector<std::string>{"<All Tables>", "ZAKAZ", "ZRESULT", "ZService"}));
    std::vector<std::string> panel2;
    std::vector<std::string> failures;
    // The first callback receives panel texts, of which the test keeps only panel 2's. The second
    // receives each failed table with its reason.
    ReindexProgress progress{[&](int panel, const std::string& text) {
                                 if (panel == 2) {
                                     panel2.push_back(text);
                                 }
                             },
                             [&](const std::string& table, const std::string& reason) {
                                 failures.push_back(ReindexFailureText(table, reason));
                             }};
    // Returns the number of tables that failed, here none.
    EXPECT_EQ(ReindexAllTables(*appz, progress), 0);
    // For three tables, the countdown shows 3, 2 and 1 left, then clears the panel with an empty
    // text.
    EXPECT_EQ(panel2, (std::vector<std::string>{"Осталось - 3 таблиц", "Осталось - 2 таблиц",
                                                "Осталось - 1 таблиц", ""}));

    // Another program holds the database: every table fails with the exclusive-use reason,
    // and the pass still goes through all of them.
    SQLite::Database other(office.Appz(), SQLite::OPEN_READWRITE);
    // BEGIN IMMEDIATE takes the write lock on APPZ and holds it until the rollback, so the reindex
    // cannot get exclusive use.
    other.exec("BEGIN IMMEDIATE");
    // All 3 tables fail, and the pass returns 3 instead of stopping at the first failure.
    EXPECT_EQ(ReindexAllTables(*appz, progress), 3);
    other.exec("ROLLBACK");
    // The unlocked pass reported no failures, so these 3 come from the locked pass.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0],
              "Невозможно регенерировать индексы ZAKAZ. Причина: Таблицу нельзя открыть в режиме "
              "exclusive. Выбранная таблица НЕ ДОЛЖНА использоваться другим пользователем или "
              "приложением.");
}

TEST_F(StoreRepair, RebuildTwiceOverwritesTheBackup) {
    auto db = Maintenance();
    ASSERT_TRUE(RebuildTable(*db, "AVANSINFO").ok);
    const auto first = std::filesystem::last_write_time(BackupFileOf(*db));
    {
        // The lock guard holds the connection only for the direct insert.
        auto lock = db->Lock();
        db->Db().exec("INSERT INTO AVANSINFO (TICKET) VALUES (5)");
    }
    ASSERT_TRUE(RebuildTable(*db, "AVANSINFO").ok);
    // The test uses GE, not GT, since the file clock may not move between two quick writes.
    EXPECT_GE(std::filesystem::last_write_time(BackupFileOf(*db)), first);
    EXPECT_EQ(Count(BackupFileOf(*db), "AVANSINFO"), 1);  // the state before the second rebuild
}

TEST_F(StoreRepair, TheDataModuleClosesAndReopensEveryTableAroundMaintenance) {
    office.Reopen();
    // Reindexing runs on the data module's own APPD connection while all its tables are closed.
    office.dm->CloseAllTables();
    for (Table* table : office.dm->AllTables()) {
        EXPECT_FALSE(table->Active()) << table->ObjectName();
    }
    EXPECT_EQ(ReindexAllTables(office.dm->APPD_MAIN()), 0);
    // Every table must come back open, the password table included.
    office.dm->OpenAllTables();
    for (Table* table : office.dm->AllTables()) {
        EXPECT_TRUE(table->Active()) << table->ObjectName();
    }
    EXPECT_TRUE(office.dm->tblPassword.Active());
}

}  // namespace
}  // namespace miradel
