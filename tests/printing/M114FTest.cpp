// The Меркурий 114.1Ф worker against its emulator, in virtual time.

#include "printing/M114F.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "FiscalTestEnv.h"
#include "printing/FiscalDocuments.h"

namespace miradel {
namespace {

using testing::Count;
using testing::FiscalTestEnv;
using testing::InOrder;

// Two calls for the 114 printer. Costs are in hundredths, so 3700 + 950 = 4650 prints as "=46.50".
// The advance of 10000 prints as "=100.00", and the change as 100.00 - 46.50 = "=53.50". The first
// call's 185 shows as "3:05" and its 1200 as "12.00".
SettlementCheck TwoCalls(int32_t receipt = 41) {
    SettlementCheck check;
    check.receiptCounter = 77;
    check.receiptNumber = receipt;
    check.boothNumber = 3;
    // The set-aside entry and the protocol row carry this 77 as their number, not the 41 that
    // starts each printed call line.
    check.calls = {{"84951234567", 1200, 185, 3700}, {"89031112233", 950, 60, 950}};
    check.advance = 10000;
    check.workplace = 2;
    check.feedLines = 3;
    check.feedAndCut = true;
    return check;
}

// Builds a non-fiscal document: the first line opens it, each middle line is a text record, the
// last line closes it, and an end record follows. The list must hold at least one line, since both
// front and back are read.
CheckQueue NonFiscal(const std::vector<std::string>& lines, int32_t receipt = 9) {
    FiscalDocument document;
    document.Command(kCheckOpenNonFiscal, receipt, 0, lines.front());
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        document.Text(receipt, lines[i]);
    }
    // With two lines the loop adds nothing, so the document is three records: open, close and end.
    document.Command(kCheckCloseNonFiscal, receipt, 0, lines.back());
    document.End(receipt, 0, false);
    return document.Take();
}

class M114FTest : public ::testing::Test {
  protected:
    // Each test needs the worker running before it pushes anything, so a failed start stops the
    // test here.
    void SetUp() override { ASSERT_TRUE(env.Start().started); }
    // The prompts the operator has been shown so far, in the order they were asked.
    std::vector<PromptRequest> Questions() const { return env.prompt.Asked(); }
    FiscalTestEnv env{kMercury114};
};

TEST_F(M114FTest, SaleCheckHasHeaderItemsTotalsAndRegistrationNumber) {
    env.Push(SettlementCheck114(TwoCalls()));
    env.Drain();
    const std::string tape = env.TapeText();
    // InOrder only checks that these pieces appear in this order, so the header, the call lines
    // and the totals may have other text between them.
    EXPECT_TRUE(InOrder(tape, {"ПЕРЕГОВОРНЫЙ ПУНКТ",
                               "МИРАДЕЛЬ",
                               "ДОБРО ПОЖАЛОВАТЬ",
                               "ЗН ККМ 00114001",
                               "ДОК ",
                               "ИНН ",
                               "ЧЕК 0001",
                               "КАССИР",
                               "41 84951234567  3:05 12.00",
                               "1 x 37.00",
                               "СЕКЦИЯ 3 РМ 2",
                               "41 89031112233  1:00 9.50",
                               "ИТОГ",
                               "=46.50",
                               "НАЛИЧНЫМИ",
                               "=100.00",
                               "СДАЧА",
                               "=53.50",
                               "РН ККМ",
                               "✂"}))
        << tape;
    // The document number sits at column 31 of the serial number's line.
    const auto line = tape.substr(tape.find("ЗН ККМ"),
                                  tape.find('\n', tape.find("ЗН ККМ")) - tape.find("ЗН ККМ"));
    // find and size both count bytes, so the expected offset is the serial text's byte length plus
    // 16.
    EXPECT_EQ(line.find("ДОК"), std::string("ЗН ККМ 00114001").size() + 16)
        << "column 31 in characters";
    // One protocol row with flag 0 for the whole check, and its ticket is the check's receipt
    // counter.
    EXPECT_EQ(env.Flags(), (std::vector<int>{0}));
    EXPECT_EQ(env.Rows()[0].ticket, 77);
    EXPECT_EQ(env.Rows()[0].exflag, 0);
}

TEST_F(M114FTest, OtherModelsPrintNoRegistrationNumberAndDoNotCutWithoutCutter) {
    // Switches the emulator to another model with no cutter.
    env.Control("model 4\ncutter 0\n");
    env.Push(SettlementCheck114(TwoCalls()));
    env.Drain();
    const std::string tape = env.TapeText();
    EXPECT_NE(tape.find("ИТОГ"), std::string::npos);
    EXPECT_EQ(tape.find("РН ККМ"), std::string::npos);
    // The cut mark is the last thing on the tape, so the feed lines asked for by TwoCalls were not
    // printed after it.
    EXPECT_EQ(tape.substr(tape.rfind("✂")), "✂\n");  // no feed lines after the document
}

// "Отменить транзакцию" never leaves half a document: the one it meets is set aside whole.
TEST_F(M114FTest, CancelRequestSetsTheNextDocumentAsideWhole) {
    env.Push(NonFiscal({"ПЕРВАЯ", "ВТОРАЯ", "ПОСЛЕДНЯЯ"}));
    // The cancel is requested before the worker runs, so it meets the whole document before any of
    // its lines are sent.
    env.commands.CancelTransaction();
    env.Drain();
    // Acting on the request clears the flag, so it cannot cancel a later document as well.
    EXPECT_FALSE(env.flags.cancelRequested);
    EXPECT_EQ(env.TapeText(), "");
    const std::vector<SetAsideEntry> aside = env.queue.SetAsideList();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].note.error, "Отменено оператором");
    EXPECT_EQ(aside[0].note.lines, (std::vector<std::string>{"ПЕРВАЯ", "ВТОРАЯ", "ПОСЛЕДНЯЯ"}));

    // Retry puts the document back in the queue, and it prints whole. Once no entry is set aside
    // the status line returns to normal.
    ASSERT_TRUE(env.queue.Retry(aside[0].id));
    env.Drain();
    EXPECT_TRUE(InOrder(env.TapeText(), {"ПЕРВАЯ", "ВТОРАЯ", "ПОСЛЕДНЯЯ"})) << env.TapeText();
    EXPECT_EQ(env.status.LastText(), "Состояние программы - Норма");
}

