// The data module's writers: what each writes, the append discipline, the dial-around list
// file, and the callers' retry loop.

#include <gtest/gtest.h>

#include <fstream>

#include "StoreTestSupport.h"
#include "store/DialAroundList.h"
#include "store/MoneyJournal.h"
#include "store/StoreError.h"
#include "store/WriteRetry.h"

namespace miradel {
namespace {

using testing::At;
using testing::Call;
using testing::Count;
using testing::Rows;
using testing::StoreFixture;

// A 3725-second call is stored as 62:05, with minutes not wrapping into hours. Tariff 1205, cost
// 1234 and rest 766 become 12.05, 12.34 and 7.66, while the advance 2000 stays a plain integer.
TEST(StoreWriters, CallRecordHoldsTheCallAsTheBoothsWriteIt) {
    StoreFixture office;
    ASSERT_TRUE(office.dm->WriteCallRecord(
        Call(12, "80952123456", 3725, 1234, At(2009, 3, 5, 9, 5, 7)), 4711, 3, 2000, 766, 1205));
    // The store is closed first so the raw read of the file sees the written row.
    office.CloseStore();
    const auto rows = Rows(office.Appd(), "SELECT * FROM INFO");
    ASSERT_EQ(rows.size(), 1u);
    // AUTO starts at 1 for the first row.
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"1", "12", "3", "80952123456", "4711", "62:05", "12.05",
                                        "12.34", "2000", "7.66", "2009-03-05", "09:05:07"}));
}

TEST(StoreWriters, OtherWritersFillTheirTablesWithTheOperatorOnDutyAndTheClock) {
    StoreFixture office;
    // Each writer below puts this operator, 9, in its operator column.
    office.operatorOnDuty = 9;
    ASSERT_TRUE(office.dm->WriteFaxRecord(4, 95, 3));
    ASSERT_TRUE(office.dm->WriteUnclaimedBalance(321, 450, 2000, 6));
    ASSERT_TRUE(office.dm->WritePaymentLine({2, 5, 77, "Квартплата", 2500, 3, 7500}));
    ASSERT_TRUE(office.dm->WriteAdvance(78, 1500, 1));
    // The fax write took number 100 from the counter, and the ENTERFAX row carries it.
    EXPECT_EQ(office.nextFax, 101);  // the fax counter was taken once
    office.CloseStore();
    // The fax's 95 seconds show as 01:35.
    EXPECT_EQ(Rows(office.Appd(), "SELECT * FROM ENTERFAX")[0],
              (std::vector<std::string>{"100", "4", "01:35", "4.50", "3", "2009-03-05", "09:05:07",
                                        "0"}));
    // Amounts 450 and 2000 are stored as money, 4.50 and 20.00.
    EXPECT_EQ(Rows(office.Appd(), "SELECT * FROM RETSUMMA")[0],
              (std::vector<std::string>{"1", "2009-03-05", "09:05:07", "321", "4.50", "20.00", "6",
                                        "9", "0", "", "", ""}));
    // 2500 times 3 gives 7500, stored as 75.00 beside the raw figures.
    EXPECT_EQ(Rows(office.Appd(), "SELECT * FROM REPORTPAY")[0],
              (std::vector<std::string>{"2", "5", "77", "Квартплата", "2500", "3", "7500", "75.00",
                                        "9", "2009-03-05", "09:05:07"}));
    // The advance of 1500 is stored as 15.00, with ticket 78 and operator 9.
    EXPECT_EQ(Rows(office.Appd(), "SELECT * FROM AVANSINFO")[0],
              (std::vector<std::string>{"1", "9", "78", "15.00", "1", "2009-03-05", "09:05:07"}));
}

