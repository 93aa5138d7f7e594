#include "booths/vinos/KabinaVinos.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "booths/BoothRig.h"
#include "state/KassaDat.h"

namespace miradel {
namespace {

using namespace appcfg;
using C = ControllerCommand;
using S = BoothState;
using VinosRig = testing::RigOf<KabinaVinos>;
constexpr int kVinosLine = VinosRig::kPanel;

// Switched on, handset lifted, the number dialled; metering starts on the answer.
void StartCall(VinosRig& rig, int32_t advance, std::string_view number) {
    rig.Option(kAutoTariffStart, 1);
    rig.Event(BoothEvent::kSwitchOn, advance);
    rig.Event(BoothEvent::kHandsetUp);
    rig.Dial(number);
    if (rig.booth.State() == S::kNumberComplete) {
        rig.Event(BoothEvent::kPolarityReversal);
    }
}

// Every talk is billed, the second in progress counted whatever the correction says.
TEST(KabinaVinos, BillingCases) {
    const struct {
        const char* name;
        std::function<void(VinosRig&)> setup;
        int32_t advance;
        const char* number;
        int talk;  // -1: until the line is cut
        int32_t charge;
        int32_t duration;
        BoothState endState;
    } cases[] = {
        {"61 s with time left is billed 62 s", nullptr, 1000, "84951234567", 61, 155, 62,
         S::kSwitchedOn},
        {"the correction changes nothing",
         [](VinosRig& r) { r.Option(kOneSecondCorrection, true); }, 1000, "84951234567", 61, 155,
         62, S::kSwitchedOn},
        {"no grace time", [](VinosRig& r) { r.Option(kGraceTime, int16_t{30}); }, 1000,
         "84951234567", 1, 5, 2, S::kSwitchedOn},
        {"local minimum", nullptr, 1000, "2345678", 20, 40, 60, S::kSwitchedOn},
        {"the advance runs out", [](VinosRig& r) { r.tariffs.entries[0].price = 100; }, 100,
         "84951234567", -1, 100, 60, S::kAdvanceUsedUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VinosRig rig;
        if (c.setup) {
            c.setup(rig);
        }
        StartCall(rig, c.advance, c.number);
        ASSERT_EQ(rig.booth.State(), S::kTalk);
        EXPECT_TRUE(rig.Sent(C::SetLine(kVinosLine, LineState::kTalk)));
        if (c.talk >= 0) {
            rig.Ticks(c.talk);
            rig.Event(BoothEvent::kHandsetDown);
        } else {
            for (int i = 0; i < 4000 && rig.booth.State() == S::kTalk; ++i) {
                rig.Ticks(1);
            }
        }
        EXPECT_EQ(rig.booth.State(), c.endState);
        const BoothSnapshot s = rig.booth.GetInfo();
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0].charge, c.charge);
        EXPECT_EQ(s.records[0].duration, c.duration);
        EXPECT_EQ(s.advanceLeft, c.advance - c.charge);
        EXPECT_EQ(rig.calls.rows.size(), 1u);
        if (c.endState == S::kAdvanceUsedUp) {
            EXPECT_TRUE(rig.Sent(C::SetLine(kVinosLine, LineState::kOff)));
        }
    }
}

// A polarity reversal during talk is the called party hanging up: the call is billed; with the
// start by the answer it is then a dialling error.
TEST(KabinaVinos, APolarityReversalDuringTalkEndsTheCall) {
    for (const int32_t start : {0, 1}) {
        SCOPED_TRACE(start);
        VinosRig rig;
        rig.Option(kAutoTariffStart, start);
        rig.Event(BoothEvent::kSwitchOn, 1000);
        rig.Event(BoothEvent::kHandsetUp);
        rig.Dial("84951234567");
        ASSERT_EQ(rig.booth.State(), S::kNumberComplete);
        if (start == 0) {
            rig.Ticks(1);
            rig.Event(BoothEvent::kDigit, 3);  // the start digit, after the start delay
        } else {
            rig.Event(BoothEvent::kPolarityReversal);
        }
        ASSERT_EQ(rig.booth.State(), S::kTalk);
        rig.Ticks(10);
        rig.Event(BoothEvent::kDigit, 5);  // digits during talk change nothing
        EXPECT_EQ(rig.booth.State(), S::kTalk);
        rig.Event(BoothEvent::kPolarityReversal);
        EXPECT_EQ(rig.calls.rows.size(), 1u);
        EXPECT_EQ(rig.booth.State(), start == 1 ? S::kBlocked : S::kSwitchedOn);
    }
}

// A number that cannot be priced, or is priced at 0, never talks: no line for a talk that
// nobody pays for.
TEST(KabinaVinos, NoTalkWithoutAPrice) {
    const struct {
        const char* name;
        testing::TableTariffs::Entry entry;
    } cases[] = {
        {"priced at 0", {"8", {1, 11, 4}, 0}},
        {"never priced: analysis beyond the number", {"8", {1, 11, 12}, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VinosRig rig;
        rig.tariffs.entries = {c.entry};
        StartCall(rig, 1000, "84951234567");
        // The dialling error blocks the line (9); digits dialled after it make it 14.
        EXPECT_TRUE(rig.booth.State() == S::kBlocked || rig.booth.State() == S::kErrorReset)
            << StateCode(rig.booth.State());
        EXPECT_FALSE(rig.Sent(C::SetLine(kVinosLine, LineState::kTalk)));
        EXPECT_TRUE(rig.calls.rows.empty());
    }
}

// The receipt lists the last 15 calls; the calls count and the call table have every one.
TEST(KabinaVinos, KeepsTheLastFifteenCallsAndCountsAll) {
    VinosRig rig;
    rig.Option(kAutoTariffStart, 1);
    rig.Option(kPrintSettlement, true);
    rig.Event(BoothEvent::kSwitchOn, 100000);
    for (int call = 0; call < 17; ++call) {
        rig.Event(BoothEvent::kHandsetUp);
        rig.Dial("84951234567");
        rig.Event(BoothEvent::kPolarityReversal);
        rig.Ticks(call + 1);
        rig.Event(BoothEvent::kHandsetDown);
    }
    const BoothSnapshot s = rig.booth.GetInfo();
    EXPECT_EQ(s.calls, 17);
    ASSERT_EQ(s.records.size(), 15u);
    EXPECT_EQ(s.records.front().duration, 4);  // the third call, 3 s and the second in progress
    EXPECT_EQ(rig.calls.rows.size(), 17u);
    rig.Event(BoothEvent::kClose);
    ASSERT_EQ(rig.receipts.settlement.size(), 2u);
    EXPECT_EQ(rig.receipts.settlement[0].records.size(), 15u);
}

TEST(KabinaVinos, DialsOnPastTheDigitsItKeeps) {
    VinosRig rig;
    rig.tariffs.entries = {{"5", {1, 30, 4}, 100}};
    rig.Event(BoothEvent::kSwitchOn, 1000);
    rig.Event(BoothEvent::kHandsetUp);
    rig.Dial(std::string(24, '5'));
    EXPECT_EQ(rig.booth.State(), S::kDialling);
    EXPECT_EQ(rig.booth.GetInfo().digits, std::string(23, '5'));
}

// The settlement receipt: twice with "Печать расчета", once more for "Печать"; none for a turn
// without calls.
TEST(KabinaVinos, SettlementReceiptCopies) {
    const struct {
        bool option;
        BoothEvent close;
        bool call;
        std::size_t copies;
    } cases[] = {
        {false, BoothEvent::kClose, true, 0},
        {true, BoothEvent::kClose, true, 2},
        {false, BoothEvent::kCloseWithReceipt, true, 1},
        {true, BoothEvent::kCloseWithReceipt, true, 3},
        {true, BoothEvent::kCloseWithReceipt, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.option << " " << EventCode(c.close) << " " << c.call);
        VinosRig rig;
        rig.Option(kPrintSettlement, c.option);
        StartCall(rig, 1000, c.call ? "84951234567" : "");
        rig.Ticks(5);
        rig.Event(c.close);
        EXPECT_EQ(rig.receipts.settlement.size(), c.copies);
        EXPECT_EQ(rig.booth.State(), S::kSwitchedOff);
    }
}

// The till books only what is added at the desk: the first advance is paid where the line is.
// What the calls spend of the till's part is call income; the rest of it is paid back.
TEST(KabinaVinos, TheTillBooksOnlyTheTopUps) {
    VinosRig rig;
    rig.Option(kAutoTariffStart, 1);
    rig.tariffs.entries[0].price = 600;  // 6.00 a minute
    const struct {
        const char* step;
        std::function<void(VinosRig&)> act;
        int32_t advances, calls, total;  // counters 0, 3 and 7
    } steps[] = {
        {"switch-on with 5.00", [](VinosRig& r) { r.Event(BoothEvent::kSwitchOn, 500); }, 0, 0, 0},
        {"2.00 added", [](VinosRig& r) { r.booth.AddAdvance(200); }, 200, 0, 200},
        {"a call of 6.00 spends 1.00 of the till's part",
         [](VinosRig& r) {
             r.Event(BoothEvent::kHandsetUp);
             r.Dial("84951234567");
             r.Event(BoothEvent::kPolarityReversal);
             r.Ticks(58);
             r.Event(BoothEvent::kHandsetDown);
         },
         100, 100, 200},
        {"settled: the till pays back its 1.00", [](VinosRig& r) { r.Event(BoothEvent::kClose); },
         0, 100, 100},
    };
    for (const auto& s : steps) {
        s.act(rig);
        SCOPED_TRACE(s.step);
        EXPECT_EQ(rig.Kassa(kKassaBoothAdvances), s.advances);
        EXPECT_EQ(rig.Kassa(kKassaBoothCalls), s.calls);
        EXPECT_EQ(rig.Kassa(kKassaTotal), s.total);
        EXPECT_EQ(rig.booth.TillHeld(), s.advances);
    }
}

// At start-up the booth goes on with the till's part of its turn: the top-ups not spent.
TEST(KabinaVinos, ResumesWithTheTillsPartOfTheTurn) {
    const struct {
        const char* name;
        TurnHistory history;
        int32_t left;
        int32_t held;
    } cases[] = {
        {"top-ups not spent", TurnHistory{7, 800, {}, 500}, 700, 300},
        {"top-ups partly spent", TurnHistory{7, 800, {}, 500}, 200, 200},
        {"no top-ups", TurnHistory{7, 500, {}, 500}, 400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VinosRig rig;
        rig.booth.Resume(c.left, &c.history);
        EXPECT_EQ(rig.booth.TillHeld(), c.held);
        EXPECT_EQ(rig.Kassa(kKassaTotal), 0);  // the till already holds it
        EXPECT_TRUE(rig.moves.moves.empty());
    }
}

// A switched-off line whose client calls the operator goes back to switched off: it is never
// shown switched on without an advance.
TEST(KabinaVinos, ASwitchedOffLineCallingTheOperatorStaysOff) {
    for (const bool lift : {true, false}) {
        VinosRig rig;
        rig.Event(BoothEvent::kInductor);
        EXPECT_EQ(rig.booth.State(), S::kCallingOperator);
        EXPECT_TRUE(rig.Sent(C::CallOperator()));
        if (lift) {
            rig.Event(BoothEvent::kHandsetUp);
        } else {
            rig.Event(BoothEvent::kDigit, 5);
        }
        rig.Ticks(5);
        EXPECT_EQ(rig.booth.State(), S::kSwitchedOff);
        EXPECT_TRUE(rig.Sent(C::CancelCall()));
    }
}

}  // namespace
}  // namespace miradel