TEST_F(M114FTest, FailedReportIsSetAsideAndTheCancelRequestFindsNothingMoreToDo) {
    // The X report fails. Its code, 3, appears in the status line, and its exflag, 5, in the
    // protocol row.
    env.Control("fail x_report 1 3 5 1\n");
    env.commands.XReport();
    env.Run(100);
    EXPECT_EQ(env.status.LastText(), "Ошибка ККМ - 3");
    // The failed report is already set aside, so the cancel request has nothing left to cancel.
    env.commands.CancelTransaction();
    env.Drain();
    EXPECT_EQ(env.Flags(), (std::vector<int>{3, 3}));  // the failure, then its setting aside
    EXPECT_EQ(env.Rows()[0].desr, "ККМ не отвечает");
    EXPECT_EQ(env.Rows()[0].exflag, 5);
    EXPECT_EQ(env.Rows()[1].desr, "Документ отложен");
    EXPECT_EQ(env.queue.SetAsideCount(), 1u);
    // While the report waits in the set-aside list, the status line keeps its error.
    EXPECT_EQ(env.status.LastText(), "Ошибка ККМ - 3");
    EXPECT_EQ(env.TapeText().find("X-ОТЧЕТ"), std::string::npos);

    // Dropping the last set-aside entry lets the next status report show "Норма" again.
    ASSERT_TRUE(env.queue.Drop(env.queue.SetAsideList()[0].id));
    env.Run(100);
    EXPECT_EQ(env.status.LastText(), "Состояние программы - Норма");
}

