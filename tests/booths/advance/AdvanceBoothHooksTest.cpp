// A kind changes the advance booth through its rules and hooks, and the shared machinery
// follows them everywhere: a kind that prices a minute at one and a half times the tariff
// engine's price (a price of 0 it cannot serve), starts metering only at the called party's
// answer, looks a prefix up at the fifth digit alone and allows one digit beyond the number,
// knows no free or flat numbers, repaints its button at once, and has no terminal, lamp or idle
// control. Each case sets the same office options against the automatic booth, which follows
// the defaults.

#include "booths/advance/AdvanceBooth.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "booths/BoothRig.h"
#include "booths/avtomat/KabinaAvtomat.h"

namespace miradel {
namespace {

using namespace appcfg;
using S = BoothState;

class HookedKind final : public AdvanceBooth {
  public:
    HookedKind(int panel, int16_t number, BoothEnvironment& env, BoothServices& services)
        : AdvanceBooth(BoothKind::kUniver, panel, number, env, services, kRules) {}

  protected:
    int32_t PriceOfMinute(std::string_view digits) override {
        const int32_t price = AdvanceBooth::PriceOfMinute(digits);
        return price <= 0 ? -1 : price * 3 / 2;
    }
    StartRule TalkStartRule() const override { return {.byPolarity = true}; }

