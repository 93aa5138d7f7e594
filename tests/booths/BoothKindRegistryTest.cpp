/*
 * Tests the booth kind registry, where each kind code has a traits entry and possibly a create
 * function. It checks the names and settings names, the advance and till rules by kind, and that
 * BoothFactory builds exactly the kinds that have a create function. It also checks which booth
 * states hold up each office action in CountsAsActive.
 */
#include "booths/BoothKindRegistry.h"

#include <gtest/gtest.h>

#include "booths/BoothActivity.h"
#include "booths/BoothFactory.h"
#include "booths/RecordingServices.h"
#include "support/BoothTestEnv.h"

namespace miradel {
namespace {

using S = BoothState;

// Every code from 0 to kKindCount - 1 maps back to its own kind with non-empty texts.
TEST(BoothKindRegistry, EveryKindCodeHasItsOwnRegistrationAndOtherCodesNone) {
    for (int code = 0; code < kKindCount; ++code) {
        const BoothKind kind = static_cast<BoothKind>(code);
        EXPECT_EQ(KindTraits(kind).kind, kind);
        EXPECT_FALSE(KindTraits(kind).nameText.empty()) << code;
        EXPECT_FALSE(KindTraits(kind).settingsName.empty()) << code;
    }
    // Codes outside the table fall back to the kNone traits.
    for (int code : {-1, 7, 1000}) {
        EXPECT_EQ(KindTraits(static_cast<BoothKind>(code)).kind, BoothKind::kNone) << code;
    }
    EXPECT_EQ(KindRegistration(BoothKind::kNone).create, nullptr);
}

TEST(BoothKindRegistry, AdvancesAndTheTillFollowTheKind) {
    const struct {
        BoothKind kind;
        bool holdsAdvance;
        TillBooking till;
    } cases[] = {{BoothKind::kNone, false, TillBooking::kNone},
                 {BoothKind::kAvtomat, true, TillBooking::kWholeTurn},
                 {BoothKind::kZakaz, false, TillBooking::kNone},
                 {BoothKind::kVinos, true, TillBooking::kTopUpsOnly},
                 {BoothKind::kFax, true, TillBooking::kWholeTurn},
                 {BoothKind::kAround, false, TillBooking::kNone},
                 {BoothKind::kUniver, true, TillBooking::kWholeTurn}};
    for (const auto& c : cases) {
        EXPECT_EQ(KindTraits(c.kind).holdsAdvance, c.holdsAdvance) << KindCode(c.kind);
        EXPECT_EQ(KindTraits(c.kind).till, c.till) << KindCode(c.kind);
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
    // Code 0 is kNone and is skipped here.
    for (int code = 1; code < kKindCount; ++code) {
        const BoothKind kind = static_cast<BoothKind>(code);
        const bool built = KindRegistration(kind).create != nullptr;
        EXPECT_EQ(factory.Builds(kind), built) << code;
        // Create returns a booth of the asked kind for every code. Kinds without a create function
        // report built as false in GetInfo.
        const auto booth = factory.Create(kind, 3, 12, t.env);
        EXPECT_EQ(booth->Kind(), kind);
        EXPECT_EQ(booth->GetInfo().built, built) << code;
    }
    EXPECT_FALSE(factory.Builds(BoothKind::kNone));
    // A factory with nothing registered builds no kind.
    EXPECT_FALSE(BoothFactory{}.Builds(BoothKind::kAvtomat));
}

// Which booths hold up which office action: nothing that is absent or switched off; the remote
// line not the exit while it waits switched on; the dial-around line never a collection.
TEST(BoothActivity, AnActiveBoothHoldsUpWhatItsKindSays) {
    for (int code = 0; code < kKindCount; ++code) {
        const BoothKind kind = static_cast<BoothKind>(code);
        for (BoothState state : {S::kAbsent, S::kSwitchedOff, S::kSwitchedOn, S::kTalk, S::kBlocked,
                                 S::kIdle, S::kAroundMessage}) {
            BoothSnapshot booth;
            booth.kind = kind;
            booth.state = state;
            // A booth counts as on in every state except absent and switched off.
            const bool on = state != S::kAbsent && state != S::kSwitchedOff;
            SCOPED_TRACE(::testing::Message() << "kind " << code << " state " << StateCode(state));
            // The remote kind while switched on is the only on case that does not hold up the
            // exit.
            EXPECT_EQ(CountsAsActive(booth, OfficeAction::kExit),
                      on && !(kind == BoothKind::kVinos && state == S::kSwitchedOn));
            EXPECT_EQ(CountsAsActive(booth, OfficeAction::kCollection),
                      on && kind != BoothKind::kAround);
            EXPECT_EQ(CountsAsActive(booth, OfficeAction::kPurge), on);
            EXPECT_EQ(CountsAsActive(booth, OfficeAction::kReconfigure), on);
        }
    }
}

}  // namespace
}  // namespace miradel