// With no check printed yet, a copy request only warns the operator and prints nothing.
TEST_F(M114FTest, CopyWithAnEmptyBufferShowsTheMessage) {
    // The same copy argument, 4, is used in both copy tests.
    env.commands.CopyLastCheck(4);
    env.Drain();
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].text, "В буфере нет данных чека!");
    EXPECT_EQ(Questions()[0].caption, "Копия чека");
    EXPECT_EQ(Questions()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(env.TapeText().find("КОПИЯ"), std::string::npos);
}

TEST_F(M114FTest, CopyPrintsTheLastCheck) {
    env.Push(SettlementCheck114(TwoCalls()));
    env.commands.CopyLastCheck(4);
    env.Drain();
    EXPECT_TRUE(Questions().empty());
    const std::string tape = env.TapeText();
    // The second call number appears once on the check and once on its copy.
    EXPECT_EQ(Count(tape, "89031112233"), 2u);
    EXPECT_TRUE(InOrder(tape, {"ИТОГ", "КОПИЯ ЧЕКА", "89031112233", "ИТОГ"}));
}

TEST_F(M114FTest, RetriedOperationPrintsOnce) {
    // The close fails once, and the operator answers the single question with Ok, so the close is
    // sent again.
    env.Control("fail close_fiscal_doc 1 18 3 1\n");
    env.prompt.Queue(PromptAnswer::Ok);
    env.Push(SettlementCheck114(TwoCalls()));
    env.Drain();
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].text, "Ошибка печати ККМ!\nПовторить или отменить?");
    EXPECT_EQ(Questions()[0].caption, "Ошибка ККМ!");
    EXPECT_EQ(Questions()[0].buttons, PromptButtons::OkCancel);
    EXPECT_EQ(Questions()[0].icon, PromptIcon::Error);
    // The retry repeats only the failed operation: the check totals print once, no error row is
    // written and no status text is shown.
    EXPECT_EQ(Count(env.TapeText(), "ИТОГ"), 1u);
    EXPECT_EQ(env.Flags(), (std::vector<int>{0}));
    EXPECT_TRUE(env.StatusTexts().empty());
}

// The operator cancels the retry of the second sale line: the check is cancelled, its close
// is never tried, and the whole document waits set aside while the next one prints.
TEST_F(M114FTest, CancelledOperationSetsTheWholeDocumentAside) {
    // The second sale line fails, and no answer is queued for the question this raises.
    env.Control("fail add_item 2 18 3 1\n");
    env.Push(SettlementCheck114(TwoCalls(41)));
    env.Push(SettlementCheck114(TwoCalls(42)));
    env.Drain();
    std::string tape = env.TapeText();
    // Check 41 is cancelled on the register, and check 42 then prints in full.
    EXPECT_TRUE(InOrder(tape, {"АННУЛИРОВАН", "42 84951234567", "ИТОГ"})) << tape;
    // The tape also carries the register's clock, so look for the call lines themselves.
    EXPECT_EQ(tape.find("41 84951234567"), std::string::npos) << "no part of check 41 printed";
    EXPECT_EQ(tape.find("41 89031112233"), std::string::npos) << "no part of check 41 printed";
    // The rows are the failure (18), the setting aside (18) and the sale of check 42 (0).
    EXPECT_EQ(env.Flags(), (std::vector<int>{18, 18, 0}));
    EXPECT_EQ(env.Rows()[0].desr, "Ошибка ККМ");
    EXPECT_EQ(env.Rows()[0].exflag, 3);
    EXPECT_EQ(env.Rows()[1].desr, "Документ отложен");
    EXPECT_EQ(env.StatusTexts().front(), "Ошибка ККМ - 18");
    EXPECT_EQ(env.status.LastText(), "Ошибка ККМ - 18") << "while the check is set aside";
    EXPECT_GE(env.operatorLog.Entries().size(), 1u);

    const std::vector<SetAsideEntry> aside = env.queue.SetAsideList();
    ASSERT_EQ(aside.size(), 1u);
    // As in the sale test, the entry is numbered by the receipt counter 77.
    EXPECT_EQ(aside[0].receiptNumber, 77);
    EXPECT_EQ(aside[0].note.error, "Ошибка ККМ - 18 (Ошибка ККМ)");
    // The note lines copy the check as the operator would read it: the calls with their amounts,
    // then the payment.
    EXPECT_EQ(aside[0].note.lines,
              (std::vector<std::string>{"41 84951234567  3:05 12.00  = 37.00",
                                        "41 89031112233  1:00 9.50  = 9.50", "Оплата 100.00"}));
    // After the retry each call line of check 41 appears exactly once, so nothing from the
    // cancelled attempt remains on the tape.
    ASSERT_TRUE(env.queue.Retry(aside[0].id));
    env.Drain();
    tape = env.TapeText();
    EXPECT_EQ(Count(tape, "41 84951234567"), 1u) << tape;
    EXPECT_EQ(Count(tape, "41 89031112233"), 1u) << tape;
    EXPECT_EQ(Count(tape, "ИТОГ"), 2u);
    EXPECT_EQ(env.status.LastText(), "Состояние программы - Норма");
}

