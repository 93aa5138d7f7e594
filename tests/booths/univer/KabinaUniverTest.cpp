#include "booths/univer/KabinaUniver.h"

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
using UniverRig = testing::RigOf<KabinaUniver>;
constexpr int kUniverLine = UniverRig::kPanel;

// The line rings while the booth is off: its telephone goes on the line and the operator is
// called; unanswered, the booth shows "включен" for five seconds and is off again.
TEST(KabinaUniver, AnUnansweredRingOnASwitchedOffBooth) {
    UniverRig rig;
    rig.Event(BoothEvent::kInductor);
    EXPECT_EQ(rig.booth.State(), S::kCallingOperator);
    EXPECT_EQ(rig.booth.PanelView().button.text, "звонят!");
    EXPECT_TRUE(rig.Sent(C::SetLine(kUniverLine, LineState::kTalk)));
    EXPECT_TRUE(rig.Sent(C::CallOperator()));
    // kabin.cfg keeps the booth switched off meanwhile.
    EXPECT_EQ(rig.booth.KeptRecord()->state, StateCode(S::kSwitchedOff));

    rig.Event(BoothEvent::kHandsetDown);
    EXPECT_EQ(rig.booth.State(), S::kIncomingEnded);
    EXPECT_EQ(rig.booth.PanelView().button.text, "включен");
    EXPECT_TRUE(rig.Sent(C::CancelCall()));
    rig.Ticks(4);
    EXPECT_EQ(rig.booth.State(), S::kIncomingEnded);
    EXPECT_FALSE(rig.Sent(C::SetLine(kUniverLine, LineState::kOff)));
    rig.Ticks(1);
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOff);
    EXPECT_TRUE(rig.Sent(C::SetLine(kUniverLine, LineState::kOff)));
    EXPECT_TRUE(rig.outbound.orderTalks.empty());
    EXPECT_FALSE(rig.booth.KeptRecord().has_value());
}

// An ordered call answered in the middle of a turn: timed without charge, reported to the desk,
// and the turn goes on where it was, its advance untouched.
TEST(KabinaUniver, AnIncomingTalkInTheMiddleOfATurn) {
    for (const bool ringsAgain : {false, true}) {
        SCOPED_TRACE(ringsAgain);
        UniverRig rig;
        rig.Option(kAutoTariffStart, 1);
        // A ring that stops does not block the next: only a client's hang-up does.
        rig.Option(kInductorBlockSeconds, int16_t{10});
        rig.Event(BoothEvent::kSwitchOn, 1000);
        rig.Event(BoothEvent::kHandsetUp);
        rig.Dial("84951234567");
        rig.Event(BoothEvent::kPolarityReversal);
        rig.Ticks(61);
        rig.Event(BoothEvent::kHandsetDown);
        ASSERT_EQ(rig.booth.GetInfo().advanceLeft, 848);
        rig.Ticks(10);  // the inductor block after the hang-up
        const auto kassa = rig.t.kassa.Copy();
        const std::size_t commands = rig.line.commands.size();

        rig.Event(BoothEvent::kInductor);
        if (ringsAgain) {  // the ring stops, and comes again within the five seconds
            rig.Event(BoothEvent::kHandsetDown);
            rig.Ticks(2);
            rig.Event(BoothEvent::kInductor);
            EXPECT_EQ(rig.booth.State(), S::kCallingOperator);
        }
        rig.Event(BoothEvent::kHandsetUp);
        EXPECT_EQ(rig.booth.State(), S::kIncomingTalk);
        EXPECT_EQ(rig.booth.View().moneyLabel.text, "00 : 00");
        rig.Event(BoothEvent::kPolarityReversal);  // no start, no error
        rig.Ticks(95);
        EXPECT_EQ(rig.booth.View().moneyLabel.text, "01 : 35");
        rig.Event(BoothEvent::kHandsetDown);

        EXPECT_EQ(rig.booth.State(), S::kSwitchedOn);
        EXPECT_EQ(rig.booth.GetInfo().advanceLeft, 848);
        EXPECT_EQ(rig.booth.GetInfo().records.size(), 1u);
        EXPECT_EQ(rig.calls.rows.size(), 1u);
        EXPECT_EQ(rig.t.kassa.Copy().ToBytes(), kassa.ToBytes());
        ASSERT_EQ(rig.outbound.orderTalks.size(), 1u);
        EXPECT_EQ(rig.outbound.orderTalks[0], (OrderTalkEnded{kUniverLine, 12, 95}));
        // The line goes back to dial tone: no talk stays open that nobody meters.
        EXPECT_EQ(rig.line.commands.back(), C::SetLine(kUniverLine, LineState::kConnected));
        EXPECT_GT(rig.line.commands.size(), commands);
    }
}

