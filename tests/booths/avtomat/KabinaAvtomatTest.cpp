/*
 * Exercises KabinaAvtomat through AvtomatRig. Events, dialled digits and virtual ticks go in. The
 * tests read what comes out: the booth's state, snapshot and view texts, the controller commands,
 * the till counters, the slot record, the call table and the terminal posts. StartCall is the
 * common way into a talk. Table tests cover billing and refused talks, single tests cover grace
 * time, extra charge, dialling errors, the start digit, the call limit, the inductor, idle control
 * and settlement, and the last tests cover LCD and lamp posts.
 */
#include "booths/avtomat/KabinaAvtomat.h"

#include <gtest/gtest.h>

#include <functional>

#include "booths/BoothStates.h"
#include "booths/avtomat/AvtomatRig.h"

namespace miradel {
namespace {

using namespace appcfg;
using testing::AvtomatRig;
using C = ControllerCommand;
using S = BoothState;
// The booth sits on the rig's panel, so its line commands and terminal posts carry this address.
constexpr int kLine = AvtomatRig::kPanel;

// Switches on with the advance, lifts the handset, dials; metering starts on polarity reversal.
void StartCall(AvtomatRig& rig, int32_t advance, std::string_view number) {
    // Start option 1 makes metering wait for the answer, so a complete number needs the reversal
    // below. Callers whose booth is already on pass an advance of 0.
    rig.Option(kAutoTariffStart, 1);
    rig.Event(BoothEvent::kSwitchOn, advance);
    rig.Event(BoothEvent::kHandsetUp);
    rig.Dial(number);
    // The reversal is sent only for a complete number. A flat service that starts talk at once, or
    // a number that failed, is left as the dialling left it.
    if (rig.booth.State() == S::kNumberComplete) {
        rig.Event(BoothEvent::kPolarityReversal);
    }
}

struct CallCase {
    const char* name;
    std::function<void(AvtomatRig&)> setup;
    int32_t advance;
    const char* number;
    // Seconds of talk before the hang-up; -1 means ticking until the booth leaves talk by itself.
    int talk;  // seconds before the handset goes down; -1: talk until the line is cut
    int32_t charge;
    int32_t duration;
    BoothState endState;
};

// Traces of the cases. 61 s at 1.50 a minute is 152.5, billed as 152. The one-second correction
// bills the same call as 60 s for 1.50. A local call of 20 s is billed as the one-minute minimum,
// 0.40. A price of 1.00 on an advance of 1.00 is cut after 60 s, at 1.00, in the used-up state.
// The free class bills 60 s for 0. The flat class bills 200 s at its price of 5.00.
TEST(KabinaAvtomat, BillingCases) {
    const CallCase cases[] = {
        {"61 s at 1.50", nullptr, 1000, "84951234567", 61, 152, 61, S::kSwitchedOn},
        {"one-second correction", [](AvtomatRig& r) { r.Option(kOneSecondCorrection, true); }, 1000,
         "84951234567", 61, 150, 60, S::kSwitchedOn},
        {"local minimum of one minute", nullptr, 1000, "2345678", 20, 40, 60, S::kSwitchedOn},
        {"whistle at 30 s left, cut at 0", [](AvtomatRig& r) { r.tariffs.entries[0].price = 100; },
         100, "84951234567", -1, 100, 60, S::kAdvanceUsedUp},
        {"free class: its price of 0, the local minimum", nullptr, 1000, "091", 30, 0, 60,
         S::kSwitchedOn},
        {"flat class with service without polarity",
         [](AvtomatRig& r) { r.Option(kServiceWithoutPolarity, true); }, 1000, "071", 200, 500, 200,
         S::kSwitchedOn},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        AvtomatRig rig;
        if (c.setup)
            c.setup(rig);
        StartCall(rig, c.advance, c.number);
        ASSERT_EQ(rig.booth.State(), S::kTalk);
        if (c.talk >= 0) {
            rig.Ticks(c.talk);
            rig.Event(BoothEvent::kHandsetDown);
        } else {
            // At most 4000 ticks, so a booth that never leaves talk fails the test instead of
            // hanging it.
            for (int i = 0; i < 4000 && rig.booth.State() == S::kTalk; ++i)
                rig.Ticks(1);
        }
        EXPECT_EQ(rig.booth.State(), c.endState);
        const BoothSnapshot s = rig.booth.GetInfo();
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0].charge, c.charge);
        EXPECT_EQ(s.records[0].duration, c.duration);
        // Whatever was charged is taken from the advance, and nothing more.
        EXPECT_EQ(s.advanceLeft, c.advance - c.charge);
        EXPECT_EQ(rig.calls.rows.size(), 1u);
    }
}