TEST_F(M114FTest, PaperOutIsAskedAboutUntilTheOperatorCancelsThenTheDocumentWaits) {
    // With no paper, every attempt fails and the operator is asked each time.
    env.Control("paper out\n");
    // Two Ok answers are queued. The third question finds no queued answer and the operator
    // cancels, which makes three questions.
    env.prompt.Queue(PromptAnswer::Ok);
    env.prompt.Queue(PromptAnswer::Ok);
    env.Push(NonFiscal({"ОТЧЕТ", "СТРОКА", "КОНЕЦ"}));
    env.Run(200);
    EXPECT_EQ(Questions().size(), 3u);
    EXPECT_EQ(env.status.LastText(), "Ошибка ККМ - 18");
    EXPECT_EQ(env.queue.SetAsideCount(), 1u);
    // Clearing the control text gives the emulator paper again before the set-aside document is
    // retried.
    env.Control("");
    ASSERT_TRUE(env.queue.Retry(env.queue.SetAsideList()[0].id));
    env.Drain();
    // The tape starts with the document's first line, so nothing was printed during the failed
    // attempts.
    EXPECT_EQ(testing::ReadLines(env.Tape()).front(), "ОТЧЕТ");
    EXPECT_TRUE(InOrder(env.TapeText(), {"ОТЧЕТ", "СТРОКА", "КОНЕЦ"}));
}

// The register refuses every line from the second on, and the operator answers "retry" at
// once, five times: the question comes back only after a minute each time, the retries in
// between wait longer and longer, and the sixth answer ("Отмена") sets the document aside.
TEST(M114FRetry, ARegisterThatKeepsRefusingIsRetriedAfterPausesAndAskedAgainOnlyAfterAMinute) {
    // This env is never started. The pipeline below takes its place, so that the recording prompt
    // can answer the questions.
    FiscalTestEnv env{kMercury114};
    // A prompt that records the virtual time of each question, answers Ok five times and then
    // Cancel.
    struct Answers final : OperatorPrompt {
        explicit Answers(const VirtualClock& c) : clock(c) {}
        PromptAnswer Ask(const PromptRequest&) override {
            askedAtMs.push_back(clock.MonotonicMs());
            return askedAtMs.size() <= 5 ? PromptAnswer::Ok : PromptAnswer::Cancel;
        }
        const VirtualClock& clock;
        std::vector<int64_t> askedAtMs;
    } answers(env.clock);
    // The pipeline's waits advance the virtual clock instead of sleeping, so the pauses between
    // retries cost no real time.
    FiscalPipeline pipeline{{env.config, env.queue, env.flags, env.protocol, answers, env.clock,
                             env.dir.path(), [] {}, &env.scheduler,
                             [&env](int64_t ms) {
                                 env.clock.AdvanceMs(ms);
                                 return true;
                             }}};
    ASSERT_TRUE(pipeline.Start().started);
    env.Control("fail print_non_fiscal 2 3 0 0\n");  // until the line is removed
    env.Push(NonFiscal({"ОТЧЕТ", "СТРОКА", "КОНЕЦ"}));
    env.Run(1000);
    // Five Ok answers followed by one Cancel make six questions in all.
    ASSERT_EQ(answers.askedAtMs.size(), 6u);
    for (std::size_t i = 1; i < answers.askedAtMs.size(); ++i) {
        // Each question comes at least kAskAgainAfterMs after the one before it.
        EXPECT_GE(answers.askedAtMs[i] - answers.askedAtMs[i - 1], kAskAgainAfterMs) << i;
    }
    EXPECT_EQ(env.queue.SetAsideCount(), 1u);

    env.Control("");
    ASSERT_TRUE(env.queue.Retry(env.queue.SetAsideList()[0].id));
    env.Drain();
    // After the retry the second line appears once, so none of the refused attempts left it on the
    // tape.
    EXPECT_EQ(Count(env.TapeText(), "СТРОКА"), 1u);
    pipeline.Stop();
    env.Run(100);
}

