// Documents the worker lost track of, on both registers' emulators: a check that printed but
// whose answer was lost, and documents re-offered after the office stopped while they printed.

#include "printing/InterruptedDocument.h"

#include <gtest/gtest.h>

#include <optional>

#include "FiscalTestEnv.h"
#include "printing/FiscalDocuments.h"

namespace miradel {
namespace {

using testing::AsJob;
using testing::Count;
using testing::FiscalTestEnv;
using testing::InOrder;

SettlementCheck Calls(int32_t receipt, const std::string& digits) {
    SettlementCheck check;
    check.receiptCounter = receipt;
    check.receiptNumber = receipt;
    check.boothNumber = 3;
    check.calls = {{digits, 1200, 185, 3700}};
    check.advance = 10000;
    check.workplace = 2;
    return check;
}

CheckQueue Settlement(int device, int32_t receipt, const std::string& digits) {
    return device == kMercury130 ? SettlementCheck130(Calls(receipt, digits))
                                 : SettlementCheck114(Calls(receipt, digits));
}

class PrintThenDropTest : public ::testing::TestWithParam<int> {};

// The register prints the check and the answer never comes: the count shows it printed, so
// nothing is sent again and nothing is cancelled.
TEST_P(PrintThenDropTest, CheckAppearsOnTheTapeOnce) {
    FiscalTestEnv env(GetParam());
    env.Control("drop-after-print 1\n");
    ASSERT_TRUE(env.Start().started);
    env.Push(AsJob(Settlement(GetParam(), 41, "84951234567"), 7));
    env.Push(AsJob(Settlement(GetParam(), 42, "84957654321"), 8));
    env.Drain();
    const std::string tape = env.TapeText();
    EXPECT_EQ(Count(tape, "84951234567"), 1u) << tape;
    EXPECT_EQ(Count(tape, "ИТОГ"), 2u) << tape;
    EXPECT_EQ(Count(tape, "АННУЛИРОВАН"), 0u) << tape;
    EXPECT_TRUE(env.prompt.Asked().empty());
    EXPECT_EQ(env.queue.SetAsideCount(), 0u);
    EXPECT_EQ(env.jobs.Lines(),
              (std::vector<std::string>{"started 7 0", "done 7", "started 8 1", "done 8"}));
    EXPECT_EQ(env.status.LastText(), "Состояние программы - Норма");
}

INSTANTIATE_TEST_SUITE_P(Registers, PrintThenDropTest, ::testing::Values(kMercury130, kMercury114),
                         [](const auto& info) {
                             return std::string(info.param == kMercury130 ? "M130" : "M114");
                         });

class LeftOpenTest : public ::testing::TestWithParam<int> {};

// The office stopped in the middle of a check and its job was not re-offered first: the worker
// cancels the open check when it starts, and the next document (the operator's registration
// on the 114.1Ф, a settlement on the 130Ф) prints whole instead of being refused or joining it.
TEST_P(LeftOpenTest, ACheckTheStoppedOfficeLeftOpenIsCancelledAtStart) {
    const int device = GetParam();
    FiscalTestEnv env(device);
    env.WriteState(device == kMercury130 ? "documents=3\ncheck_open=1\n"
                                         : "documents=3\ndoc_kind=1\nday_open=1\n");
    ASSERT_TRUE(env.Start().started);
    if (device == kMercury114) {
        env.commands.RegisterOperator(6);
        env.Drain();
    }
    env.Push(AsJob(Settlement(device, 42, "84957654321"), 8));
    env.Drain();
    const std::string tape = env.TapeText();
    EXPECT_EQ(Count(tape, "АННУЛИРОВАН"), 1u) << tape;
    EXPECT_EQ(Count(tape, "84957654321"), 1u) << tape;
    EXPECT_EQ(Count(tape, "ИТОГ"), 1u) << tape;
    EXPECT_EQ(env.queue.SetAsideCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Registers, LeftOpenTest, ::testing::Values(kMercury130, kMercury114),
                         [](const auto& info) {
                             return std::string(info.param == kMercury130 ? "M130" : "M114");
                         });

struct ResumedCase {
    const char* name;
    int device;
    int32_t countBefore;                 // the journal's; the register has counted 3
    bool textOnly;                       // a printout with no check (the 130Ф count cannot tell)
    std::optional<PromptAnswer> answer;  // the operator is asked
    bool printed;                        // printed now
};

class ResumedDocumentTest : public ::testing::TestWithParam<ResumedCase> {};

TEST_P(ResumedDocumentTest, IsPrintedOnlyWhenItWasNot) {
    const ResumedCase& c = GetParam();
    FiscalTestEnv env(c.device);
    // A check the stopped office left open on the register, unless the document got out.
    std::string state = "documents=3\n";
    if (c.countBefore == 3) {
        state += c.device == kMercury130 ? "check_open=1\n" : "doc_kind=1\nday_open=1\n";
    }
    env.WriteState(state);
    if (c.answer) {
        env.prompt.Queue(*c.answer);
    }
    ASSERT_TRUE(env.Start().started);
    CheckQueue document;
    if (c.textOnly) {
        FiscalDocument text;
        text.Text(41, "ОТЧЕТ КАССИРА").Text(41, "84951234567").End(41, 0, false);
        document = text.Take();
    } else {
        document = Settlement(c.device, 41, "84951234567");
    }
    env.Push(AsJob(std::move(document), 7, true, c.countBefore));
    env.Drain();

    const std::string tape = env.TapeText();
    EXPECT_EQ(Count(tape, "84951234567"), c.printed ? 1u : 0u) << tape;
    const std::vector<PromptRequest> asked = env.prompt.Asked();
    ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
    if (c.answer) {
        EXPECT_EQ(asked[0].caption, "Печать ККМ");
        EXPECT_EQ(asked[0].buttons, PromptButtons::YesNo);
        EXPECT_TRUE(
            InOrder(asked[0].text, {"Программа была остановлена во время печати документа № 41:\n",
                                    "84951234567", "\nНапечатан ли он?"}))
            << asked[0].text;
    }
    if (c.printed) {
        EXPECT_EQ(env.jobs.Lines(), (std::vector<std::string>{"started 7 3", "done 7"}));
    } else {
        EXPECT_EQ(env.jobs.Lines(), (std::vector<std::string>{"done 7"}));
    }
    if (c.printed && c.countBefore == 3) {
        EXPECT_TRUE(InOrder(tape, {"АННУЛИРОВАН", "84951234567"})) << "the leftover first";
    }
    EXPECT_TRUE(env.queue.Empty());
    EXPECT_EQ(env.queue.SetAsideCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ResumedDocumentTest,
    ::testing::Values(
        ResumedCase{"M130CountMovedOn", kMercury130, 2, false, std::nullopt, false},
        ResumedCase{"M130CountSame", kMercury130, 3, false, std::nullopt, true},
        ResumedCase{"M130UnknownOperatorSaysPrinted", kMercury130, -1, false, PromptAnswer::Yes,
                    false},
        ResumedCase{"M130UnknownOperatorSaysNot", kMercury130, -1, false, PromptAnswer::No, true},
        ResumedCase{"M130TextOnlyIsAsked", kMercury130, 2, true, PromptAnswer::No, true},
        ResumedCase{"M114CountMovedOn", kMercury114, 2, false, std::nullopt, false},
        ResumedCase{"M114CountSame", kMercury114, 3, false, std::nullopt, true},
        ResumedCase{"M114UnknownOperatorSaysPrinted", kMercury114, -1, false, PromptAnswer::Yes,
                    false},
        ResumedCase{"M114UnknownOperatorSaysNot", kMercury114, -1, false, PromptAnswer::No, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace miradel
