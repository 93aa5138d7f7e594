// The Меркурий 130Ф worker against its emulator, in virtual time.

#include "printing/ThreadPrintCheck.h"

#include <gtest/gtest.h>

#include "FiscalTestEnv.h"
#include "printing/FiscalDocuments.h"

namespace miradel {
namespace {

using testing::AsJob;
using testing::Count;
using testing::FiscalTestEnv;
using testing::InOrder;

// Two calls for the 130 printer, with two header text lines. The totals come to 46.50 out of a
// 100.00 advance, for 53.50 change.
SettlementCheck TwoCalls() {
    SettlementCheck check;
    check.receiptCounter = 77;
    check.receiptNumber = 41;
    check.boothNumber = 3;
    check.text17 = "ПЕРЕГОВОРНЫЙ ПУНКТ";
    check.text25 = "КВИТАНЦИЯ ОБ ОПЛАТЕ";
    check.calls = {{"84951234567", 1200, 185, 3700}, {"89031112233", 950, 60, 950}};
    check.advance = 10000;
    check.feedLines = 3;
    check.feedAndCut = true;
    return check;
}

// A check whose deposit is below the charges: the register refuses its close for good.
CheckQueue ShortPaid(int64_t job) {
    // 1000 hundredths (10.00) is less than the 46.50 the calls cost, so each close is refused.
    SettlementCheck check = TwoCalls();
    check.advance = 1000;  // 10.00 for 46.50 of calls
    return AsJob(SettlementCheck130(check), job);
}

CheckQueue OneCall(int64_t job) {
    SettlementCheck check = TwoCalls();
    // A single call of 12.00 under receipt 42. It prints "=12.00" after the short-paid check is
    // set aside.
    check.receiptNumber = 42;
    check.calls = {{"84957654321", 1200, 60, 1200}};
    return AsJob(SettlementCheck130(check), job);
}

class PrintCheckTest : public ::testing::Test {
  protected:
    // Each test needs the worker and its connection started before anything is pushed.
    void SetUp() override { ASSERT_TRUE(env.Start().started); }
    FiscalTestEnv env{kMercury130};
};

TEST_F(PrintCheckTest, SettlementWithTwoCallsIsSixRecordsOnTheTape) {
    CheckQueue check = SettlementCheck130(TwoCalls());
    std::vector<int> commands;
    // Records the command code of each record in the built check. Two calls make six records.
    check.ForEach([&](const DataCheck& r) { commands.push_back(r.command); });
    EXPECT_EQ(commands, (std::vector<int>{0, 0, 1, 1, 2, 8}));

    env.Push(std::move(check));
    env.Drain();
    const std::string tape = env.TapeText();
    EXPECT_TRUE(InOrder(tape, {"ПЕРЕГОВОРНЫЙ ПУНКТ", "КВИТАНЦИЯ ОБ ОПЛАТЕ", "84951234567",
                               "3.05 x 12.00", "=37.00", "СЕКЦИЯ 3", "89031112233", "=9.50", "ИТОГ",
                               "=46.50", "НАЛИЧНЫМИ", "=100.00", "СДАЧА", "=53.50", "✂"}))
        << tape;
    EXPECT_TRUE(env.queue.Empty());
    ASSERT_EQ(env.Flags(), (std::vector<int>{0}));
    // On this model the row's ticket is the receipt number 41, and no exflag is written.
    EXPECT_EQ(env.Rows()[0].desr, "НОРМА");
    EXPECT_EQ(env.Rows()[0].ticket, 41);
    EXPECT_FALSE(env.Rows()[0].exflag.has_value());
}

TEST_F(PrintCheckTest, CyrillicReachesTheRegisterInTheDosPage) {
    FiscalDocument document;
    // The text is written in UTF-8 and must reach the register in the DOS page.
    document.Text(1, "Привет, Ёё").End(1, 0, false);
    env.Push(document.Take());
    env.Drain();
    // Read back as CP866: the letters are right, and Ё, ё (sent unchanged) print as the
    // register's own characters for 0xA8 and 0xB8.
    EXPECT_NE(env.TapeText().find("Привет, и╕"), std::string::npos) << env.TapeText();
}

TEST_F(PrintCheckTest, FailureOnTheFourthLineResendsTheDocumentOnceTheRegisterAnswers) {
    // Every call from the fourth on fails with code 1, so only the first call line prints while
    // the register is down.
    env.Control("fail any 4 1 0 0\n");  // from the fourth call on, until removed
    env.Push(SettlementCheck130(TwoCalls()));
    env.Run(20000);
    const std::string whileDown = env.TapeText();
    EXPECT_EQ(Count(whileDown, "84951234567"), 1u);
    EXPECT_EQ(Count(whileDown, "89031112233"), 0u);
    EXPECT_EQ(env.status.LastText(), "Ошибка ККМ - 1");
    // Retries that keep failing add no further rows.
    EXPECT_EQ(env.Flags(), (std::vector<int>{1}));  // one row for the failure, not per retry

    env.Control("");
    env.Drain();
    const std::string tape = env.TapeText();
    // Once the register answers, the open check is cancelled and the document is sent again from
    // its header. Everything after the cancel mark holds the full check.
    const std::string again = tape.substr(tape.find("ЧЕК АННУЛИРОВАН"));
    EXPECT_TRUE(InOrder(again, {"ПЕРЕГОВОРНЫЙ ПУНКТ", "КВИТАНЦИЯ ОБ ОПЛАТЕ", "84951234567",
                                "89031112233", "ИТОГ", "=46.50"}))
        << tape;
    EXPECT_EQ(Count(tape, "89031112233"), 1u);
    EXPECT_EQ(Count(tape, "ИТОГ"), 1u);
    EXPECT_EQ(env.status.LastText(), "Состояние программы - Норма");
    // The rows are the failure (1) and then the printed check (0).
    EXPECT_EQ(env.Flags(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(env.queue.Empty());
}

// The register refuses a later line of the replay: the replay starts again from the first
// record, so the check that is finally printed still holds every line.
TEST_F(PrintCheckTest, ReplayThatFailsAgainStartsFromTheFirstRecord) {
    // The second sale fails with code 1. When the document is sent again, the fourth text record
    // fails with code 2.
    env.Control("fail sale 2 1 0 1\nfail text 4 2 0 1\n");
    env.Push(SettlementCheck130(TwoCalls()));
    env.Drain();
    const std::string tape = env.TapeText();
    // rfind picks the last cancel mark, so only the final, complete check is checked.
    const std::string last = tape.substr(tape.rfind("ЧЕК АННУЛИРОВАН"));
    EXPECT_TRUE(InOrder(
        last, {"ПЕРЕГОВОРНЫЙ ПУНКТ", "КВИТАНЦИЯ ОБ ОПЛАТЕ", "84951234567", "89031112233", "ИТОГ"}))
        << tape;
    EXPECT_EQ(Count(tape, "ИТОГ"), 1u);
    // One row for each failure, then the 0 of the printed check.
    EXPECT_EQ(env.Flags(), (std::vector<int>{1, 2, 0}));
}

class FailedCloseTest : public ::testing::TestWithParam<int> {};

TEST_P(FailedCloseTest, IsLoggedWithCodeTenWhateverTheDriverSaid) {
    FiscalTestEnv env(kMercury130);
    ASSERT_TRUE(env.Start().started);
    // The close fails once with the parameter's driver code, and the row still gets flag 10.
    env.Control("fail close 1 " + std::to_string(GetParam()) + " 0 1\n");
    env.Push(SettlementCheck130(TwoCalls()));
    env.Drain();
    ASSERT_EQ(env.Flags(), (std::vector<int>{10, 0}));
    EXPECT_EQ(env.Rows()[0].desr, "Ошибка закр. чека");
    EXPECT_EQ(env.StatusTexts().front(), "Ошибка ККМ - 10");
    EXPECT_EQ(Count(env.TapeText(), "ИТОГ"), 1u);
}

// Driver codes 1, 3 and 77 each give the same flag 10.
INSTANTIATE_TEST_SUITE_P(DriverCodes, FailedCloseTest, ::testing::Values(1, 3, 77));

// The register refuses the close and keeps the check open: the worker cancels it before it
// sends the document again, so the check that prints holds every line once.
TEST_F(PrintCheckTest, RefusedCloseIsCancelledAndTheCheckPrintsOnce) {
    env.Control("fail close 1 5 0 1\n");
    env.Push(SettlementCheck130(TwoCalls()));
    env.Drain();
    const std::string tape = env.TapeText();
    ASSERT_EQ(Count(tape, "ЧЕК АННУЛИРОВАН"), 1u) << tape;
    const std::string printed = tape.substr(tape.find("ЧЕК АННУЛИРОВАН"));
    EXPECT_EQ(Count(printed, "84951234567"), 1u) << tape;
    EXPECT_EQ(Count(printed, "89031112233"), 1u) << tape;
    EXPECT_TRUE(
        InOrder(printed, {"ПЕРЕГОВОРНЫЙ ПУНКТ", "84951234567", "89031112233", "ИТОГ", "=46.50"}))
        << tape;
    EXPECT_EQ(Count(tape, "ИТОГ"), 1u);
    // The refused close leaves row 10, then the 0 of the printed check. The check is printed, not
    // set aside.
    EXPECT_EQ(env.Flags(), (std::vector<int>{10, 0}));
    EXPECT_EQ(env.queue.SetAsideCount(), 0u);
}

TEST_F(PrintCheckTest, CheckTheRegisterKeepsRefusingIsSetAsideAndTheNextOnePrints) {
    // Job 7 is refused on every try, and job 8 is queued behind it.
    env.Push(ShortPaid(7));
    env.Push(OneCall(8));
    env.Drain();
    const std::string tape = env.TapeText();
    // Each try prints the first call, then cancels the check. That makes kMaxDocumentTries cancel
    // marks and as many copies of the first call, and no total.
    EXPECT_EQ(Count(tape, "ЧЕК АННУЛИРОВАН"), std::size_t{kMaxDocumentTries});
    EXPECT_EQ(Count(tape, "84951234567"), std::size_t{kMaxDocumentTries}) << "once a try";
    EXPECT_EQ(Count(tape, "ИТОГ"), 1u);
    EXPECT_TRUE(
        InOrder(tape.substr(tape.rfind("ЧЕК АННУЛИРОВАН")), {"84957654321", "ИТОГ", "=12.00"}))
        << tape;

    const std::vector<SetAsideEntry> aside = env.queue.SetAsideList();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].jobId, 7);
    EXPECT_EQ(aside[0].receiptNumber, 41);
    EXPECT_EQ(aside[0].note.error, "Ошибка ККМ - 10 (Ошибка закр. чека)");
    // The note lines copy the header, the calls and the short 10.00 payment, so the operator can
    // see the cause.
    EXPECT_EQ(aside[0].note.lines,
              (std::vector<std::string>{"ПЕРЕГОВОРНЫЙ ПУНКТ", "КВИТАНЦИЯ ОБ ОПЛАТЕ",
                                        "84951234567  3.05 x 12.00 = 37.00",
                                        "89031112233  1.00 x 9.50 = 9.50", "Оплата 10.00"}));
    EXPECT_EQ(env.Flags(), (std::vector<int>{10, 10, 10, 10, 10, 10, 0}));
    // Row 5 is the set-aside row, numbered by the check's receipt number 41.
    EXPECT_EQ(env.Rows()[5].desr, "Документ отложен");
    EXPECT_EQ(env.Rows()[5].ticket, 41);
    EXPECT_EQ(env.status.LastText(), "Ошибка ККМ - 10") << "while the document is set aside";
    // Once the document is set aside, the worker stops reporting itself as failing and moves on to
    // job 8.
    EXPECT_FALSE(env.queue.WorkerFailing());

    // Each try reports "started 7 0". The job events then show the setting aside, and job 8
    // starting and finishing.
    std::vector<std::string> expected(kMaxDocumentTries, "started 7 0");
    expected.push_back("aside 7 Ошибка ККМ - 10 (Ошибка закр. чека)");
    expected.push_back("started 8 0");
    expected.push_back("done 8");
    EXPECT_EQ(env.jobs.Lines(), expected);
}

TEST_F(PrintCheckTest, WorkerRefusedByTheRegisterReportsItselfFailing) {
    env.Push(ShortPaid(7));
    // 3000 ms falls inside the tries, while the document is still in the worker's hands.
    env.Run(3000);
    EXPECT_TRUE(env.queue.WorkerFailing());
    // During the tries the worker reports itself failing, and nothing is set aside yet.
    EXPECT_EQ(env.queue.SetAsideCount(), 0u);
    env.Drain();
    EXPECT_FALSE(env.queue.WorkerFailing());
    EXPECT_EQ(env.queue.SetAsideCount(), 1u);
}

// The register takes the cancel only once it answers again: nothing is sent before.
TEST_F(PrintCheckTest, CancelThatFailsIsTriedAgainBeforeTheDocumentIsSentAgain) {
    // The close is refused once, and the cancel that follows fails with code 1. The worker keeps
    // retrying the cancel before it sends the document again.
    env.Control("fail close 1 5 0 1\nfail cancel 1 1 0 3\n");
    env.Push(SettlementCheck130(TwoCalls()));
    env.Drain();
    const std::string tape = env.TapeText();
    ASSERT_EQ(Count(tape, "ЧЕК АННУЛИРОВАН"), 1u) << tape;
    // After the one cancel mark the first call appears once, so the document was not sent twice.
    EXPECT_EQ(Count(tape.substr(tape.find("ЧЕК АННУЛИРОВАН")), "84951234567"), 1u) << tape;
    EXPECT_EQ(Count(tape, "ИТОГ"), 1u);
}

TEST_F(PrintCheckTest, DrawerCommandIsDiscarded) {
    // The drawer command is queued ahead of the text document.
    env.commands.OpenDrawer();
    FiscalDocument document;
    document.Text(5, "ПОСЛЕ ЯЩИКА").End(5, 0, false);
    env.Push(document.Take());
    env.Drain();
    EXPECT_TRUE(env.queue.Empty());
    // On this model the drawer command leaves no tape line, no protocol row and no status text.
    EXPECT_EQ(testing::ReadLines(env.Tape()), (std::vector<std::string>{"ПОСЛЕ ЯЩИКА"}));
    EXPECT_TRUE(env.Rows().empty());
    EXPECT_TRUE(env.StatusTexts().empty());
}

TEST_F(PrintCheckTest, NoProtocolRowsWithTheProtocolOff) {
    // The failing close below would write a row if the protocol were on.
    env.flags.protocolOn = false;
    env.Control("fail close 1 2 0 1\n");
    env.Push(SettlementCheck130(TwoCalls()));
    env.Drain();
    EXPECT_EQ(Count(env.TapeText(), "ИТОГ"), 1u);
    EXPECT_TRUE(env.Rows().empty());
}

// The connection is open from Start on, and the emulator records one close after Stop.
TEST_F(PrintCheckTest, StopClosesTheConnection) {
    EXPECT_TRUE(env.pipeline.M130ConnectionOpen());
    env.pipeline.Stop();
    env.Run(100);
    EXPECT_TRUE(env.pipeline.Stopped());
    EXPECT_FALSE(env.pipeline.M130ConnectionOpen());
    EXPECT_NE(env.State().find("closed=1"), std::string::npos);
}

TEST_F(PrintCheckTest, StopDuringReplayGivesTheWholeDocumentBack) {
    // The register stays down from the fourth call on, so the worker keeps replaying the document.
    env.Control("fail any 4 1 0 0\n");
    env.Push(SettlementCheck130(TwoCalls()));
    env.Run(5000);
    env.pipeline.RequestStop();
    env.Run(100);
    ASSERT_TRUE(env.pipeline.Stopped());
    std::vector<int> commands;
    while (auto record = env.queue.ReportAndTake(0)) {
        commands.push_back(record->command);
    }
    // Even in the middle of a replay the queue gets the document back whole, from its first
    // record, in the order it was built.
    EXPECT_EQ(commands, (std::vector<int>{0, 0, 1, 1, 2, 8}));
}

}  // namespace
}  // namespace miradel