// A closing non-fiscal line that fails must not leave the document marked open: the next
// failing check is still cancelled, and the one after it prints.
TEST_F(M114FTest, EndOfDocumentEndsANonFiscalDocumentWhoseLastLineFailed) {
    // The non-fiscal document's third line fails, and the first sale item of the next check fails
    // too.
    env.Control("fail print_non_fiscal 3 18 0 1\nfail add_item 1 18 0 1\n");
    env.Push(NonFiscal({"ОТЧЕТ", "СТРОКА", "КОНЕЦ"}));
    env.Push(SettlementCheck114(TwoCalls(41)));
    env.Push(SettlementCheck114(TwoCalls(42)));
    env.Drain();
    const std::string tape = env.TapeText();
    // The closing line is refused, yet the failing check 41 is still cancelled, and check 42
    // prints.
    EXPECT_TRUE(InOrder(tape, {"СТРОКА", "АННУЛИРОВАН", "42 84951234567", "ИТОГ"})) << tape;
    EXPECT_EQ(Count(tape, "ИТОГ"), 1u);
    for (int flag : env.Flags()) {
        // No protocol row may carry flag 9 for any document.
        EXPECT_NE(flag, 9) << "a check was left open";
    }
}

TEST_F(M114FTest, DayStatusRowsFollowRegistrationsAndTheZReport) {
    // Time sync is off, so the Z report leaves the register clock alone.
    env.config.Set(appcfg::kZReportTimeSync, false);
    env.commands.RegisterOperator(5);
    env.Drain();
    env.commands.RegisterOperator(6);
    env.Drain();
    env.commands.ZReport();
    env.Drain();
    env.commands.RegisterOperator(6);  // the login after the Z report
    env.Drain();
    // From the rows below, flag 102 is the "open shift" status row, 101 the closed-shift row and
    // 100 the opened-shift row. Every registration writes an opened-shift row and a 0, and the
    // first one also writes the status row.
    EXPECT_EQ(env.Flags(), (std::vector<int>{100, 0, 102, 100, 0, 101, 0, 100, 0}));
    const std::vector<FiscalProtocolRow> rows = env.Rows();
    EXPECT_EQ(rows[2].desr, "Статус-открыта смена");
    EXPECT_EQ(rows[5].desr, "Закрыта смена ККМ");
    EXPECT_EQ(rows[7].desr, "Открыта смена ККМ");
    // After the Z report, the next login opens shift 2 before it registers cashier 6.
    EXPECT_TRUE(InOrder(env.TapeText(), {"ОТКРЫТИЕ СМЕНЫ 1", "КАССИР 5", "Z-ОТЧЕТ 1",
                                         "ОТКРЫТИЕ СМЕНЫ 2", "КАССИР 6"}));
}

