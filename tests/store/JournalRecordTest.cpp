// The money journal's open records: the office's own rows become records that write exactly
// what its writers write, any table of the call office database is written and updated by key
// from a record alone, a record that does not fit the catalogue never reaches SQL, and a talk
// under way keeps its booth's kind.

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/JournalRecordWriter.h"
#include "store/JournalRows.h"
#include "store/MoneyJournal.h"
#include "store/StoreError.h"

namespace miradel {
namespace {

using testing::At;
using testing::Call;
using testing::Rows;
using testing::StoreFixture;

// One writer serves the whole batch while the connection lock is held. Records are written in
// order, and a throw stops the batch at the failing record.
void WriteAll(StoreFixture& office, const std::vector<JournalRecord>& records) {
    JournalRecordWriter writer(*office.dm);
    auto lock = office.dm->APPD_MAIN().Lock();
    for (const JournalRecord& record : records) {
        writer.Write(record);
    }
}

// Two fresh databases are filled, one through the store's writer methods and one through journal
// records built from the same values. They must come out identical.
TEST(JournalRecords, TheOfficeRowsWriteWhatTheWritersWrite) {
    const LocalDateTime when = At(2009, 3, 5, 9, 5, 7);
    const FinishedCall call = Call(12, "80952123456", 3725, 1234, when);
    StoreFixture byWriters;
    byWriters.operatorOnDuty = 9;
    ASSERT_TRUE(byWriters.dm->WriteCallRecord(call, 4711, 3, 2000, 766, 1205));
    ASSERT_TRUE(byWriters.dm->WriteAdvance(78, 1500, 1, 9, when));
    ASSERT_TRUE(byWriters.dm->WriteUnclaimedBalance(321, 450, 2000, 6, 9, when));
    byWriters.CloseStore();

    StoreFixture byRecords;
    WriteAll(byRecords, {RecordOf(CallRow{call, 4711, 3, 2000, 766, 1205}),
                         RecordOf(AdvanceLogRow{78, 1500, 1, 9, when}),
                         RecordOf(UnclaimedRow{321, 450, 2000, 6, 9, when}),
                         RecordOf(PrintJobRow{5, 4711, {1, 0, 2}})});
    byRecords.CloseStore();

    // SELECT * compares every column, AUTO numbers included. This works because both databases
    // start empty and receive their rows in the same order.
    for (const char* table : {"INFO", "AVANSINFO", "RETSUMMA"}) {
        const std::string sql = std::string("SELECT * FROM ") + table;
        EXPECT_EQ(Rows(byRecords.Appd(), sql), Rows(byWriters.Appd(), sql)) << table;
    }
    // PRINTJOB has no writer call here, so it is checked directly: the bytes {1, 0, 2} read back
    // as hex 010002, and STATE reads 0.
    EXPECT_EQ(Rows(byRecords.Appd(), "SELECT ID, TICKET, hex(DOC), STATE FROM PRINTJOB"),
              (std::vector<std::vector<std::string>>{{"5", "4711", "010002", "0"}}));
}

// ENTERFAX and REPORTPAY as a service would write them: nothing in the journal knows them.
TEST(JournalRecords, ATableTheJournalNeverKnewIsWrittenAndUpdatedByKey) {
    StoreFixture office;
    const LocalDateTime when = At(2009, 3, 5, 9, 5, 7);
    // Builds an ENTERFAX insert that sets every column. Money goes in as RecordMoney, and the date
    // and time as RecordDateOf and RecordTimeOf.
    auto fax = [&](int64_t number, const std::string& duration, Money sum, const LocalDateTime& t) {
        return JournalRecord::Insert("ENTERFAX")
            .Set("NUMBER", number)
            .Set("OPERATOR", int64_t{4})
            .Set("DURATION", duration)
            .Set("SUMMA", RecordMoney{sum})
            .Set("PAGE_COUNT", int64_t{3})
            .Set("_DATE", RecordDateOf(t))
            .Set("_TIME", RecordTimeOf(t))
            .Set("FLAG", int64_t{0});
    };
    // The test expects this text stored verbatim and REPORTPAY still present afterwards, so values
    // must reach SQL as data, not as statement text.
    const std::string injected = "x'); DROP TABLE REPORTPAY; --";
    // Longer than the DURATION field. The rows below show it cut to the field's 8 characters,
    // "01:35 an".
    const std::string longer = "01:35 and far more than fits";
    // The second fax starts with different values in every field (a 2001 date, a sum of 1, a short
    // duration) so that the update below has to change each one.
    WriteAll(office, {fax(100, longer, 450, when), fax(101, "00:01", 1, At(2001, 1, 1)),
                      JournalRecord::Insert("REPORTPAY")
                          .Set("NTPAY", int64_t{2})
                          .Set("GOODS", injected)
                          .Set("SUMMI", RecordMoney{7500})
                          .Set("SUMMA", RecordMoney{7500})});
    // The second fax becomes the first in every field but its number; the first is settled.
    WriteAll(office, {JournalRecord::Update("ENTERFAX")
                          .Where("NUMBER", int64_t{101})
                          .Set("DURATION", longer)
                          .Set("SUMMA", RecordMoney{450})
                          .Set("_DATE", RecordDateOf(when))
                          .Set("_TIME", RecordTimeOf(when)),
                      JournalRecord::Update("ENTERFAX")
                          .Where("NUMBER", int64_t{100})
                          .Where("FLAG", int64_t{0})
                          .Set("FLAG", int64_t{1})});
    office.CloseStore();
    const auto faxes = Rows(office.Appd(), "SELECT * FROM ENTERFAX ORDER BY NUMBER");
    ASSERT_EQ(faxes.size(), 2u);
    // SUMMA 450 reads back as 4.50 and the date is stored as 2009-03-05. Only fax 100 has FLAG 1,
    // because its update matched on both NUMBER 100 and FLAG 0.
    EXPECT_EQ(faxes[0], (std::vector<std::string>{"100", "4", "01:35 an", "4.50", "3", "2009-03-05",
                                                  "09:05:07", "1"}));
    EXPECT_EQ(faxes[1], (std::vector<std::string>{"101", "4", "01:35 an", "4.50", "3", "2009-03-05",
                                                  "09:05:07", "0"}));
    // The same RecordMoney 7500 reads "7500" in SUMMI but "75.00" in SUMMA, so each column stores
    // money in its own form.
    EXPECT_EQ(Rows(office.Appd(), "SELECT NTPAY, GOODS, SUMMI, SUMMA FROM REPORTPAY"),
              (std::vector<std::vector<std::string>>{{"2", injected, "7500", "75.00"}}));
}

// Each case must be reported by JournalRecordProblem and must throw StoreError from the writer.
// Afterwards no table may hold a row.
TEST(JournalRecords, ARecordThatDoesNotFitTheCatalogueIsRefusedBeforeAnythingIsWritten) {
    const LocalDateTime when = At(2009, 3, 5);
    // The what text is attached to each assertion so a failure names its case.
    const struct {
        const char* what;
        JournalRecord record;
    } cases[] = {
        {"no such table", JournalRecord::Insert("INFO; DROP TABLE INFO").Set("NUMBER", int64_t{1})},
        {"the order database", JournalRecord::Insert("ZAKAZ").Set("TICKET", int64_t{1})},
        {"no such field", JournalRecord::Insert("INFO").Set("NUMBER\" = 1; --", int64_t{1})},
        {"a field twice",
         JournalRecord::Insert("INFO").Set("NUMBER", int64_t{1}).Set("number", int64_t{2})},
        {"text into a number", JournalRecord::Insert("INFO").Set("NUMBER", std::string("1"))},
        {"out of a short's range", JournalRecord::Insert("INFO").Set("NUMBER", int64_t{40000})},
        {"money into a date", JournalRecord::Insert("INFO").Set("_DATE", RecordMoney{1})},
        {"no valid date", JournalRecord::Insert("INFO").Set("_DATE", RecordDate{2009, 2, 30})},
        {"the number the database gives", JournalRecord::Insert("INFO").Set("AUTO", int64_t{7})},
        {"nothing set", JournalRecord::Insert("INFO")},
        {"an update without a key", JournalRecord::Update("RETSUMMA").Set("FLAG", int64_t{1})},
        {"an update of the key number",
         JournalRecord::Update("RETSUMMA").Where("AUTO", int64_t{1}).Set("AUTO", int64_t{2})},
        {"bytes into a table", JournalRecord::Insert("INFO").Set("DIAL_UP", RecordBytes{1})},
        {"a document without its bytes",
         JournalRecord::Insert(kPrintJobTable).Set("ID", int64_t{1}).Set("TICKET", int64_t{1})},
        {"a document changed with a movement",
         JournalRecord::Update(kPrintJobTable).Where("ID", int64_t{1}).Set("STATE", int64_t{2})},
    };
    StoreFixture office;
    for (const auto& c : cases) {
        // A non-empty problem text means the record is rejected. An empty one means it fits the
        // catalogue.
        EXPECT_FALSE(JournalRecordProblem(c.record).empty()) << c.what;
        // Each case gets its own batch, so one refusal cannot hide the next.
        EXPECT_THROW(WriteAll(office, {c.record}), StoreError) << c.what;
    }
    // The good record of each kind passes.
    EXPECT_EQ(JournalRecordProblem(RecordOf(UnclaimedRow{1, 2, 3, 4, 5, when})), "");
    EXPECT_EQ(JournalRecordProblem(JournalRecord::Update("RETSUMMA")
                                       .Where("AUTO", int64_t{1})
                                       .Set("FLAG", int64_t{1})
                                       .Set("_DATER", RecordDateOf(when))),
              "");
    office.CloseStore();
    // Not one of the refused records reached any of these tables.
    for (const char* table : {"INFO", "RETSUMMA", "PRINTJOB"}) {
        EXPECT_EQ(testing::Count(office.Appd(), table), 0) << table;
    }
}

// A talk under way keeps the kind of its booth, so the next start bills it as that kind does;
// a kind no office has is refused, not guessed at.
TEST(JournalRecords, ATalkUnderWayKeepsItsBoothKind) {
    // Commits a money state holding one running talk whose kind is kUniver, then loads it back to
    // check that the kind survives.
    StoreFixture office;
    MoneyJournal journal(*office.dm);
    MoneyState state;
    RunningCall talk;
    talk.panel = 4;
    talk.digits = "84951234567";
    talk.start = At(2009, 3, 5, 9, 5, 7);
    talk.kind = BoothKind::kUniver;
    state.running.push_back(talk);
    journal.Commit({}, state, 1);
    const std::optional<StoredMoneyState> back = journal.Load();
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->state.running.size(), 1u);
    EXPECT_EQ(back->state.running[0].kind, BoothKind::kUniver);

    // Kind 9 matches no booth kind, so loading must throw rather than map it to some kind.
    office.dm->APPD_MAIN().Db().exec("UPDATE RUNNINGCALL SET KIND = 9");
    EXPECT_THROW(journal.Load(), StoreError);
}

}  // namespace
}  // namespace miradel
