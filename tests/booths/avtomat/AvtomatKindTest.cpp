/*
 * Checks the automatic booth's kind registration: that the registry hands back the same object as
 * AvtomatKind, which traits it declares, that its factory builds a KabinaAvtomat wired to the
 * services it is given, and how BillingOptionsFor turns office options into billing options. Each
 * test builds its own rig or configuration.
 */
#include "booths/avtomat/AvtomatKind.h"

#include <gtest/gtest.h>

#include "booths/avtomat/AvtomatRig.h"
#include "booths/avtomat/KabinaAvtomat.h"

namespace miradel {
namespace {

TEST(AvtomatKind, RegistersTheAutomaticBoothWithItsTraits) {
    const BoothKindRegistration& kind = AvtomatKind();
    // Compares addresses, so the registry must return the very object AvtomatKind returns, not a
    // copy.
    EXPECT_EQ(&KindRegistration(BoothKind::kAvtomat), &kind);
    const BoothKindTraits& t = kind.traits;
    EXPECT_EQ(t.kind, BoothKind::kAvtomat);
    EXPECT_EQ(t.nameText, "Автомат ");
    EXPECT_EQ(t.nameColour, Colour::Black);
    EXPECT_EQ(t.firstMoneyText, "0.00");
    EXPECT_EQ(t.click, BoothClickAction::kAdvanceDialog);
    EXPECT_TRUE(t.holdsAdvance);
    EXPECT_EQ(t.till, TillBooking::kWholeTurn);
    EXPECT_EQ(t.advanceReceipt, AdvanceReceiptFamily::kAutomatic);
    EXPECT_FALSE(t.idleAtExitWhileWaiting);
    EXPECT_TRUE(t.activeForCollection);
    EXPECT_TRUE(t.activeForPurges);
}

TEST(AvtomatKind, CreatesAnAutomaticBoothOnTheServicesItIsGiven) {
    testing::AvtomatRig rig;
    ASSERT_NE(AvtomatKind().create, nullptr);
    const auto booth = AvtomatKind().create(7, 21, rig.t.env, rig.services);
    ASSERT_NE(dynamic_cast<KabinaAvtomat*>(booth.get()), nullptr);
    EXPECT_EQ(booth->Panel(), 7);
    EXPECT_EQ(booth->BoothNumber(), 21);
    EXPECT_EQ(booth->View().nameLabel.text, "Автомат 21");
    // Advance printing is switched on after the booth exists. The receipt still appears in this
    // rig's records, so the booth reads the option and posts through the services it was created
    // with.
    rig.Option(appcfg::kPrintAdvance, true);
    booth->HandleEvent(BoothEvent::kSwitchOn, 500);
    ASSERT_EQ(rig.receipts.advance.size(), 1u);  // through the services it was given
    EXPECT_EQ(rig.receipts.advance[0].boothNumber, 21);
}

// The automatic booth bills with "Льготное время" (none below 0), "Min. время гор." and
// "Коррекция 1 сек."; the start-up bills a talk a stop cut short with the same options.
TEST(AvtomatKind, BillsItsTalksWithTheOfficesSettings) {
    // Grace -7 comes out as 0 and a local minimum of 0 stays 0. The second-in-progress charge is
    // false in all three cases.
    const struct {
        int16_t grace;
        int32_t localMinimum;
        bool correction;
        BillingOptions expected;
    } cases[] = {
        {0, 1, false, {0, 1, false, false}},
        {5, 3, true, {5, 3, true, false}},
        {-7, 0, false, {0, 0, false, false}},
    };
    for (const auto& c : cases) {
        // Each case starts from the default configuration, so no option leaks from one case into
        // the next.
        AppConfig config{AppConfigData::Defaults()};
        config.Set(appcfg::kGraceTime, c.grace);
        config.Set(appcfg::kLocalMinimumMinutes, c.localMinimum);
        config.Set(appcfg::kOneSecondCorrection, c.correction);
        const std::optional<BillingOptions> options =
            BillingOptionsFor(BoothKind::kAvtomat, config);
        ASSERT_TRUE(options.has_value());
        EXPECT_EQ(options->graceSeconds, c.expected.graceSeconds) << c.grace;
        EXPECT_EQ(options->localMinimumMinutes, c.expected.localMinimumMinutes);
        EXPECT_EQ(options->oneSecondCorrection, c.expected.oneSecondCorrection);
        EXPECT_EQ(options->chargeSecondInProgress, c.expected.chargeSecondInProgress);
    }
}

}  // namespace
}  // namespace miradel