// A talk never starts when the advance does not cover what it costs at least: the booth takes
// it as the dialling error "advance below the tariff", and nothing is ever charged beyond the
// advance.
TEST(KabinaAvtomat, NoTalkStartsThatTheAdvanceCannotPayFor) {
    // Each hint traces its sum. Three local minutes at 0.40 come to 1.20 against 0.40. A flat 5.00
    // is refused against 1.00, whether it starts at once or at the answer. One minute at 1.50 is
    // refused against 1.00.
    struct Refused {
        const char* name;
        std::function<void(AvtomatRig&)> setup;
        int32_t advance;
        const char* number;
        const char* hint;  // why, on the panel
    };
    const Refused cases[] = {
        {"a local minimum of three minutes on 0.40",
         [](AvtomatRig& r) { r.Option(kLocalMinimumMinutes, 3); }, 40, "2345678",
         "Аванса 0.40 не хватает на разговор: 1.20 (городской минимум 3 мин. по 0.40)"},
        {"a flat price of 5.00 on 1.00, started at once",
         [](AvtomatRig& r) { r.Option(kServiceWithoutPolarity, true); }, 100, "071",
         "Аванса 1.00 не хватает на разговор: 5.00 (цена услуги 5.00)"},
        {"a flat price of 5.00 on 1.00, started by the answer", nullptr, 100, "071",
         "Аванса 1.00 не хватает на разговор: 5.00 (цена услуги 5.00)"},
        {"a minute of 1.50 on 1.00, reset after the error",
         [](AvtomatRig& r) { r.Option(kErrorReaction, 1); }, 100, "84951234567",
         "Аванса 1.00 не хватает на разговор: 1.50 (минута по 1.50)"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        AvtomatRig rig;
        // LCD posts are on so that the refusal can be looked for among them.
        rig.Option(kLcdTerminals, true);
        if (c.setup) {
            c.setup(rig);
        }
        StartCall(rig, c.advance, c.number);
        // The dialling error blocks the line (9); digits dialled after it make it 14.
        EXPECT_TRUE(rig.booth.State() == S::kBlocked || rig.booth.State() == S::kErrorReset)
            << StateCode(rig.booth.State());
        // The client reads that his money is short, the operator why.
        const auto refusal =
            std::find_if(rig.terminal.lcd.begin(), rig.terminal.lcd.end(), [](const auto& post) {
                return std::get<0>(post) == LcdMessage::kError ||
                       std::get<0>(post) == LcdMessage::kAdvanceUsedUp;
            });
        ASSERT_NE(refusal, rig.terminal.lcd.end());
        EXPECT_EQ(std::get<0>(*refusal), LcdMessage::kAdvanceUsedUp);
        EXPECT_EQ(rig.booth.View().moneyLabel.hint, c.hint);
        // Thirty ticks and a hang-up after the refusal must leave the advance whole, add nothing
        // to the booth-calls till and write no call row.
        rig.Ticks(30);
        rig.Event(BoothEvent::kHandsetDown);
        EXPECT_EQ(rig.booth.GetInfo().advanceLeft, c.advance);
        EXPECT_EQ(rig.Kassa(kKassaBoothCalls), 0);
        EXPECT_TRUE(rig.calls.rows.empty());
        // The hint stays while the booth is blocked, and goes with the next try.
        rig.Event(BoothEvent::kHandsetUp);
        // If the new lift reaches the handset-up state, the hint must be empty; if the booth stays
        // blocked, the hint must stay.
        EXPECT_EQ(rig.booth.View().moneyLabel.hint,
                  rig.booth.State() == S::kHandsetUp ? "" : c.hint);
    }
}

// The loop ends when the booth leaves talk by itself. The one call row then carries a charge of 0,
// and the advance of 10.00 is untouched.
TEST(KabinaAvtomat, AFreeNumberTalksItsHourAndCostsNothing) {
    AvtomatRig rig;
    StartCall(rig, 1000, "091");
    ASSERT_EQ(rig.booth.State(), S::kTalk);
    for (int i = 0; i < 4000 && rig.booth.State() == S::kTalk; ++i) {
        rig.Ticks(1);
    }
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOn);
    EXPECT_EQ(rig.booth.GetInfo().advanceLeft, 1000);
    ASSERT_EQ(rig.calls.rows.size(), 1u);
    EXPECT_EQ(rig.calls.rows[0].call.charge, 0);
}