TEST(KabinaUniver, WhatARingingLineIgnores) {
    const struct {
        const char* name;
        std::function<void(UniverRig&)> act;
        BoothState after;
    } cases[] = {
        {"a polarity reversal", [](UniverRig& r) { r.Event(BoothEvent::kPolarityReversal); },
         S::kCallingOperator},
        {"a ring within the inductor block",
         [](UniverRig& r) {
             r.Event(BoothEvent::kHandsetDown);
             r.Ticks(5);
             r.Event(BoothEvent::kHandsetUp);
             r.Event(BoothEvent::kHandsetDown);  // the block is raised again
             r.Event(BoothEvent::kInductor);
         },
         S::kSwitchedOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniverRig rig;
        rig.Option(kAutoTariffStart, 1);
        rig.Option(kInductorBlockSeconds, int16_t{10});
        rig.Event(BoothEvent::kSwitchOn, 1000);
        rig.Ticks(10);
        rig.Event(BoothEvent::kInductor);
        ASSERT_EQ(rig.booth.State(), S::kCallingOperator);
        c.act(rig);
        EXPECT_EQ(rig.booth.State(), c.after);
        EXPECT_EQ(rig.Count(C::CallOperator()), 1);
    }
}

// The operator settles the booth during an incoming talk: the talk reaches the desk first.
TEST(KabinaUniver, ASettlementDuringAnIncomingTalkReportsIt) {
    UniverRig rig;
    rig.Event(BoothEvent::kSwitchOn, 1000);
    rig.Ticks(1);
    rig.Event(BoothEvent::kInductor);
    rig.Event(BoothEvent::kHandsetUp);
    rig.Ticks(40);
    rig.Event(BoothEvent::kDigit, 5);  // tones do not end it
    EXPECT_EQ(rig.booth.State(), S::kIncomingTalk);
    rig.Event(BoothEvent::kClose);
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOff);
    ASSERT_EQ(rig.outbound.orderTalks.size(), 1u);
    EXPECT_EQ(rig.outbound.orderTalks[0].seconds, 40);
    EXPECT_EQ(rig.Kassa(kKassaBoothAdvances), 0);
}

// A digit on the line of a switched-off booth that rings ends the ring; the booth stays off
// and never shows itself switched on without an advance.
TEST(KabinaUniver, ADigitOnARingingSwitchedOffBoothLeavesItOff) {
    UniverRig rig;
    rig.Event(BoothEvent::kInductor);
    rig.booth.AddAdvance(500);  // nothing is added to a booth that is off
    EXPECT_TRUE(rig.moves.moves.empty());
    EXPECT_EQ(rig.Kassa(kKassaTotal), 0);
    rig.Event(BoothEvent::kDigit, 4);
    rig.Ticks(5);
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOff);
    EXPECT_TRUE(rig.Sent(C::CancelCall()));
    EXPECT_EQ(rig.line.commands.back(), C::SetLine(kUniverLine, LineState::kOff));
}

TEST(KabinaUniver, ShowsIdleOnTheNextTick) {
    UniverRig idle;
    idle.Option(kIdleControl, true);
    idle.Option(kIdleMaxSeconds, 3);
    idle.Event(BoothEvent::kSwitchOn, 1000);
    idle.Ticks(3);
    EXPECT_EQ(idle.booth.State(), S::kIdle);
    EXPECT_NE(idle.booth.View().button.text, "простой");
    idle.Ticks(1);
    EXPECT_EQ(idle.booth.View().button.text, "простой");

    // An incoming talk is never taken for a booth left idle.
    UniverRig talk;
    talk.Option(kIdleControl, true);
    talk.Option(kIdleMaxSeconds, 3);
    talk.Event(BoothEvent::kSwitchOn, 1000);
    talk.Ticks(1);
    talk.Event(BoothEvent::kInductor);
    talk.Event(BoothEvent::kHandsetUp);
    talk.Ticks(10);
    EXPECT_EQ(talk.booth.State(), S::kIncomingTalk);
}

}  // namespace
}  // namespace miradel