TEST_F(M114FTest, ReportsDrawerAndClock) {
    // With time sync on, the Z report sets the emulator's clock, and its state records a negative
    // offset.
    env.config.Set(appcfg::kZReportTimeSync, true);
    env.Push(SettlementCheck114(TwoCalls()));
    env.commands.XReport();
    env.commands.OpenDrawer();
    env.commands.ZReport();
    env.Drain();
    // The X report counts one check with the 46.50 total, and this check is printed before it.
    EXPECT_TRUE(InOrder(env.TapeText(), {"ИТОГ", "X-ОТЧЕТ", "ЧЕКОВ", "1", "=46.50", "Z-ОТЧЕТ 1"}));
    const std::string state = env.State();
    // The drawer command reaches this model as one pulse.
    EXPECT_NE(state.find("drawer_pulses=1"), std::string::npos);
    EXPECT_NE(state.find("clock_offset=-"), std::string::npos) << "set back to 2009";
    EXPECT_TRUE(env.StatusTexts().empty());
}

TEST_F(M114FTest, OperationTheDriverDoesNotSupportIsAnErrorWithoutAQuestion) {
    // The emulator reports the X report as an operation it does not support.
    env.Control("unsupported x_report\n");
    env.commands.XReport();
    env.Drain();
    // The operator is not asked to retry; the error goes straight to the protocol row with flag 11
    // and to the status line.
    EXPECT_TRUE(Questions().empty());
    ASSERT_FALSE(env.Rows().empty());
    EXPECT_EQ(env.Rows()[0].flag, 11);
    EXPECT_EQ(env.Rows()[0].desr, "Операция не поддер.");
    EXPECT_EQ(env.StatusTexts().front(), "Ошибка ККМ - 11");
}

TEST_F(M114FTest, RegisterThatStopsAnsweringMidDocumentPrintsNoMoreOfItAndTheNextOnce) {
    env.Push(NonFiscal({"ОТЧЕТ", "СТРОКА 1", "СТРОКА 2", "КОНЕЦ"}));
    // 70 ms of virtual time is enough for the opening line and the first text line.
    env.Run(70);  // the first two lines
    env.Control("offline\n");
    // While the register is offline, the status shows error 3 and the operator is asked whether to
    // retry.
    env.Run(10000);
    const std::vector<std::string> shown = env.StatusTexts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Ошибка ККМ - 3"), shown.end());
    EXPECT_FALSE(Questions().empty()) << "the operator was asked about retrying";
    env.Control("");
    env.Push(NonFiscal({"ДАЛЕЕ", "КОНЕЦ ДАЛЕЕ"}));
    env.Drain();
    const std::string tape = env.TapeText();
    EXPECT_EQ(Count(tape, "СТРОКА 1"), 1u);
    EXPECT_EQ(Count(tape, "СТРОКА 2"), 0u);
    // Count finds "ДАЛЕЕ" inside "КОНЕЦ ДАЛЕЕ" too, so 2 means each line of the second document
    // printed once.
    EXPECT_EQ(Count(tape, "ДАЛЕЕ"), 2u);  // "ДАЛЕЕ" and "КОНЕЦ ДАЛЕЕ", once each
    // The interrupted document waits set aside, and dropping it brings the status back to "Норма".
    ASSERT_EQ(env.queue.SetAsideCount(), 1u);
    env.queue.Drop(env.queue.SetAsideList()[0].id);
    env.Run(100);
    EXPECT_EQ(env.status.LastText(), "Состояние программы - Норма");
}

TEST_F(M114FTest, StopGivesBackARecordTakenButNotSent) {
    env.Push(NonFiscal({"ОТЧЕТ", "КОНЕЦ"}));
    // NonFiscal with two lines gives three records (open, close, end).
    env.Run(5);  // the first record is taken; its command is 10 ms away
    env.pipeline.RequestStop();
    env.Run(100);
    ASSERT_TRUE(env.pipeline.Stopped());
    // All three records are back in the queue, including the one taken but not yet sent, and
    // nothing has printed.
    EXPECT_EQ(env.queue.Size(), 3u);
    EXPECT_EQ(env.TapeText(), "");
}

}  // namespace
}  // namespace miradel