TEST(KabinaAvtomat, ATopUpDuringTalkIsNotTurnedIntoTheAdditionalCharge) {
    AvtomatRig rig;
    // A minute at 2.40 makes the extra charge of 0.24 worth 6 s.
    rig.tariffs.entries[0].price = 240;
    rig.Option(kExtraChargeOn, true);
    rig.Option(kExtraChargeGraceSeconds, 5);
    rig.Option(kExtraChargePrice, 24);
    StartCall(rig, 2400, "84951234567");
    rig.Ticks(2);
    // The top-up comes 2 s into talk, before the extra charge is due at 5 s. It must add 24.00 to
    // the advance, not count as the extra charge.
    rig.booth.AddAdvance(2400);
    rig.Ticks(4);
    rig.Event(BoothEvent::kHandsetDown);
    ASSERT_EQ(rig.calls.rows.size(), 1u);
    // 6 s of talk and the additional charge's 6 s (0.24 at 2.40 a minute): 12 s, 0.48.
    EXPECT_EQ(rig.calls.rows[0].call.duration, 12);
    EXPECT_EQ(rig.calls.rows[0].call.charge, 48);
    // 24.00 + 24.00 advanced, less the 0.48 billed.
    EXPECT_EQ(rig.booth.GetInfo().advanceLeft, 4800 - 48);
}

// One minute at 1.00 on an advance of 1.00 gives 60 s.
TEST(KabinaAvtomat, WhistleCaseTalksFiftyNineSecondsAndSwitchesTheLineOff) {
    AvtomatRig rig;
    rig.tariffs.entries[0].price = 100;
    StartCall(rig, 100, "84951234567");
    EXPECT_EQ(rig.booth.Remaining(), 60);
    int ticks = 0;
    // The talk ends after 59 ticks. Exactly one whistle must be sent, the line switched off, the
    // label shown at 0.00, and the slot record left in the used-up state with 0.
    while (rig.booth.State() == S::kTalk && ticks < 100) {
        rig.Ticks(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 59);
    EXPECT_EQ(rig.Count(C::Whistle(kLine)), 1);
    EXPECT_TRUE(rig.Sent(C::SetLine(kLine, LineState::kOff)));
    EXPECT_EQ(rig.booth.View().moneyLabel.text, "0.00");
    EXPECT_EQ(rig.t.kabin.Copy().Record(kLine).state, StateCode(S::kAdvanceUsedUp));
    EXPECT_EQ(rig.t.kabin.Copy().Record(kLine).advance, 0);
}

TEST(KabinaAvtomat, CallWithinTheGraceTimeIsFreeAndLeavesNoRecord) {
    AvtomatRig rig;
    // Grace of 5 s; the hang-up after exactly 5 ticks still falls within it.
    rig.Option(kGraceTime, int16_t{5});
    StartCall(rig, 1000, "84951234567");
    rig.Ticks(5);
    // The commands are cleared first, so the connected-line check below sees only what the hang-up
    // itself sent.
    rig.line.commands.clear();
    rig.Event(BoothEvent::kHandsetDown);
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOn);
    EXPECT_TRUE(rig.booth.GetInfo().records.empty());
    EXPECT_TRUE(rig.calls.rows.empty());
    EXPECT_TRUE(rig.Sent(C::SetLine(kLine, LineState::kConnected)));
    EXPECT_EQ(rig.booth.AdvanceLeft(), 1000);
}

TEST(KabinaAvtomat, AdditionalChargeMovesElapsedAndRemainingAtItsSecond) {
    AvtomatRig rig;
    // The "5" entry goes in first in the table, ahead of the rig's own entries, so 5123456789 is
    // priced at 2.40. 24.00 / 2.40 makes 10 minutes, the 600 s checked below.
    rig.tariffs.entries.insert(rig.tariffs.entries.begin(), {"5", {1, 10, 4}, 240});
    rig.Option(kExtraChargeOn, true);
    rig.Option(kExtraChargeGraceSeconds, 5);
    rig.Option(kExtraChargePrice, 24);
    StartCall(rig, 2400, "5123456789");
    ASSERT_EQ(rig.booth.State(), S::kTalk);
    EXPECT_EQ(rig.booth.Remaining(), 600);
    rig.Ticks(5);
    EXPECT_EQ(rig.booth.Elapsed(), 5);
    EXPECT_EQ(rig.booth.Remaining(), 595);
    rig.Ticks(1);  // jumps by 0.24 * 60 / 2.40 = 6 s, then meters the second
    EXPECT_EQ(rig.booth.Elapsed(), 5 + 6 + 1);
    EXPECT_EQ(rig.booth.Remaining(), 595 - 6 - 1);
}

