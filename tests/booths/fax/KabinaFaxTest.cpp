#include "booths/fax/KabinaFax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "booths/BoothRig.h"

namespace miradel {
namespace {

using namespace appcfg;
using C = ControllerCommand;
using S = BoothState;
using FaxRig = testing::RigOf<KabinaFax>;
constexpr int kFaxLine = FaxRig::kPanel;

TEST(KabinaFax, FaxPriceOfAMinute) {
    const struct {
        int32_t tariff;
        float coefficient;
        int32_t price;
    } cases[] = {
        {150, 1.5f, 225},
        {100, 1.15f, 115},  // as typed, not the float's 1.1499999
        {150, 2.0f, 300},
        {99, 0.5f, 49},  // cut toward zero
        {0, 1.5f, -1},
        {-1, 1.5f, -1},
        {150, 0.0f, -1},
        {150, -2.0f, -1},
        {150, std::nanf(""), -1},
        {150, std::numeric_limits<float>::infinity(), -1},
        {std::numeric_limits<int32_t>::max(), 2.0f, -1},
        {1, 0.001f, -1},  // nothing left of it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FaxPriceOfMinute(c.tariff, c.coefficient), c.price)
            << c.tariff << " × " << c.coefficient;
    }
}

// Switched on, the number dialled; the fax starts on the machine's answer.
void StartFax(FaxRig& rig, int32_t advance) {
    rig.Option(kFaxTariffStart, 1);
    rig.Option(kFaxCoefficient, 1.5f);
    rig.Event(BoothEvent::kSwitchOn, advance);
    rig.Event(BoothEvent::kHandsetUp);
    rig.Dial("84951234567");
    rig.Event(BoothEvent::kPolarityReversal);
}

// A whole outgoing fax at the fax price: 1.50 × 1.5 = 2.25 a minute, 4.50 buys 120 s; the
// countdown shows the time left; digits during the transmission change nothing; the second in
// progress is charged.
TEST(KabinaFax, AnOutgoingFaxAtTheFaxPrice) {
    FaxRig rig;
    StartFax(rig, 450);
    ASSERT_EQ(rig.booth.State(), S::kTalk);
    EXPECT_EQ(rig.booth.Tariff(), 225);
    EXPECT_EQ(rig.booth.Remaining(), 120);
    rig.Ticks(10);
    EXPECT_EQ(rig.booth.View().moneyLabel.text, "01 : 50");
    rig.Event(BoothEvent::kDigit, 5);
    EXPECT_EQ(rig.booth.State(), S::kTalk);
    rig.Ticks(50);
    rig.Event(BoothEvent::kHandsetDown);
    const BoothSnapshot s = rig.booth.GetInfo();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0].duration, 61);
    EXPECT_EQ(s.records[0].charge, 225 * 61 / 60);
    EXPECT_EQ(s.records[0].tariff, 225);
    EXPECT_EQ(s.advanceLeft, 450 - 228);
}

TEST(KabinaFax, TheGraceTime) {
    for (const auto& [talk, charged] : {std::pair{30, false}, std::pair{31, true}}) {
        FaxRig rig;
        rig.Option(kGraceTime, int16_t{30});
        StartFax(rig, 1000);
        rig.Ticks(talk);
        rig.Event(BoothEvent::kHandsetDown);
        EXPECT_EQ(rig.calls.rows.size(), charged ? 1u : 0u) << talk;
        EXPECT_EQ(rig.booth.State(), S::kSwitchedOn);
    }
}

// With "Старт тарифа факс" on the answer, whatever "Старт тарифа авт." says: a reversal with the
// number complete starts the fax; one before is a dialling error.
TEST(KabinaFax, StartsByTheAnswerWhenItsOwnOptionSaysSo) {
    for (const bool complete : {true, false}) {
        FaxRig rig;
        rig.Option(kAutoTariffStart, 0);
        rig.Option(kFaxTariffStart, 1);
        rig.Event(BoothEvent::kSwitchOn, 1000);
        rig.Event(BoothEvent::kHandsetUp);
        rig.Dial(complete ? "84951234567" : "849512");
        EXPECT_EQ(rig.Event(BoothEvent::kPolarityReversal), complete ? 0 : 3);
        EXPECT_EQ(rig.booth.State(), complete ? S::kTalk : S::kBlocked) << complete;
    }
}

// An incoming fax: the line rings, the machine answers with a polarity reversal, the fax is
// timed, and its end hands the booth number and the seconds to the desk; the switched-off
// booth goes back off.
TEST(KabinaFax, AnIncomingFaxIsHandedToTheDesk) {
    FaxRig rig;
    rig.Event(BoothEvent::kInductor);
    EXPECT_EQ(rig.booth.State(), S::kCallingOperator);
    EXPECT_EQ(rig.booth.View().button.text, "звонят!");  // at once
    rig.Event(BoothEvent::kPolarityReversal);
    EXPECT_EQ(rig.booth.State(), S::kIncomingTalk);
    EXPECT_TRUE(rig.Sent(C::CancelCall()));
    rig.Ticks(95);
    rig.Event(BoothEvent::kHandsetDown);
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOff);
    EXPECT_EQ(rig.line.commands.back(), C::SetLine(kFaxLine, LineState::kOff));
    ASSERT_EQ(rig.outbound.faxes.size(), 1u);
    EXPECT_EQ(rig.outbound.faxes[0], (IncomingFaxEnded{kFaxLine, 12, 95}));
    EXPECT_TRUE(rig.calls.rows.empty());
    EXPECT_TRUE(rig.moves.moves.empty());
}

// A handset-up report while dialling is no error at the fax booth.
TEST(KabinaFax, AHandsetUpReportWhileDiallingIsNoError) {
    FaxRig rig;
    rig.Event(BoothEvent::kSwitchOn, 1000);
    rig.Event(BoothEvent::kHandsetUp);
    rig.Dial("8495");
    rig.Event(BoothEvent::kHandsetUp);
    EXPECT_EQ(rig.booth.State(), S::kDialling);
}

}  // namespace
}  // namespace miradel
