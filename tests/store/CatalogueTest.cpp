// The database files hold the catalogue: every table with its fields in order and every index
// by name, at the schema version, in WAL mode; migrations move an older file forward keeping
// its rows.

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "StoreTestSupport.h"
#include "common/BoothCodes.h"
#include "store/Connection.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "store/TableCatalogue.h"

namespace miradel {
namespace {

using testing::Rows;
using testing::StoreFixture;

// Joins the first column of every row with single spaces; no rows give an empty string, which
// matches a table with no indexes.
std::string Joined(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        text += text.empty() ? "" : " ";
        text += row.at(0);
    }
    return text;
}

// One table as the catalogue should create it, in a named database file.
struct ExpectedTable {
    const char* file;
    const char* table;
    // Column names in declaration order, space-separated.
    const char* fields;
    const char* indexes;  // sorted by name
};

// The office's layout, written out independently of the catalogue's code.
const ExpectedTable kExpected[] = {
    {"APPD.sqlite", "INFO",
     "AUTO NUMBER OPERATOR DIAL_UP TICKET DURATION TARIF SUMMA AVANS REST _DATE _TIME",
     "INFO_DATE INFO_NUMBER INFO_NUMBER_DATE INFO_OPERATOR_DATE TICKETS"},
    {"APPD.sqlite", "PASSWORD", "PASSWORD NUMBER_OPERATOR TYPE_OPERATOR NAME_OPERATOR", "PASS"},
    {"APPD.sqlite", "RINGROUND", "NUMBER BAD_ATTEMPT GOOD_ATTEMPT", "RR_NUMBER"},
    {"APPD.sqlite", "TABLEROUND", "NUMBER DURATION _DATE _TIME", "DATEROUND DATE_NUMBER"},
    {"APPD.sqlite", "ENTERFAX", "NUMBER OPERATOR DURATION SUMMA PAGE_COUNT _DATE _TIME FLAG",
     "EF_DATE EF_FLAG"},
    {"APPD.sqlite", "REFER", "KOD_GOR ZONA NAME KOD_ZONA", "REF_KOD REF_NAME"},
    {"APPD.sqlite", "NS", "KOD_VILLAGE KOD_TOWN NAME", "KOD_TOWN"},
    {"APPD.sqlite", "FPRINT", "FLAG AUTO TICKET DESR _DATE _TIME EXFLAG", "FP_DATE"},
    {"APPD.sqlite", "TPAY", "NSEC DESCR PRICEU COUNTLINE KVO ING", "TP_NSEC"},
    {"APPD.sqlite", "RETSUMMA",
     "AUTO _DATE _TIME ATICKET RET_SUMMA AVANS NUMBER OPERATOR FLAG _DATER _TIMER OPERATORR",
     "RET_DATE RET_DATE_OPERATOR RET_TICKET"},
    {"APPD.sqlite", "REPORTPAY",
     "NTPAY NSEC NTICKET GOODS PRICE QUANTITY SUMMI SUMMA OPERATOR _DATE _TIME",
     "RP_DATE RP_NSEC_DATE RP_NTICKET RP_OPERATOR_DATE"},
    {"APPD.sqlite", "AVANSINFO", "AUTO OPERATOR TICKET SUMMA FLAG _DATE _TIME",
     "AINFO_DATE AINFO_OPERATOR_DATE AINFO_TICKET"},
    {"APPZ.sqlite", "ZService", "NAME_TYPE TARIF", ""},
    {"APPZ.sqlite", "ZAKAZ",
     "TICKET OPERATOR PUNKT KOD ABONENT TLF1 TLF2 TLF3 TLF4 TLF5 DURATION DSERVICE SUMMA AVANS "
     "TARIF NUMBER NALOG _DATE _TIME OPERATORV NOTE CATEGOR _FLAG NAME_SERVICE TECH_TIME "
     "ADD_DURATION RETURN KOFF VERBAL",
     "ZAKAZ_DATE ZAKAZ_FLAGS_DATE"},
    {"APPZ.sqlite", "ZRESULT", "AUTO RESULT COST", ""},
};

TEST(StoreCatalogue, FirstStartCreatesEveryTableWithItsFieldsAndIndexes) {
    StoreFixture office;
    // The store is closed first so that Rows opens the files by itself.
    office.CloseStore();
    int tables = 0;
    for (const ExpectedTable& expected : kExpected) {
        SCOPED_TRACE(expected.table);
        const auto file = office.dir / expected.file;
        EXPECT_EQ(Joined(Rows(file, std::string("SELECT name FROM pragma_table_info('") +
                                        expected.table + "') ORDER BY cid")),
                  expected.fields);
        // sqlite_master also lists automatic indexes, so any unnamed index the schema created
        // would show here too.
        EXPECT_EQ(Joined(Rows(file, std::string("SELECT name FROM sqlite_master WHERE type = "
                                                "'index' AND tbl_name = '") +
                                        expected.table + "' ORDER BY name")),
                  expected.indexes);
        ++tables;
    }
    // Counts the loop's passes, so the expected list itself must hold fifteen tables.
    EXPECT_EQ(tables, 15);
    // The twelve catalogued tables and the money journal's four.
    EXPECT_EQ(Rows(office.Appd(),
                   "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                   "name NOT LIKE 'sqlite_%'")[0][0],
              "16");
    // APPZ has only the three catalogued tables.
    EXPECT_EQ(Rows(office.Appz(),
                   "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                   "name NOT LIKE 'sqlite_%'")[0][0],
              "3");
}

TEST(StoreCatalogue, IndexKeysAreTheFieldsTheNamesSay) {
    StoreFixture office;
    office.CloseStore();
    // Each pair is an index name and its key columns in key order.
    const std::pair<const char*, const char*> cases[] = {
        {"INFO_DATE", "_DATE _TIME"},
        {"INFO_NUMBER_DATE", "NUMBER _DATE _TIME"},
        {"INFO_OPERATOR_DATE", "OPERATOR _DATE _TIME"},
        {"TICKETS", "TICKET"},
        {"PASS", "PASSWORD"},
        {"RET_TICKET", "ATICKET"},
        {"RP_NSEC_DATE", "NSEC _DATE _TIME"},
        {"DATE_NUMBER", "_DATE NUMBER"},
    };
    for (const auto& [index, keys] : cases) {
        EXPECT_EQ(Joined(Rows(office.Appd(), std::string("SELECT name FROM pragma_index_info('") +
                                                 index + "') ORDER BY seqno")),
                  keys)
            << index;
    }
}

TEST(StoreCatalogue, FilesAreDurableAndVersioned) {
    StoreFixture office;
    SQLite::Database& db = office.dm->APPD_MAIN().Db();
    // The WAL mode must hold on the open connection used by the store.
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(db.execAndGet("PRAGMA synchronous").getInt(), 2);  // FULL
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), kSchemaVersion);
    // Both databases carry the same schema version.
    EXPECT_EQ(office.dm->APPZ().Db().execAndGet("PRAGMA user_version").getInt(), kSchemaVersion);
}

// SQLite by default stores any value in a column whatever its type, so these refusals come from
// the schema's own checks on type and width.
TEST(StoreCatalogue, FieldsRefuseValuesOutsideTheirTypeAndWidth) {
    StoreFixture office;
    SQLite::Database& db = office.dm->APPD_MAIN().Db();
    const char* refused[] = {
        "INSERT INTO INFO (DIAL_UP) VALUES ('123456789012345678901')",  // Str(20)
        "INSERT INTO INFO (NUMBER) VALUES (40000)",                     // Int16
        "INSERT INTO INFO (TICKET) VALUES ('abc')",                     // Int32
        "INSERT INTO INFO (_DATE) VALUES ('5.3.2009')",                 // dates are ISO
        "INSERT INTO INFO (_TIME) VALUES ('9:5:7')",
    };
    for (const char* sql : refused) {
        EXPECT_THROW(db.exec(sql), SQLite::Exception) << sql;
    }
    // No failed insert left a row behind.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM INFO").getInt(), 0);
}

TEST(StoreCatalogue, MigrationMovesAnOlderFileForwardAndKeepsItsRows) {
    testing::TempDir dir;
    {
        SQLite::Database db(dir / "APPD.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // First builds the file as this release would, then adds a row that the migration must
        // keep.
        PrepareSchema(db, Alias::APPD, kSchemaVersion);
        db.exec("INSERT INTO INFO (TICKET) VALUES (41)");
        const int next = kSchemaVersion + 1;
        // A single step that raises the version by one and adds a column.
        const std::vector<Migration> steps = {{Alias::APPD, next, [](SQLite::Database& d) {
                                                   d.exec("ALTER TABLE INFO ADD COLUMN NOTE TEXT");
                                               }}};
        PrepareSchema(db, Alias::APPD, next, steps);
        EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), next);
        EXPECT_EQ(db.execAndGet("SELECT TICKET FROM INFO").getInt(), 41);
        // The new column exists and can be written, proving the step ran.
        EXPECT_NO_THROW(db.exec("UPDATE INFO SET NOTE = 'kept'"));
        // A step that is missing stops with a clear error and leaves the version as it was.
        EXPECT_THROW(PrepareSchema(db, Alias::APPD, next + 1, steps), StoreError);
        // The failed upgrade left the version unchanged.
        EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), next);
    }
    // This release refuses the newer file and does not touch it.
    try {
        // The file is now one version ahead of this release, so opening it must throw.
        Connection connection(dir.path(), Alias::APPD, OpenMode::CreateIfMissing);
        FAIL() << "a newer file was opened";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("записан более новой версией программы"),
                  std::string::npos);
    }
    // The refused file keeps its newer version.
    EXPECT_EQ(testing::Rows(dir / "APPD.sqlite", "PRAGMA user_version")[0][0],
              std::to_string(kSchemaVersion + 1));
}