TEST(KabinaAvtomat, FlatServiceNeverCountsDownAndIsChargedOneTariff) {
    AvtomatRig rig;
    rig.Option(kServiceWithoutPolarity, true);
    rig.Event(BoothEvent::kSwitchOn, 1000);
    rig.Event(BoothEvent::kHandsetUp);
    // A flat number is priced at three digits, so talk starts without a reversal and without
    // StartCall.
    rig.Dial("071");  // priced at the analysis length: talk starts at once
    ASSERT_EQ(rig.booth.State(), S::kTalk);
    const int32_t remaining = rig.booth.Remaining();
    rig.Ticks(90);
    // Ninety seconds later the remaining time has not moved.
    EXPECT_EQ(rig.booth.Remaining(), remaining);
}

TEST(KabinaAvtomat, DiallingErrors) {
    {
        // After four digits with no matching prefix the booth is still dialling. The fifth digit
        // returns no-price, blocks the booth and switches the line off.
        SCOPED_TRACE("no prefix: the error comes only at the fifth digit");
        AvtomatRig rig;
        rig.Event(BoothEvent::kSwitchOn, 1000);
        rig.Event(BoothEvent::kHandsetUp);
        rig.Dial("6666");
        EXPECT_EQ(rig.booth.State(), S::kDialling);
        EXPECT_EQ(rig.booth.HandleEvent(BoothEvent::kDigit, 6), kResultNoPrice);
        EXPECT_EQ(rig.booth.State(), S::kBlocked);
        EXPECT_TRUE(rig.Sent(C::SetLine(kLine, LineState::kOff)));
    }
    {
        // Seven local digits complete the number and two more are tolerated. The tenth digit goes
        // to the error reset, because error reaction 1 is set.
        SCOPED_TRACE("too many digits: 7 + 2 allowed, the tenth resets");
        AvtomatRig rig;
        rig.Option(kErrorReaction, 1);
        rig.Event(BoothEvent::kSwitchOn, 1000);
        rig.Event(BoothEvent::kHandsetUp);
        rig.Dial("2345678");
        EXPECT_EQ(rig.booth.State(), S::kNumberComplete);
        rig.Dial("99");
        EXPECT_EQ(rig.booth.State(), S::kNumberComplete);
        rig.Dial("9");
        EXPECT_EQ(rig.booth.State(), S::kErrorReset);
        // The commands are cleared so that only the automatic reset's ask and connect are
        // compared.
        rig.line.commands.clear();
        rig.Ticks(3);  // the automatic reset
        EXPECT_EQ(rig.booth.State(), S::kSwitchedOn);
        EXPECT_EQ(rig.line.commands,
                  (std::vector<ControllerCommand>{C::AskLine(kLine),
                                                  C::SetLine(kLine, LineState::kConnected)}));
    }
    {
        // 8495 needs 1.50 for a minute, and 1.00 cannot pay it, so the fourth digit is refused as
        // too small an advance.
        SCOPED_TRACE("advance below one minute");
        AvtomatRig rig;
        rig.Event(BoothEvent::kSwitchOn, 100);
        rig.Event(BoothEvent::kHandsetUp);
        rig.Dial("849");
        EXPECT_EQ(rig.booth.HandleEvent(BoothEvent::kDigit, 5), kResultAdvanceTooSmall);
        EXPECT_EQ(rig.booth.State(), S::kBlocked);
    }
    {
        // A digit after 10 s of talk bills the call, leaving one row, and then resets.
        SCOPED_TRACE("a digit during talk bills the call and resets");
        AvtomatRig rig;
        StartCall(rig, 1000, "84951234567");
        rig.Ticks(10);
        rig.Dial("5");
        EXPECT_EQ(rig.booth.State(), S::kErrorReset);
        EXPECT_EQ(rig.calls.rows.size(), 1u);
    }
}

TEST(KabinaAvtomat, StartDigitAfterTheStartDelay) {
    AvtomatRig rig;  // "Цифра" start, digit 3, delay 1 s
    rig.Event(BoothEvent::kSwitchOn, 1000);
    rig.Event(BoothEvent::kHandsetUp);
    rig.Dial("2345678");
    ASSERT_EQ(rig.booth.State(), S::kNumberComplete);
    // Sent at once, the start digit is ignored and the number stays complete; after one tick the
    // same digit starts talk and sends the talk line state.
    rig.Dial("3");  // too early: the start wait is 0
    EXPECT_EQ(rig.booth.State(), S::kNumberComplete);
    rig.Ticks(1);
    rig.Dial("3");
    EXPECT_EQ(rig.booth.State(), S::kTalk);
    EXPECT_TRUE(rig.Sent(C::SetLine(kLine, LineState::kTalk)));
}

