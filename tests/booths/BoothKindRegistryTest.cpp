#include "booths/BoothKindRegistry.h"

#include <gtest/gtest.h>

#include "booths/BoothActivity.h"
#include "booths/BoothFactory.h"
#include "booths/RecordingServices.h"
#include "support/BoothTestEnv.h"

namespace miradel {
namespace {

using S = BoothState;

TEST(BoothKindRegistry, EveryKindCodeHasItsOwnRegistrationAndOtherCodesNone) {
    for (int kind = 0; kind < kKindCount; ++kind) {
        EXPECT_EQ(KindTraits(kind).kind, kind);
        EXPECT_FALSE(KindTraits(kind).nameText.empty()) << kind;
        EXPECT_FALSE(KindTraits(kind).settingsName.empty()) << kind;
    }
    for (int code : {-1, 7, 1000}) {
        EXPECT_EQ(KindTraits(code).kind, kKindNone) << code;
    }
    EXPECT_EQ(KindRegistration(kKindNone).create, nullptr);
}

TEST(BoothKindRegistry, AdvancesAndTheTillFollowTheKind) {
    const struct {
        BoothKind kind;
        bool holdsAdvance;
        bool tillHoldsAdvance;
    } cases[] = {{kKindNone, false, false}, {kKindAvtomat, true, true}, {kKindZakaz, false, false},
                 {kKindVinos, true, false}, {kKindFax, true, true},     {kKindAround, false, false},
                 {kKindUniver, true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(KindTraits(c.kind).holdsAdvance, c.holdsAdvance) << c.kind;
        EXPECT_EQ(KindTraits(c.kind).tillHoldsAdvance, c.tillHoldsAdvance) << c.kind;
    }
}

TEST(BoothKindRegistry, TheFactoryBuildsExactlyTheKindsThatCarryTheirClass) {
    testing::BoothTestEnv t;
    testing::RecordingLine line;
    testing::TableTariffs tariffs;
    testing::RecordingCallStore calls;
    testing::RecordingReceipts receipts;
    testing::RecordingTerminal terminal;
    testing::RecordingDialog dialog;
    BoothServices services{line, tariffs, calls, receipts, terminal, dialog};
    BoothFactory factory;
    factory.RegisterBuiltKinds(services);
    for (int kind = kKindNone + 1; kind < kKindCount; ++kind) {
        const bool built = KindRegistration(kind).create != nullptr;
        EXPECT_EQ(factory.Builds(kind), built) << kind;
        const auto booth = factory.Create(kind, 3, 12, t.env);
        EXPECT_EQ(booth->Kind(), kind);
        EXPECT_EQ(booth->GetInfo().built, built) << kind;
    }
    EXPECT_FALSE(factory.Builds(kKindNone));
    EXPECT_FALSE(BoothFactory{}.Builds(kKindAvtomat));
}

// Which booths hold up which office action: nothing that is absent or switched off; the remote
// line not the exit while it waits switched on; the dial-around line never a collection.
TEST(BoothActivity, AnActiveBoothHoldsUpWhatItsKindSays) {
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (BoothState state : {S::kAbsent, S::kSwitchedOff, S::kSwitchedOn, S::kTalk, S::kBlocked,
                                 S::kIdle, S::kAroundMessage}) {
            BoothSnapshot booth;
            booth.kind = static_cast<int16_t>(kind);
            booth.state = state;
            const bool on = state != S::kAbsent && state != S::kSwitchedOff;
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " state " << StateCode(state));
            EXPECT_EQ(CountsAsActive(booth, OfficeAction::kExit),
                      on && !(kind == kKindVinos && state == S::kSwitchedOn));
            EXPECT_EQ(CountsAsActive(booth, OfficeAction::kCollection), on && kind != kKindAround);
            EXPECT_EQ(CountsAsActive(booth, OfficeAction::kPurge), on);
            EXPECT_EQ(CountsAsActive(booth, OfficeAction::kReconfigure), on);
        }
    }
}

}  // namespace
}  // namespace miradel