TEST(StoreCatalogue, AFileOfTheFirstReleaseGetsTheMoneyJournal) {
    testing::TempDir dir;
    {
        SQLite::Database db(dir / "APPD.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        PrepareSchema(db, Alias::APPD, kSchemaVersion);
        // Dropping the four money-journal tables and setting version 1 makes the file look as the
        // first release left it.
        for (const char* table : {"MONEYSTATE", "RUNNINGCALL", "MONEYLOG", "PRINTJOB"}) {
            db.exec(std::string("DROP TABLE ") + table);
        }
        db.exec("INSERT INTO INFO (TICKET) VALUES (41)");
        db.exec("PRAGMA user_version = 1");
    }
    { Connection connection(dir.path(), Alias::APPD, OpenMode::CreateIfMissing); }
    EXPECT_EQ(testing::Rows(dir / "APPD.sqlite", "PRAGMA user_version")[0][0],
              std::to_string(kSchemaVersion));
    // The four tables are created again and the row in INFO survives.
    EXPECT_EQ(testing::Rows(dir / "APPD.sqlite",
                            "SELECT count(*) FROM sqlite_master WHERE name IN ('MONEYSTATE', "
                            "'RUNNINGCALL', 'MONEYLOG', 'PRINTJOB')")[0][0],
              "4");
    EXPECT_EQ(testing::Rows(dir / "APPD.sqlite", "SELECT TICKET FROM INFO")[0][0], "41");
}

TEST(StoreCatalogue, AMoneyJournalOfTheSecondReleaseKeepsItsStateAndGetsItsMark) {
    testing::TempDir dir;
    {
        SQLite::Database db(dir / "APPD.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        PrepareSchema(db, Alias::APPD, kSchemaVersion);
        db.exec("DROP TABLE MONEYSTATE");
        // MONEYSTATE as the second release shaped it, without REVISION and LAST_UNIT.
        db.exec(
            "CREATE TABLE MONEYSTATE (ID INTEGER PRIMARY KEY CHECK (ID = 1), KASSA BLOB NOT NULL, "
            "KABIN BLOB NOT NULL, COUNTERS BLOB NOT NULL, _SAVED TEXT NOT NULL)");
        db.exec("INSERT INTO MONEYSTATE VALUES (1, x'01', x'02', x'03', '2009-03-05')");
        db.exec("PRAGMA user_version = 2");
    }
    { Connection connection(dir.path(), Alias::APPD, OpenMode::CreateIfMissing); }
    EXPECT_EQ(testing::Rows(dir / "APPD.sqlite", "PRAGMA user_version")[0][0],
              std::to_string(kSchemaVersion));
    // The migration keeps the three blobs and fills the new columns with 0.
    EXPECT_EQ(testing::Rows(dir / "APPD.sqlite",
                            "SELECT hex(KASSA), hex(KABIN), REVISION, LAST_UNIT FROM MONEYSTATE"),
              (std::vector<std::vector<std::string>>{{"01", "02", "0", "0"}}));
}

// The talks a journal of the third release recorded were all the automatic booth's.
TEST(StoreCatalogue, TheTalksOfAThirdReleaseJournalBecomeTheAutomaticBooths) {
    testing::TempDir dir;
    {
        SQLite::Database db(dir / "APPD.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        PrepareSchema(db, Alias::APPD, kSchemaVersion);
        db.exec("DROP TABLE RUNNINGCALL");
        // RUNNINGCALL as the third release shaped it, with no KIND column.
        db.exec(
            "CREATE TABLE RUNNINGCALL (PANEL INTEGER PRIMARY KEY, BOOTH INTEGER NOT NULL, "
            "TICKET INTEGER NOT NULL, DIGITS TEXT NOT NULL, TARIFF INTEGER NOT NULL, "
            "ELAPSED INTEGER NOT NULL, REMAINING INTEGER NOT NULL, FLAT INTEGER NOT NULL, "
            "NUMBER_LENGTH INTEGER NOT NULL, ADVANCE_LEFT INTEGER NOT NULL, "
            "ADVANCE_TAKEN INTEGER NOT NULL, OPERATOR INTEGER NOT NULL, START TEXT NOT NULL)");
        db.exec(
            "INSERT INTO RUNNINGCALL VALUES (5, 6, 1210, '88127654321', 600, 42, 318, 0, 11, "
            "3000, 3000, 4, '2026-12-13 10:21:04.00')");
        db.exec("PRAGMA user_version = 3");
    }
    { Connection connection(dir.path(), Alias::APPD, OpenMode::CreateIfMissing); }
    EXPECT_EQ(testing::Rows(dir / "APPD.sqlite", "PRAGMA user_version")[0][0],
              std::to_string(kSchemaVersion));
    // The running talk keeps its panel and ticket, and its KIND is the automatic booth's code.
    EXPECT_EQ(testing::Rows(dir / "APPD.sqlite", "SELECT PANEL, TICKET, KIND FROM RUNNINGCALL"),
              (std::vector<std::vector<std::string>>{
                  {"5", "1210", std::to_string(KindCode(BoothKind::kAvtomat))}}));
}

}  // namespace
}  // namespace miradel