TEST(KabinaAvtomat, ThirtyOneCallsAreRefused) {
    AvtomatRig rig;
    // One large advance covers all thirty calls; each StartCall then passes 0.
    rig.Event(BoothEvent::kSwitchOn, 100'000);
    for (int call = 0; call < 30; ++call) {
        StartCall(rig, 0, "84951234567");
        rig.Ticks(2);
        rig.Event(BoothEvent::kHandsetDown);
        rig.Ticks(1);
    }
    // Thirty short calls are counted. The 31st lift goes to the call-limit state, switches the
    // line off, and after a tick the button reads " > 30".
    ASSERT_EQ(rig.booth.GetInfo().calls, 30);
    rig.line.commands.clear();
    rig.Event(BoothEvent::kHandsetUp);
    EXPECT_EQ(rig.booth.State(), S::kCallLimit);
    rig.Ticks(1);
    EXPECT_EQ(rig.booth.View().button.text, " > 30");
    EXPECT_TRUE(rig.Sent(C::SetLine(kLine, LineState::kOff)));
}

TEST(KabinaAvtomat, InductorCallsTheOperatorUnlessBlocked) {
    AvtomatRig rig;
    rig.Option(kInductorBlockSeconds, int16_t{3});
    rig.Event(BoothEvent::kSwitchOn, 1000);
    // The block runs for 3 s after a switch-on and again after a hang-up. Within it, the inductor
    // leaves the booth where it was and sends nothing.
    rig.Event(BoothEvent::kInductor);  // blocked right after the switch-on
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOn);
    rig.Ticks(3);
    rig.Event(BoothEvent::kInductor);
    EXPECT_EQ(rig.booth.State(), S::kCallingOperator);
    EXPECT_TRUE(rig.Sent(C::CallOperator()));
    // Lifting the handset while the operator is being called cancels that call and becomes an
    // ordinary lift.
    rig.Event(BoothEvent::kHandsetUp);
    EXPECT_TRUE(rig.Sent(C::CancelCall()));
    EXPECT_EQ(rig.booth.State(), S::kHandsetUp);
    rig.Event(BoothEvent::kHandsetDown);
    rig.line.commands.clear();
    rig.Event(BoothEvent::kInductor);  // within the block after the hang-up
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOn);
    EXPECT_TRUE(rig.line.commands.empty());
}

TEST(KabinaAvtomat, IdleBoothShowsTheIdleStateAtOnceAndCountsItsTime) {
    AvtomatRig rig;
    rig.Option(kIdleControl, true);
    rig.Option(kIdleMaxSeconds, 5);
    rig.Event(BoothEvent::kSwitchOn, 1000);
    // Five idle seconds reach the idle state, which the button shows at once with the stopped
    // picture.
    rig.Ticks(5);
    EXPECT_EQ(rig.booth.State(), S::kIdle);
    EXPECT_EQ(rig.booth.View().button.text, "простой");
    EXPECT_EQ(PictureName(rig.booth.View().button.picture), "TLF_STOPPED");
    rig.Ticks(2);
    // The label counts from the switch-on, 5 + 2 = 7 s, not from the moment the idle state began.
    EXPECT_EQ(rig.booth.View().moneyLabel.text, "00 : 07");
    rig.Event(BoothEvent::kHandsetUp);
    EXPECT_EQ(rig.booth.State(), S::kHandsetUp);
}

