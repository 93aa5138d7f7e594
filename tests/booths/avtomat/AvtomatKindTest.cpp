#include "booths/avtomat/AvtomatKind.h"

#include <gtest/gtest.h>

#include "booths/avtomat/AvtomatRig.h"
#include "booths/avtomat/KabinaAvtomat.h"

namespace miradel {
namespace {

TEST(AvtomatKind, RegistersTheAutomaticBoothWithItsTraits) {
    const BoothKindRegistration& kind = AvtomatKind();
    EXPECT_EQ(&KindRegistration(BoothKind::kAvtomat), &kind);
    const BoothKindTraits& t = kind.traits;
    EXPECT_EQ(t.kind, BoothKind::kAvtomat);
    EXPECT_EQ(t.nameText, "Автомат ");
    EXPECT_EQ(t.nameColour, Colour::Black);
    EXPECT_EQ(t.firstMoneyText, "0.00");
    EXPECT_EQ(t.click, BoothClickAction::kAdvanceDialog);
    EXPECT_TRUE(t.holdsAdvance);
    EXPECT_TRUE(t.tillHoldsAdvance);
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
    rig.Option(appcfg::kPrintAdvance, true);
    booth->HandleEvent(BoothEvent::kSwitchOn, 500);
    ASSERT_EQ(rig.receipts.advance.size(), 1u);  // through the services it was given
    EXPECT_EQ(rig.receipts.advance[0].boothNumber, 21);
}

}  // namespace
}  // namespace miradel
