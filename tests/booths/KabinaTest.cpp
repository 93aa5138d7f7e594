/*
 * Checks what every booth kind gets from the Kabina base: a position with no booth, the starting
 * look of each kind, the state caption and picture tables, the redraw held back until the next
 * tick and the panel's early view of it, recovery when a picture cannot be set, and writes to the
 * booth's own kabin record. TestBooth opens the protected drawing and slot calls, so a test can
 * set a state, mark a redraw through Enter and then run RedrawIfRequested as the tick would. The
 * factory test checks that kind codes it does not build fall back to a disabled position.
 */
#include "booths/Kabina.h"

#include <gtest/gtest.h>

#include "booths/BoothFactory.h"
#include "booths/BoothStates.h"
#include "booths/KabinaInert.h"
#include "support/BoothTestEnv.h"

namespace miradel {
namespace {

using S = BoothState;

// Opens the base's protected drawing and slot operations to the tests.
class TestBooth final : public Kabina {
  public:
    // The base constructor takes no kind, so the kind is applied only once the base is fully
    // built.
    TestBooth(BoothKind kind, int panel, int16_t number, BoothEnvironment& env)
        : Kabina(panel, number, env) {
        SetUpAsKind(kind);
    }
    // SetState alone marks nothing. RequestRedraw is what makes the next RedrawIfRequested draw
    // the new state, which is why the caption keeps the switched-off text until then.
    void Enter(BoothState state) {
        SetState(state);
        RequestRedraw();
    }
    using Kabina::DrawStateNow;
    using Kabina::RedrawIfRequested;
    using Kabina::RepaintNow;
    using Kabina::SetState;
    using Kabina::WriteSlot;
    using Kabina::WriteSlotState;
};

// Codes 0 to 12 cover every event and some codes that name none, and each must return 0. The
// snapshot must equal a default one with only the panel filled in, and the kabin store must stay
// clean, so neither the events nor AddAdvance(500) wrote anything.
TEST(Kabina, PositionWithoutBoothShowsNothingAndIgnoresEveryEvent) {
    testing::BoothTestEnv t;
    Kabina none(7, 33, t.env);
    for (uint32_t code = 0; code <= 12; ++code) {  // every event, and codes that are none
        EXPECT_EQ(none.HandleEvent(static_cast<BoothEvent>(code), 100), 0);
    }
    none.AddAdvance(500);
    const BoothView& v = none.View();
    EXPECT_FALSE(v.button.visible || v.nameLabel.visible || v.moneyLabel.visible);
    BoothSnapshot expected;
    expected.panel = 7;
    EXPECT_EQ(none.GetInfo(), expected);
    EXPECT_FALSE(t.kabin.Dirty());
}

// Each name is right-aligned to ten characters ahead of the booth number, whatever the length of
// the kind's name.
TEST(Kabina, FreshBoothOfEachKindShowsItsNameSwitchedOffStateAndStartingMoneyText) {
    struct Case {
        BoothKind kind;
        const char* name;
        Colour colour;
        Colour background;
        const char* money;
        const char* hint;
    } cases[] = {
        {BoothKind::kAvtomat, "Автомат 12", Colour::Black, Colour::Default, "0.00", ""},
        {BoothKind::kZakaz, "  Заказ 12", Colour::Green, Colour::Default, "00 : 00",
         "Кабина для обслуживания заказных переговоров"},
        {BoothKind::kVinos, " Вынос  12", Colour::Default, Colour::MenuBackground, "0.00", ""},
        {BoothKind::kFax, "   Факс 12", Colour::Blue, Colour::Default, "0.00", ""},
        {BoothKind::kAround, " Обзвон 12", Colour::Red, Colour::Default, "",
         "Кабина обзвона - оповещение должников"},
        {BoothKind::kUniver, "Универ. 12", Colour::Navy, Colour::Default, "0.00", ""},
    };
    testing::BoothTestEnv t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KabinaInert booth(c.kind, 3, 12, t.env);
        const BoothView& v = booth.View();
        EXPECT_EQ(booth.State(), S::kSwitchedOff);
        EXPECT_EQ(v.nameLabel.text, c.name);
        EXPECT_EQ(v.nameLabel.textColour, c.colour);
        EXPECT_EQ(v.nameLabel.background, c.background);
        EXPECT_EQ(v.button.text, "выключен");
        EXPECT_EQ(PictureName(v.button.picture), "TLF_EMPTY");
        EXPECT_EQ(v.button.hint, c.hint);
        EXPECT_EQ(v.moneyLabel.text, c.money);
        EXPECT_EQ(v.moneyLabel.background, Colour::MenuBackground);
        EXPECT_TRUE(v.button.visible && v.nameLabel.visible && v.moneyLabel.visible);
        EXPECT_EQ(booth.GetInfo().kind, c.kind);
        // An inert booth answers a switch-on with 0 and stays switched off, even when an advance
        // of 500 is offered.
        EXPECT_EQ(booth.HandleEvent(BoothEvent::kSwitchOn, 500), 0);
        EXPECT_EQ(booth.State(), S::kSwitchedOff);
    }
}

// State 12 shares the switched-off caption but not its picture, so checking the caption alone
// cannot tell the two apart.
TEST(Kabina, StatesThatShareACaptionCanDifferInPicture) {
    struct Case {
        BoothState state;
        const char* caption;
        const char* picture;
    } cases[] = {{S::kSwitchedOff, "выключен", "TLF_EMPTY"},
                 {BoothState{12}, "выключен", "TLF_ISH"},
                 {S::kCallLimit, " > 30", "TLF_15"},
                 {S::kIdle, "простой", "TLF_STOPPED"},
                 {S::kAdvanceUsedUp, "аванс=0", "TLF_NOAVANS"},
                 {S::kCallingOperator, "звонят!", "TLF_RING"}};
    for (const Case& c : cases) {
        EXPECT_EQ(StateCaption(c.state), c.caption);
        EXPECT_EQ(PictureName(StatePicture(c.state)), c.picture);
    }
    // Codes out of range give no picture (-1) and an empty caption rather than failing.
    EXPECT_EQ(StatePicture(BoothState{kStateCount}), -1);
    EXPECT_EQ(StateCaption(BoothState{-1}), "");
    EXPECT_EQ(PictureName(9), "TLF_LAST30");
}

TEST(Kabina, RedrawHappensOnTheNextTickAndOnlyWhenMarked) {
    testing::BoothTestEnv t;
    TestBooth booth(BoothKind::kAvtomat, 0, 1, t.env);
    const uint64_t before = booth.ViewVersion();
    booth.RedrawIfRequested();  // nothing marked
    EXPECT_EQ(booth.ViewVersion(), before);

    booth.Enter(S::kIdle);
    EXPECT_EQ(booth.View().button.text, "выключен");  // not yet
    booth.RedrawIfRequested();
    EXPECT_EQ(booth.View().button.text, "простой");
    EXPECT_EQ(PictureName(booth.View().button.picture), "TLF_STOPPED");
    EXPECT_TRUE(booth.View().button.visible);
    EXPECT_FALSE(booth.RedrawPending());
}

// The panel shows a state change at once: a redraw waiting for the tick is already in the
// panel's view, while the booth's own view waits for the tick; a picture that cannot be set is
// left to the tick's recovery.
TEST(Kabina, PanelShowsARedrawWaitingForTheTick) {
    testing::BoothTestEnv t;
    TestBooth booth(BoothKind::kAvtomat, 0, 1, t.env);
    EXPECT_EQ(booth.PanelView(), booth.View());

    booth.Enter(S::kTalk);
    EXPECT_EQ(booth.View().button.text, "выключен");
    EXPECT_EQ(booth.PanelView().button.text, StateCaption(S::kTalk));
    EXPECT_EQ(booth.PanelView().button.picture, kPictureRazg);
    EXPECT_EQ(booth.PanelView().moneyLabel, booth.View().moneyLabel);
    booth.RedrawIfRequested();
    EXPECT_EQ(booth.PanelView(), booth.View());

    // With pictures unusable, the panel does not preview the pending state, so both views stay
    // equal, and nothing is reloaded or logged before the tick.
    t.pictures.usable = false;
    booth.Enter(S::kIdle);
    EXPECT_EQ(booth.PanelView(), booth.View());
    EXPECT_TRUE(t.pictures.reloaded.empty());  // only the tick reloads and logs
}

TEST(Kabina, PictureThatCannotBeSetLeavesTheButtonHiddenAndTriesAgain) {
    testing::BoothTestEnv t;
    TestBooth booth(BoothKind::kAvtomat, 0, 1, t.env);
    t.pictures.usable = false;
    booth.Enter(S::kTalk);
    booth.RedrawIfRequested();
    EXPECT_FALSE(booth.View().button.visible);
    EXPECT_EQ(booth.View().button.picture, -1);
    // The failed redraw stays pending so the next tick tries again. The picture is reloaded once
    // and a single repaint failure is logged.
    EXPECT_TRUE(booth.RedrawPending());
    EXPECT_EQ(t.pictures.reloaded, std::vector<int>{kPictureRazg});
    ASSERT_EQ(t.log.Entries().size(), 1u);
    EXPECT_EQ(t.log.Entries()[0].event, OperatorLogEvent::kBoothRepaintFailed);

    t.pictures.usable = true;
    booth.RedrawIfRequested();
    EXPECT_TRUE(booth.View().button.visible);
    EXPECT_EQ(booth.View().button.picture, kPictureRazg);
    EXPECT_FALSE(booth.RedrawPending());

    // Drawing at once uses the same recovery; repainting at once has none.
    t.pictures.usable = false;
    booth.SetState(S::kIdle);
    booth.DrawStateNow();
    EXPECT_TRUE(booth.RedrawPending());
    booth.SetState(S::kSwitchedOn);
    // RepaintNow leaves the button visible with the switched-on caption even though the picture
    // cannot be set.
    booth.RepaintNow();
    EXPECT_TRUE(booth.View().button.visible);
    EXPECT_EQ(booth.View().button.text, "включен");
}

TEST(Kabina, BoothWritesOnlyItsOwnKabinRecordAndRaisesTheFlag) {
    testing::BoothTestEnv t;
    KabinData d;
    constexpr int16_t kOff = StateCode(S::kSwitchedOff);
    constexpr int16_t kAvtomat = KindCode(BoothKind::kAvtomat);
    // Two neighbouring records are loaded so that a write to the wrong slot would show. The booth
    // sits at panel 4, and record 5 must stay exactly as loaded.
    d.Record(4) = {kOff, 5, kAvtomat, 0};
    d.Record(5) = {kOff, 6, kAvtomat, 0};
    t.kabin.Load(d);
    TestBooth booth(BoothKind::kAvtomat, 4, 5, t.env);
    booth.WriteSlot(S::kSwitchedOn, 1500);
    EXPECT_TRUE(t.kabin.Dirty());
    EXPECT_EQ(t.kabin.Copy().Record(4),
              (BoothSlotRecord{StateCode(S::kSwitchedOn), 5, kAvtomat, 1500}));
    // WriteSlotState changes only the state code and keeps the advance of 1500 written by
    // WriteSlot.
    booth.WriteSlotState(S::kAdvanceUsedUp);
    EXPECT_EQ(t.kabin.Copy().Record(4),
              (BoothSlotRecord{StateCode(S::kAdvanceUsedUp), 5, kAvtomat, 1500}));
    EXPECT_EQ(t.kabin.Copy().Record(5), (BoothSlotRecord{kOff, 6, kAvtomat, 0}));
}

TEST(BoothFactory, UnknownKindsGiveADisabledPosition) {
    testing::BoothTestEnv t;
    BoothFactory factory;
    // Each of these codes must give kNone with the button hidden.
    for (int kind : {-1, 0, 7, 1000}) {
        auto booth = factory.Create(static_cast<BoothKind>(kind), 2, 3, t.env);
        EXPECT_EQ(booth->Kind(), BoothKind::kNone);
        EXPECT_FALSE(booth->View().button.visible);
    }
    EXPECT_EQ(factory.Create(BoothKind::kFax, 2, 3, t.env)->Kind(), BoothKind::kFax);
}

}  // namespace
}  // namespace miradel