TEST(KabinaAvtomat, MoneyFollowsTheTillAndKabinCfgThroughACallAndTheSettlement) {
    AvtomatRig rig;
    rig.t.config.Set(kNextBoothReceipt, 41);
    // The slot record is seeded as switched off, booth 12, automatic kind, 0, so every later
    // comparison shows only what the booth changed.
    rig.t.kabin.Modify([](KabinData& d) {
        d.Record(kLine) = {StateCode(S::kSwitchedOff), 12, KindCode(BoothKind::kAvtomat), 0};
    });
    rig.Event(BoothEvent::kSwitchOn, 2000);
    EXPECT_EQ(rig.Kassa(kKassaBoothAdvances), 2000);
    EXPECT_EQ(rig.Kassa(kKassaTotal), 2000);
    EXPECT_EQ(
        rig.t.kabin.Copy().Record(kLine),
        (BoothSlotRecord{StateCode(S::kSwitchedOn), 12, KindCode(BoothKind::kAvtomat), 2000}));
    // The switch-on takes receipt 41 and moves the next number on to 42.
    EXPECT_EQ(rig.t.config.Get(kNextBoothReceipt), 42);
    EXPECT_EQ(rig.booth.GetInfo().receiptNumber, 41);

    rig.tariffs.entries[0].price = 350;
    StartCall(rig, 0, "84951234567");
    rig.Ticks(60);
    rig.Event(BoothEvent::kHandsetDown);
    // A minute at 3.50 for 60 s moves 3.50 from advances to calls, and the total stays 20.00.
    EXPECT_EQ(rig.Kassa(kKassaBoothAdvances), 1650);
    EXPECT_EQ(rig.Kassa(kKassaBoothCalls), 350);
    EXPECT_EQ(rig.Kassa(kKassaTotal), 2000);
    EXPECT_EQ(
        rig.t.kabin.Copy().Record(kLine),
        (BoothSlotRecord{StateCode(S::kSwitchedOn), 12, KindCode(BoothKind::kAvtomat), 1650}));

    rig.Event(BoothEvent::kCloseWithReceipt);
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOff);
    EXPECT_EQ(rig.Kassa(kKassaBoothAdvances), 0);
    // The settlement gives back the remaining 16.50. Only the 3.50 of calls is left in the total,
    // and the slot is off with 0.
    EXPECT_EQ(rig.Kassa(kKassaTotal), 350);
    EXPECT_EQ(rig.t.kabin.Copy().Record(kLine),
              (BoothSlotRecord{StateCode(S::kSwitchedOff), 12, KindCode(BoothKind::kAvtomat), 0}));
    ASSERT_EQ(rig.receipts.settlement.size(), 1u);
    EXPECT_EQ(rig.receipts.settlement[0].records.size(), 1u);
    EXPECT_EQ(rig.booth.View().moneyLabel.text, "0.00");
}

TEST(KabinaAvtomat, SettlementWithoutCallsPrintsNothingEvenWhenForced) {
    AvtomatRig rig;
    rig.Option(kPrintSettlement, true);
    rig.Event(BoothEvent::kSwitchOn, 500);
    rig.Event(BoothEvent::kCloseWithReceipt);
    // With no call there is no settlement receipt, even with printing forced on, and the returned
    // advance leaves the total at 0.
    EXPECT_TRUE(rig.receipts.settlement.empty());
    EXPECT_EQ(rig.Kassa(kKassaTotal), 0);
}

TEST(KabinaAvtomat, BilledCallCarriesWhatTheCallTableRecords) {
    AvtomatRig rig;
    // The clock is set before the call; the ticks come after talk has started, so the stamp must
    // match this setting and not the moment of the hang-up.
    rig.t.clock.Set({2009, 3, 5, 9, 5, 7, 42});
    rig.t.config.Set(kOperatorOnDuty, int16_t{3});
    rig.t.config.Set(kNextBoothReceipt, 17);
    StartCall(rig, 1000, "84951234567");
    rig.Ticks(61);
    rig.Event(BoothEvent::kHandsetDown);
    ASSERT_EQ(rig.calls.rows.size(), 1u);
    const BilledCall& billed = rig.calls.rows[0];
    EXPECT_EQ(billed.receiptNumber, 17);
    EXPECT_EQ(billed.operatorNo, 3);
    EXPECT_EQ(billed.advanceTaken, 1000);
    // 10.00 taken, less the 1.52 billed for 61 s at 1.50.
    EXPECT_EQ(billed.advanceLeft, 848);
    EXPECT_EQ(billed.call.boothNumber, 12);
    EXPECT_EQ(billed.call.Digits(), "84951234567");
    EXPECT_EQ(billed.call.duration, 61);
    EXPECT_EQ(billed.call.tariff, 150);
    EXPECT_EQ(billed.call.charge, 152);
    // Stamped when the talk started.
    EXPECT_EQ(billed.call.year, 2009);
    EXPECT_EQ(billed.call.month, 3);
    EXPECT_EQ(billed.call.day, 5);
    EXPECT_EQ(billed.call.hour, 9);
    EXPECT_EQ(billed.call.minute, 5);
    EXPECT_EQ(billed.call.second, 7);
}

TEST(KabinaAvtomat, CallTheTableRefusesStaysBilledKeptAndCounted) {
    AvtomatRig rig;
    // The call table refuses the row. The booth still makes one attempt, keeps the record, credits
    // 1.52 to calls and leaves 8.48.
    rig.calls.refuse = true;
    StartCall(rig, 1000, "84951234567");
    rig.Ticks(61);
    rig.Event(BoothEvent::kHandsetDown);
    EXPECT_EQ(rig.calls.attempts, 1);
    EXPECT_EQ(rig.booth.GetInfo().records.size(), 1u);
    EXPECT_EQ(rig.Kassa(kKassaBoothCalls), 152);
    EXPECT_EQ(rig.booth.AdvanceLeft(), 848);
}