  private:
    static constexpr AdvanceBoothRules kRules{
        .number = {.keptDigits = 23,
                   .firstLookup = 5,
                   .lastLookup = 5,
                   .extraShort = 1,
                   .extraLong = 3,
                   .maximumCap = 0,
                   .classes = false},
        .redrawOnTick = false,
        .terminal = false,
        .idleControl = false,
    };
};

template <class Booth>
struct Rig : testing::BoothRig {
    Booth booth{kPanel, 12, t.env, services};
    Kabina& Subject() override { return booth; }
};

// What both booths show after the same client and office.
struct Seen {
    BoothState state;
    int32_t tariff;
    int32_t remaining;
    int16_t result;  // of the last event
};

struct HookCase {
    const char* name;
    std::function<void(testing::BoothRig&)> options;
    std::function<int16_t(testing::BoothRig&)> client;
    Seen automatic;
    Seen hooked;
};

TEST(AdvanceBoothHooks, TheSharedMachineryFollowsTheKindsRulesAndHooks) {
    const auto switchOnAndDial = [](int32_t advance, std::string_view number) {
        return [=](testing::BoothRig& r) {
            r.Event(BoothEvent::kSwitchOn, advance);
            r.Event(BoothEvent::kHandsetUp);
            r.Dial(number.substr(0, number.size() - 1));
            return r.Event(BoothEvent::kDigit, number.back() == '0' ? 10 : number.back() - '0');
        };
    };
    const HookCase cases[] = {
        {"the price of a minute: 1.50 here, 2.25 there; 4.50 buys 180 s or 120 s",
         nullptr,
         switchOnAndDial(450, "84951"),
         {S::kDialling, 150, 180, kResultOk},
         {S::kDialling, 225, 120, kResultOk}},
        {"the prefix is looked up at the fifth digit alone",
         nullptr,
         switchOnAndDial(450, "8495"),
         {S::kDialling, 150, 180, kResultOk},
         {S::kDialling, 0, 0, kResultOk}},
        {"no free numbers: a price of 0 cannot be served",
         [](testing::BoothRig& r) {
             // A free class priced at its fifth digit.
             r.tariffs.entries.insert(r.tariffs.entries.begin(), {"05", {92, 7, 5}, 0});
         },
         switchOnAndDial(450, "05123"),
         {S::kTalk, 0, kTalkForFreeTariff, kResultOk},
         {S::kBlocked, -1, 0, kResultNoPrice}},
        {"one digit beyond a local number, not two",
         [](testing::BoothRig& r) { r.Option(kErrorReaction, 1); },
         switchOnAndDial(450, "234567899"),
         {S::kNumberComplete, 40, 675, kResultOk},
         {S::kErrorReset, 0, 0, kResultOk}},
        {"metering starts at the answer whatever the office's start option",
         [](testing::BoothRig& r) { r.Option(kAutoTariffStart, 0); },
         [&](testing::BoothRig& r) {
             switchOnAndDial(450, "2345678")(r);
             return r.Event(BoothEvent::kPolarityReversal);
         },
         {S::kNumberComplete, 40, 675, kResultOk},
         {S::kTalk, 60, 450, kResultOk}},
        {"the start digit does not start it",
         [](testing::BoothRig& r) { r.Option(kAutoTariffStart, 0); },
         [&](testing::BoothRig& r) {
             switchOnAndDial(450, "2345678")(r);
             r.Ticks(1);
             return r.Event(BoothEvent::kDigit, r.t.config.Get(kStartDigit));
         },
         {S::kTalk, 40, 675, kResultOk},
         {S::kNumberComplete, 60, 450, kResultOk}},
        {"no idle control",
         [](testing::BoothRig& r) {
             r.Option(kIdleControl, true);
             r.Option(kIdleMaxSeconds, 5);
         },
         [](testing::BoothRig& r) {
             r.Event(BoothEvent::kSwitchOn, 450);
             r.Ticks(6);
             return kResultOk;
         },
         {S::kIdle, 0, 0, kResultOk},
         {S::kSwitchedOn, 0, 0, kResultOk}},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig<KabinaAvtomat> automatic;
        Rig<HookedKind> hooked;
        for (testing::BoothRig* rig : {static_cast<testing::BoothRig*>(&automatic),
                                       static_cast<testing::BoothRig*>(&hooked)}) {
            if (c.options) {
                c.options(*rig);
            }
        }
        const int16_t automaticResult = c.client(automatic);
        const int16_t hookedResult = c.client(hooked);
        EXPECT_EQ(automatic.booth.State(), c.automatic.state) << StateCode(automatic.booth.State());
        EXPECT_EQ(automatic.booth.Tariff(), c.automatic.tariff);
        EXPECT_EQ(automatic.booth.Remaining(), c.automatic.remaining);
        EXPECT_EQ(automaticResult, c.automatic.result);
        EXPECT_EQ(hooked.booth.State(), c.hooked.state) << StateCode(hooked.booth.State());
        EXPECT_EQ(hooked.booth.Tariff(), c.hooked.tariff);
        EXPECT_EQ(hooked.booth.Remaining(), c.hooked.remaining);
        EXPECT_EQ(hookedResult, c.hooked.result);
    }
}

// The button shows each new state at once, and nothing reaches a terminal or a lamp, whatever
// the options say; the automatic booth shows it on the next tick and posts both.
TEST(AdvanceBoothHooks, AKindWithoutTerminalRepaintsAtOnceAndPostsNothing) {
    Rig<KabinaAvtomat> automatic;
    Rig<HookedKind> hooked;
    for (testing::BoothRig* rig :
         {static_cast<testing::BoothRig*>(&automatic), static_cast<testing::BoothRig*>(&hooked)}) {
        rig->Option(kLcdTerminals, true);
        rig->Option(kLightingControl, true);
        rig->Event(BoothEvent::kSwitchOn, 450);
    }
    EXPECT_EQ(automatic.booth.View().button.text, "выключен");
    EXPECT_EQ(hooked.booth.View().button.text, "включен");
    EXPECT_FALSE(automatic.terminal.lcd.empty());
    EXPECT_FALSE(automatic.terminal.lamps.empty());
    EXPECT_EQ(automatic.booth.LampLit(), true);
    EXPECT_TRUE(hooked.terminal.lcd.empty());
    EXPECT_TRUE(hooked.terminal.lamps.empty());
    EXPECT_EQ(hooked.booth.LampLit(), std::nullopt);
    hooked.booth.ShowOnTerminal();
    EXPECT_TRUE(hooked.terminal.lcd.empty());
}

}  // namespace
}  // namespace miradel