TEST(StoreWriters, AWriterFindingItsTableInInsertStateReturnsFalseAndWritesNothing) {
    StoreFixture office;
    // Each case pairs a table with the writer that targets it.
    struct Case {
        const char* name;
        Table& table;
        std::function<bool()> write;
    };
    TDMInfo& dm = *office.dm;
    const Case cases[] = {
        {"INFO", dm.tblInfo,
         [&] { return dm.WriteCallRecord(Call(1, "1", 1, 1, At(2009, 1, 1)), 1, 1, 1, 1, 1); }},
        {"ENTERFAX", dm.tblEnterFax, [&] { return dm.WriteFaxRecord(1, 1, 1); }},
        {"RETSUMMA", dm.tblReturn, [&] { return dm.WriteUnclaimedBalance(1, 1, 1, 1); }},
        {"REPORTPAY", dm.tblPay, [&] { return dm.WritePaymentLine({}); }},
        {"AVANSINFO", dm.tblAvans, [&] { return dm.WriteAdvance(1, 1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.table.Open();
        // Appending puts the table in Insert state before any writer runs.
        c.table.Append();  // e.g. a window adding a row by hand
        // The writer refuses and leaves the pending row alone: the state is still Insert, and
        // nothing reaches the file.
        EXPECT_FALSE(c.write());
        EXPECT_EQ(c.table.State(), TableState::Insert);
        c.table.Cancel();
        EXPECT_EQ(Count(office.Appd(), c.name), 0);
        // After Cancel, the same writer succeeds, so the refusal left nothing behind.
        EXPECT_TRUE(c.write());  // ready again
        EXPECT_EQ(Count(office.Appd(), c.name), 1);
    }
    // The refused fax write took no number: the one successful fax write took 100 and left 101.
    EXPECT_EQ(office.nextFax, 101);  // the refused fax write consumed no number
}

TEST(StoreWriters, AWriterOpensAClosedTable) {
    StoreFixture office;
    // The table starts closed.
    EXPECT_FALSE(office.dm->tblInfo.Active());
    EXPECT_TRUE(office.dm->WriteCallRecord(Call(1, "1", 1, 1, At(2009, 1, 1)), 1, 1, 1, 1, 1));
    EXPECT_TRUE(office.dm->tblInfo.Active());
    EXPECT_TRUE(office.dm->tblTpay.Active());  // opened with the data module
    // tblPay is open too, though no payment line was written.
    EXPECT_TRUE(office.dm->tblPay.Active());
}

TEST(StoreWriters, DialAroundListLoadsOneNumberAndStopsAtTheEmptyLine) {
    StoreFixture office;
    const auto list = office.dir / "list.txt";
    std::ofstream(list) << "0\nword\n1234567\n\n7654321\n";
    // "0" and "word" give no row, 1234567 is listed, and the empty line ends the list before
    // 7654321, so the return is 1.
    EXPECT_EQ(office.dm->RebuildRingRound(list), 1);
    // The list table is closed again after the rebuild.
    EXPECT_FALSE(office.dm->tblRingRound.Active());
    // Each row holds the number followed by two zeros.
    EXPECT_EQ(Rows(office.Appd(), "SELECT * FROM RINGROUND"),
              (std::vector<std::vector<std::string>>{{"1234567", "0", "0"}}));

    // A Windows file: "\r\n" ends the list the same way; leading blanks and a tail are fine.
    std::ofstream(list) << "  4512 office\r\n007\r\n\r\n99\r\n";
    // "  4512 office" yields 4512 and "007" yields 7. The empty CRLF line stops the list before
    // 99.
    EXPECT_EQ(office.dm->RebuildRingRound(list), 2);
    EXPECT_EQ(Rows(office.Appd(), "SELECT NUMBER FROM RINGROUND ORDER BY NUMBER"),
              (std::vector<std::vector<std::string>>{{"7"}, {"4512"}}));
}

TEST(StoreWriters, ADialAroundFileThatCannotBeOpenedLeavesTheListAsItWas) {
    StoreFixture office;
    const auto list = office.dir / "list.txt";
    std::ofstream(list) << "111\n222\n";
    ASSERT_EQ(office.dm->RebuildRingRound(list), 2);
    // A file that cannot be opened returns 0, and the table keeps its 2 rows.
    EXPECT_EQ(office.dm->RebuildRingRound(office.dir / "missing.txt"), 0);
    EXPECT_EQ(Count(office.Appd(), "RINGROUND"), 2);
}

TEST(StoreWriters, ARepeatedDialAroundNumberIsListedOnceAndTheListCountedInFull) {
    StoreFixture office;
    const auto list = office.dir / "list.txt";
    {
        std::ofstream out(list);
        out << "4513\n4512\n4513\n";
        for (int n = 100000; n < 140000; ++n) {  // beyond a 16-bit count
            out << n << "\n";
        }
    }
    // Three lines with one repeat give 2 numbers; 40000 more make 40002.
    EXPECT_EQ(office.dm->RebuildRingRound(list), 40002);
    EXPECT_EQ(Rows(office.Appd(), "SELECT NUMBER FROM RINGROUND ORDER BY NUMBER LIMIT 3"),
              (std::vector<std::vector<std::string>>{{"4512"}, {"4513"}, {"100000"}}));

    // One number more than a list may hold: the file is refused whole, the list stays.
    {
        std::ofstream out(list);
        // Writes the numbers 1 to kMaxDialAroundNumbers + 1, one line each.
        for (std::size_t n = 0; n <= kMaxDialAroundNumbers; ++n) {
            out << n + 1 << "\n";
        }
    }
    // Over the limit, the rebuild returns 0 and the 40002 rows from before remain.
    EXPECT_EQ(office.dm->RebuildRingRound(list), 0);
    EXPECT_EQ(Count(office.Appd(), "RINGROUND"), 40002);
}

// Fixture for the retry helpers: a store, a log that records entries, and a prompt whose default
// answer is No.
class StoreRetry : public ::testing::Test {
  protected:
    // Bundles the data module's last error, the log and the prompt for the helpers.
    WriteRetryServices Services() { return {office.dm->LastError(), log, prompt}; }
    bool WriteCall() {
        return office.dm->WriteCallRecord(Call(1, "1", 60, 100, At(2009, 3, 5)), 5, 1, 0, 0, 0);
    }

    StoreFixture office;
    RecordingOperatorLog log;
    ScriptedPrompt prompt{PromptAnswer::No};
};

TEST_F(StoreRetry, NoGivesUpWithoutARowAndTheCallerGoesOn) {
    office.dm->tblInfo.Open();
    // Append leaves INFO in Insert state, so every WriteCall fails until the row is cancelled.
    office.dm->tblInfo.Append();  // the table is not ready
    prompt.Queue(PromptAnswer::No);
    // A single No ends the loop after one failed attempt, and the helper returns false.
    EXPECT_FALSE(WriteWithRetry(Services(), kStatusErrorInfo, [&] { return WriteCall(); }));
    EXPECT_EQ(Count(office.Appd(), "INFO"), 0);

    const auto asked = prompt.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(
        asked[0].text,
        "Ошибка записи в базу данных!\nНеправильный статус таблицы!\nПовторить или отменить?");
    EXPECT_EQ(asked[0].caption, "Критическая ошибка!");
    EXPECT_EQ(asked[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(asked[0].icon, PromptIcon::Question);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].event, OperatorLogEvent::kDatabaseError);
    // A status error logs code 0 together with the status text.
    EXPECT_EQ(entries[0].values, (std::vector<std::string>{"0", "Ошибка статуса таблицы - INFO"}));
    EXPECT_EQ(office.dm->LastError().Get().text, "Ошибка статуса таблицы - INFO");
}

TEST_F(StoreRetry, YesRepeatsUntilTheWriteSucceeds) {
    office.dm->tblInfo.Open();
    office.dm->tblInfo.Append();
    int attempts = 0;
    prompt.Queue(PromptAnswer::Yes);
    prompt.Queue(PromptAnswer::Yes);
    // Attempts 1 and 2 fail, and each is followed by a Yes. Attempt 3 cancels the pending row
    // first and succeeds, which gives 2 prompts and 2 log entries.
    const bool written = WriteWithRetry(Services(), kStatusErrorInfo, [&] {
        if (++attempts == 3) {
            office.dm->tblInfo.Cancel();  // the pending record went away meanwhile
        }
        return WriteCall();
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(prompt.Asked().size(), 2u);
    EXPECT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(Count(office.Appd(), "INFO"), 1);
}

TEST_F(StoreRetry, AnEngineErrorIsContainedAndNamed) {
    int attempts = 0;
    // The helper catches the thrown StoreError. Its message replaces the status text in the
    // question, its code 13 is logged, and the default No ends the loop after one attempt.
    EXPECT_FALSE(WriteWithRetry(Services(), kStatusErrorInfo, [&]() -> bool {
        ++attempts;
        throw StoreError("APPD.sqlite: INFO: the disk is full", 13);
    }));
    EXPECT_EQ(attempts, 1);
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(prompt.Asked()[0].text,
              "Ошибка записи в базу данных!\nAPPD.sqlite: INFO: the disk is full\nПовторить или "
              "отменить?");
    EXPECT_EQ(log.Entries()[0].values,
              (std::vector<std::string>{"13", "APPD.sqlite: INFO: the disk is full"}));
}

// The helper tries kUnclaimedSilentAttempts times without asking. With the table stuck in Insert,
// it then asks once, gets No and returns false.
TEST_F(StoreRetry, TheUnclaimedWriteRepeatsSilentlyOnlyUpToItsBound) {
    office.dm->tblReturn.Open();
    office.dm->tblReturn.Append();  // never becomes ready
    int attempts = 0;
    const bool written = WriteWithSilentRepeats(Services(), kStatusErrorReturn, [&] {
        ++attempts;
        return office.dm->WriteUnclaimedBalance(1, 100, 200, 1);
    });
    EXPECT_FALSE(written);  // the operator answered No
    EXPECT_EQ(attempts, kUnclaimedSilentAttempts);
    EXPECT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(log.Entries().at(0).values.at(1), "Ошибка статуса таблицы - RETSUMMA");

    // A table that becomes ready within the silent repeats asks nothing.
    attempts = 0;
    // Cancelling on the second attempt lets the write succeed silently, so the prompt count stays
    // at the 1 from above.
    EXPECT_TRUE(WriteWithSilentRepeats(Services(), kStatusErrorReturn, [&] {
        if (++attempts == 2) {
            office.dm->tblReturn.Cancel();
        }
        return office.dm->WriteUnclaimedBalance(1, 100, 200, 1);
    }));
    EXPECT_EQ(prompt.Asked().size(), 1u);
}

}  // namespace
}  // namespace miradel

namespace miradel {
namespace {

// The turn a panel still holds is read back from the movement log: its last advance that no
// settlement of the panel followed, with the top-ups since.
TEST(StoreWriters, TheOpenTurnOfAPanelComesFromTheMovementLog) {
    testing::StoreFixture office;
    MoneyJournal journal(*office.dm);
    using K = MoneyMoveKind;
    const LocalDateTime now = testing::At(2009, 3, 5);
    // On panel 0, ticket 7's advance of 1000 is charged 150 and settled with 850, ending that
    // turn. Ticket 9 then takes 500 and tops up 250, leaving an open turn on booth 1 of 750 from a
    // 500 advance.
    const std::vector<MoneyMove> moves = {
        {K::kAdvance, 0, 1, 7, 1000, now}, {K::kCharge, 0, 1, 7, 150, now},
        {K::kSettle, 0, 1, 7, 850, now},   {K::kAdvance, 0, 1, 9, 500, now},
        {K::kTopUp, 0, 1, 9, 250, now},    {K::kAdvance, 1, 2, 8, 300, now},
        {K::kTopUp, 2, 3, 9, 999, now},    {K::kAdvance, 3, 4, 10, 400, now},
        {K::kSettle, 3, 4, 10, 400, now},
    };
    // One unit with id 1 and no rows carries all the moves, with an empty state.
    journal.Commit({JournalUnit{1, {}, moves}}, MoneyState{}, 1);
    const struct {
        int16_t panel;
        std::optional<OpenTurn> turn;
    } cases[] = {
        {0, OpenTurn{9, 1, 750, 500}},  // the settled turn before is over
        {1, OpenTurn{8, 2, 300, 300}},
        {2, std::nullopt},  // a top-up without an advance of the panel's
        {3, std::nullopt},  // settled
        {4, std::nullopt},  // never switched on
    };
    // Panel 1's lone advance of 300 is open. Panel 2 has only a top-up, panel 3 settled its
    // advance, and panel 4 has no moves.
    for (const auto& c : cases) {
        EXPECT_EQ(FindOpenTurn(office.dm->APPD_MAIN(), c.panel), c.turn) << c.panel;
    }
}

}  // namespace
}  // namespace miradel