TEST(KabinaAvtomat, LcdAndLampPostsFollowTheOptions) {
    AvtomatRig rig;
    rig.Event(BoothEvent::kSwitchOn, 500);
    // Without the LCD and lighting options a switch-on posts nothing.
    EXPECT_TRUE(rig.terminal.lcd.empty());
    EXPECT_TRUE(rig.terminal.lamps.empty());
    AvtomatRig lit;
    lit.Option(kLcdTerminals, true);
    lit.Option(kLightingControl, true);
    lit.Event(BoothEvent::kSwitchOn, 500);
    // With both options the switch-on posts its text with the advance and lights the lamp. The
    // close posts the switched-off text with 0 and puts the lamp out.
    EXPECT_EQ(lit.terminal.lcd.back(), std::make_tuple(LcdMessage::kSwitchedOn, kLine, 500));
    EXPECT_EQ(lit.terminal.lamps,
              (std::vector<std::pair<LcdMessage, int>>{{LcdMessage::kLampOn, kLine}}));
    lit.Event(BoothEvent::kClose);
    EXPECT_EQ(lit.terminal.lcd.back(), std::make_tuple(LcdMessage::kSwitchedOff, kLine, 0));
    EXPECT_EQ(lit.terminal.lamps.back(), std::make_pair(LcdMessage::kLampOff, kLine));
}

// The type of each text follows the state the booth entered; the digits go one by one, the
// first with the dialling text.
TEST(KabinaAvtomat, EachStatePostsItsTextInTurn) {
    using Post = std::tuple<LcdMessage, int, int32_t>;
    AvtomatRig rig;
    rig.Option(kLcdTerminals, true);
    rig.Option(kLightingControl, true);
    StartCall(rig, 1000, "84950");
    // The switch-on and handset-up texts each appear twice; the first digit is posted as the first
    // digit and the rest as plain digits.
    EXPECT_EQ(rig.terminal.lcd,
              (std::vector<Post>{{LcdMessage::kSwitchedOn, kLine, 1000},
                                 {LcdMessage::kSwitchedOn, kLine, 1000},
                                 {LcdMessage::kHandsetUp, kLine, 0},
                                 {LcdMessage::kHandsetUp, kLine, 0},
                                 {LcdMessage::kFirstDigit, kLine, 8},
                                 {LcdMessage::kDigit, kLine, 4},
                                 {LcdMessage::kDigit, kLine, 9},
                                 {LcdMessage::kDigit, kLine, 5},
                                 {LcdMessage::kDigit, kLine, 0}}));  // the digit 0 as 0
    // The earlier posts are cleared, so the tail below comes only from completing the number and
    // what follows.
    rig.terminal.lcd.clear();
    rig.Dial("123456");
    ASSERT_EQ(rig.booth.State(), S::kNumberComplete);
    rig.Event(BoothEvent::kPolarityReversal);
    // The top-up during talk posts a second talk text: 15.00 at 1.50 a minute is 600 s.
    rig.booth.AddAdvance(500);
    rig.Event(BoothEvent::kHandsetDown);
    rig.Event(BoothEvent::kClose);
    // Only the last six posts are compared, from the last digit to the close.
    const std::vector<Post> tail(rig.terminal.lcd.end() - 6, rig.terminal.lcd.end());
    EXPECT_EQ(tail, (std::vector<Post>{{LcdMessage::kDigit, kLine, 6},
                                       {LcdMessage::kTalk, kLine, 400},  // 10.00 at 1.50 a minute
                                       {LcdMessage::kTalk, kLine, 600},  // and 5.00 more
                                       // a free call (no second talked): the booth is on again
                                       {LcdMessage::kSwitchedOn, kLine, 1500},
                                       {LcdMessage::kSwitchedOn, kLine, 1500},
                                       {LcdMessage::kSwitchedOff, kLine, 0}}));
    EXPECT_EQ(rig.terminal.lamps,
              (std::vector<std::pair<LcdMessage, int>>{{LcdMessage::kLampOn, kLine},
                                                       {LcdMessage::kLampOff, kLine}}));
}

// A number may run to twenty digits; the terminal gets each of them and no more.
TEST(KabinaAvtomat, TheTerminalGetsTwentyDigitsAtMost) {
    AvtomatRig rig;
    // An "81" entry goes in first in the table, so a number starting with 81 gets priced.
    rig.tariffs.entries.insert(rig.tariffs.entries.begin(), {"81", {1, 19, 4}, 150});
    rig.Option(kLcdTerminals, true);
    rig.Option(kAutoTariffStart, 1);  // metering waits for the answer
    rig.Event(BoothEvent::kSwitchOn, 1000);
    rig.Event(BoothEvent::kHandsetUp);
    // Twenty '1' characters with the first two replaced by "81": a number of twenty digits.
    rig.Dial(std::string(20, '1').replace(0, 2, "81"));
    ASSERT_EQ(rig.booth.State(), S::kNumberComplete);
    // The 21st digit is not posted as a digit; it ends in an error post instead.
    rig.Dial("1");  // the 21st: beyond the longest number
    int digits = 0;
    for (const auto& [type, address, value] : rig.terminal.lcd) {
        digits += type == LcdMessage::kFirstDigit || type == LcdMessage::kDigit ? 1 : 0;
    }
    EXPECT_EQ(digits, 20);
    EXPECT_EQ(std::get<0>(rig.terminal.lcd.back()), LcdMessage::kError);
}

// Texts only while the LCD line is active; lamp commands always, to wait for it.
TEST(KabinaAvtomat, AnInactiveLineGetsLampsButNoTexts) {
    AvtomatRig rig;
    rig.Option(kLcdTerminals, true);
    rig.Option(kLightingControl, true);
    std::array<uint8_t, 16> cells{};
    // Lamp map cell 42 for this line: the lamp commands must go to 42, not to the line.
    cells[kLine] = 42;
    rig.t.config.Set(kLampMap, cells);
    // The LCD line is down, so no text may be posted, but the lamps still are.
    rig.terminal.active = false;
    StartCall(rig, 1000, "84951234567");
    rig.Event(BoothEvent::kHandsetDown);
    rig.Event(BoothEvent::kClose);
    EXPECT_TRUE(rig.terminal.lcd.empty());
    EXPECT_EQ(rig.terminal.lamps, (std::vector<std::pair<LcdMessage, int>>{
                                      {LcdMessage::kLampOn, 42}, {LcdMessage::kLampOff, 42}}));
}

}  // namespace
}  // namespace miradel

namespace miradel {
namespace {

// Once the LCD line comes up, the booth posts again what its terminal should show, whatever
// it did while the line was down: the talk counter from the seconds left now, the digits one
// by one; nothing for a switched-off booth, which the line's greeting shows.
TEST(KabinaAvtomat, TheTerminalIsShownWhereTheBoothIsWhenTheLineComesUp) {
    using Post = std::tuple<LcdMessage, int, int32_t>;
    // What ShowOnTerminal must post in each case, and what LampLit must report. Lighting control
    // stays off, yet LampLit is expected as true or false, never empty.
    const struct {
        const char* name;
        std::function<void(AvtomatRig&)> act;
        std::vector<Post> shown;
        std::optional<bool> lit;
    } cases[] = {
        {"switched off", [](AvtomatRig&) {}, {}, false},
        {"switched on",
         [](AvtomatRig& r) { r.Event(BoothEvent::kSwitchOn, 750); },
         {{LcdMessage::kSwitchedOn, kLine, 750}},
         true},
        {"dialling",
         [](AvtomatRig& r) {
             r.Event(BoothEvent::kSwitchOn, 1000);
             r.Event(BoothEvent::kHandsetUp);
             r.Dial("849");
         },
         {{LcdMessage::kFirstDigit, kLine, 8},
          {LcdMessage::kDigit, kLine, 4},
          {LcdMessage::kDigit, kLine, 9}},
         true},
        {"talking for ten seconds",
         [](AvtomatRig& r) {
             StartCall(r, 1000, "84951234567");
             r.Ticks(10);
         },
         {{LcdMessage::kTalk, kLine, 390}},  // 10.00 at 1.50 a minute, ten seconds on
         true},
        {"settled",
         [](AvtomatRig& r) {
             r.Event(BoothEvent::kSwitchOn, 1000);
             r.Event(BoothEvent::kClose);
         },
         {},
         false},
    };
    // Each case runs with the LCD option on but the terminal inactive, so nothing may be posted
    // until the line is made active and ShowOnTerminal is called.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AvtomatRig rig;
        rig.Option(kLcdTerminals, true);
        rig.terminal.active = false;
        c.act(rig);
        ASSERT_TRUE(rig.terminal.lcd.empty());
        rig.terminal.active = true;
        rig.booth.ShowOnTerminal();
        EXPECT_EQ(rig.terminal.lcd, c.shown);
        EXPECT_EQ(rig.booth.LampLit(), c.lit);
    }
}

}  // namespace
}  // namespace miradel
