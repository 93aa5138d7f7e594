#include "app/wiring/BoothBuilder.h"

#include <gtest/gtest.h>

#include <limits>

#include "booths/BoothKindRegistry.h"
#include "booths/RecordingServices.h"
#include "support/BoothTestEnv.h"

namespace miradel {
namespace {

using S = BoothState;
using Events = std::vector<std::pair<BoothEvent, int32_t>>;
// The states as kabin.cfg holds them.
constexpr int16_t kAbsent = StateCode(S::kAbsent);
constexpr int16_t kOff = StateCode(S::kSwitchedOff);
constexpr int16_t kOn = StateCode(S::kSwitchedOn);
constexpr int16_t kUsedUp = StateCode(S::kAdvanceUsedUp);

// Stands in for an advance-holding kind: records the events it gets and what the till held
// when the switch-on came, and adds the advance back as a real booth's switch-on does.
class RecordingBooth final : public Kabina {
  public:
    RecordingBooth(BoothKind kind, int panel, int16_t number, BoothEnvironment& env)
        : Kabina(panel, number, env) {
        SetUpAsKind(kind);
    }
    int16_t HandleEvent(BoothEvent event, int32_t argument) override {
        events.push_back({event, argument});
        if (event == BoothEvent::kSwitchOn) {
            tillAtSwitchOn = Env().kassa.Copy().Get(kKassaBoothAdvances);
            advance = argument;
            SetState(S::kSwitchedOn);
            if (Kind() != BoothKind::kVinos) {
                Env().kassa.Modify([&](KassaData& k) {
                    k.Add(kKassaBoothAdvances, argument);
                    k.Add(kKassaTotal, argument);
                });
            }
        }
        return 0;
    }
    BoothSnapshot GetInfo() override {
        BoothSnapshot s;
        s.state = State();
        s.boothNumber = BoothNumber();
        s.panel = Panel();
        s.kind = Kind();
        s.advanceLeft = advance;
        return s;
    }
    // The remote line's advance was paid where the line is: the till holds none of it.
    int32_t TillHeld() const override { return Kind() == BoothKind::kVinos ? 0 : advance; }

    Events events;
    int32_t tillAtSwitchOn = -1;
    int32_t advance = 0;
};

BoothFactory RecordingFactory() {
    BoothFactory f;
    for (BoothKind kind : {BoothKind::kAvtomat, BoothKind::kZakaz, BoothKind::kVinos,
                           BoothKind::kFax, BoothKind::kAround, BoothKind::kUniver}) {
        f.Register(kind, [kind](int panel, int16_t number, BoothEnvironment& env) {
            return std::make_unique<RecordingBooth>(kind, panel, number, env);
        });
    }
    return f;
}

RecordingBooth& Recorded(BuiltBooths& b, int panel) {
    return dynamic_cast<RecordingBooth&>(*b.booths[panel]);
}

TEST(BuildBooths, WithoutKabinCfgEveryPositionIsAnAutomaticBoothNumberedOneToSixteen) {
    testing::BoothTestEnv t;
    BuiltBooths b = BuildBooths(false, BoothFactory{}, t.env);
    for (int i = 0; i < kBoothCount; ++i) {
        EXPECT_EQ(b.booths[i]->Kind(), BoothKind::kAvtomat);
        EXPECT_EQ(b.booths[i]->BoothNumber(), i + 1);
        EXPECT_FALSE(b.restored[i]);
        // The image describes them, so the first flush does not write disabled positions.
        EXPECT_EQ(t.kabin.Copy().Record(i),
                  (BoothSlotRecord{kOff, int16_t(i + 1), KindCode(BoothKind::kAvtomat), 0}));
    }
    EXPECT_EQ(b.restoredTotal, 0);
    EXPECT_FALSE(t.kabin.Dirty());
}

TEST(BuildBooths, HeldAdvancesResumeAndTheTillIsAdjustedByKind) {
    testing::BoothTestEnv t;
    t.kassa.Modify([](KassaData& k) {
        k.Set(kKassaBoothAdvances, 1700);
        k.Set(kKassaTotal, 2700);
    });
    KabinData d;
    d.Record(0) = {kOn, 11, KindCode(BoothKind::kAvtomat), 500};
    d.Record(1) = {kOn, 12, KindCode(BoothKind::kVinos), 500};
    d.Record(2) = {kOff, 13, KindCode(BoothKind::kAvtomat),
                   900};  // switched off: nothing to restore
    d.Record(3) = {kUsedUp, 14, KindCode(BoothKind::kFax), 700};  // advance used up still resumes
    d.Record(4) = {kOn, 15, KindCode(BoothKind::kZakaz), 300};    // an order booth holds no advance
    d.Record(5) = {kOn, 16, 9, 100};                              // unknown kind: disabled
    d.Record(6) = {kAbsent, 17, KindCode(BoothKind::kUniver), 200};  // absent: nothing to restore
    t.kabin.Load(d);

    BuiltBooths b = BuildBooths(true, RecordingFactory(), t.env);

    EXPECT_EQ(Recorded(b, 0).events, (Events{{BoothEvent::kSwitchOn, 500}}));
    EXPECT_EQ(Recorded(b, 0).tillAtSwitchOn, 1200);  // taken off before the switch-on
    EXPECT_EQ(Recorded(b, 1).events, (Events{{BoothEvent::kSwitchOn, 500}}));
    EXPECT_TRUE(Recorded(b, 2).events.empty());
    EXPECT_EQ(Recorded(b, 3).events, (Events{{BoothEvent::kSwitchOn, 700}}));
    EXPECT_TRUE(Recorded(b, 4).events.empty());
    EXPECT_EQ(b.booths[5]->Kind(), BoothKind::kNone);
    EXPECT_FALSE(b.booths[5]->View().button.visible);
    EXPECT_TRUE(Recorded(b, 6).events.empty());

    EXPECT_EQ(b.restored, (std::array<bool, kBoothCount>{true, true, false, true}));
    EXPECT_EQ(b.restoredTotal, 500 + 700);  // what the till holds of them
    // Kinds 1 and 4 took their advances off and put them back; the remote line never touched it.
    EXPECT_EQ(t.kassa.Copy().Get(kKassaBoothAdvances), 1700);
    EXPECT_EQ(t.kassa.Copy().Get(kKassaTotal), 2700);
    EXPECT_TRUE(t.kassa.Dirty());
    EXPECT_EQ(b.booths[0]->BoothNumber(), 11);
}

// The booths the office really builds: each kind resumes the advance its record holds, and the
// till, which held it before the stop, holds it exactly once after (nothing of the remote
// line's); the settlement takes it off again.
TEST(BuildBooths, EveryBuiltKindResumesItsHeldAdvanceBookedOnce) {
    for (const BoothKind kind :
         {BoothKind::kAvtomat, BoothKind::kVinos, BoothKind::kFax, BoothKind::kUniver}) {
        SCOPED_TRACE(KindCode(kind));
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
        const bool tillHolds = KindTraits(kind).till == TillBooking::kWholeTurn;
        t.kassa.Modify([&](KassaData& k) {
            k.Set(kKassaBoothAdvances, tillHolds ? 700 : 0);
            k.Set(kKassaTotal, tillHolds ? 700 : 0);
        });
        KabinData d;
        d.Record(3) = {kOn, 12, KindCode(kind), 700};
        t.kabin.Load(d);

        BuiltBooths b = BuildBooths(true, factory, t.env);

        const BoothSnapshot s = b.booths[3]->GetInfo();
        EXPECT_EQ(s.kind, kind);
        EXPECT_EQ(s.state, S::kSwitchedOn);
        EXPECT_EQ(s.advanceLeft, 700);
        EXPECT_TRUE(b.restored[3]);
        EXPECT_EQ(b.restoredTotal, tillHolds ? 700 : 0);
        EXPECT_EQ(t.kassa.Copy().Get(kKassaBoothAdvances), tillHolds ? 700 : 0);
        EXPECT_EQ(t.kassa.Copy().Get(kKassaTotal), tillHolds ? 700 : 0);
        EXPECT_TRUE(receipts.advance.empty());
        EXPECT_EQ(t.kabin.Copy().Record(3), (BoothSlotRecord{kOn, 12, KindCode(kind), 700}));

        b.booths[3]->HandleEvent(BoothEvent::kClose, 0);
        EXPECT_EQ(t.kassa.Copy().Get(kKassaBoothAdvances), 0);
        EXPECT_EQ(t.kassa.Copy().Get(kKassaTotal), 0);
    }
}

TEST(BuildBooths, AnUncheckedImageNeverRestoresNegativeMoneyOrOverflowsTheTotal) {
    testing::BoothTestEnv t;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    KabinData d;
    d.Record(0) = {kOn, 1, KindCode(BoothKind::kAvtomat), -500};
    d.Record(1) = {kOn, 2, KindCode(BoothKind::kAvtomat), kMax};
    d.Record(2) = {kOn, 3, KindCode(BoothKind::kFax), kMax};
    d.Record(3) = {kOn, 4, KindCode(BoothKind::kVinos), 0};
    t.kabin.Load(d);
    BuiltBooths b = BuildBooths(true, RecordingFactory(), t.env);
    EXPECT_EQ(b.restored, (std::array<bool, kBoothCount>{false, true, false, true}));
    EXPECT_EQ(b.restoredTotal, kMax);
    EXPECT_TRUE(Recorded(b, 0).events.empty());
    EXPECT_TRUE(Recorded(b, 2).events.empty());
}

TEST(BuildBooths, AKindNotInThisBuildKeepsItsMoneyUntouchedAndItsLineOff) {
    testing::BoothTestEnv t;
    t.kassa.Modify([](KassaData& k) {
        k.Set(kKassaBoothAdvances, 1200);
        k.Set(kKassaTotal, 1200);
    });
    KabinData d;
    d.Record(0) = {kOn, 11, KindCode(BoothKind::kAvtomat), 500};
    d.Record(1) = {kOn, 12, KindCode(BoothKind::kFax), 700};  // no fax booth in this build
    t.kabin.Load(d);
    BoothFactory factory;  // every kind inert ...
    factory.Register(BoothKind::kAvtomat, [](int panel, int16_t number, BoothEnvironment& env) {
        return std::make_unique<RecordingBooth>(BoothKind::kAvtomat, panel, number, env);
    });  // ... but the automatic booth
    BuiltBooths b = BuildBooths(true, factory, t.env);

    EXPECT_EQ(b.restored,
              (std::array<bool, kBoothCount>{true, false}));  // no line for the fax booth
    EXPECT_EQ(b.restoredTotal, 500 + 700);  // counted once, so the till stays as it was
    EXPECT_EQ(t.kassa.Copy().Get(kKassaBoothAdvances), 1200);
    const BoothSnapshot fax = b.booths[1]->GetInfo();
    EXPECT_FALSE(fax.built);
    EXPECT_EQ(fax.state,
              S::kSwitchedOff);  // shown switched off: it refuses no exit and takes no advance
    // A reconfiguration of another panel rebuilds kabin.cfg: the held record stays as it was.
    b.booths[2] = std::make_unique<RecordingBooth>(BoothKind::kAvtomat, 2, 31, t.env);
    RebuildKabinImage(b.booths, t.kabin);
    EXPECT_EQ(t.kabin.Copy().Record(1), (BoothSlotRecord{kOn, 12, KindCode(BoothKind::kFax), 700}));
}

TEST(BuildBooths, RebuildWritesEachBoothsSnapshotAndZerosForDisabledPositions) {
    testing::BoothTestEnv t;
    KabinData d;
    d.Record(0) = {kOn, 11, KindCode(BoothKind::kAvtomat), 500};
    d.Record(1) = {kOff, 12, 42, 0};
    t.kabin.Load(d);
    BuiltBooths b = BuildBooths(true, RecordingFactory(), t.env);
    b.booths[0] = std::make_unique<RecordingBooth>(BoothKind::kFax, 0, 21, t.env);
    RebuildKabinImage(b.booths, t.kabin);
    EXPECT_TRUE(t.kabin.Dirty());
    EXPECT_EQ(t.kabin.Copy().Record(0), (BoothSlotRecord{kOff, 21, KindCode(BoothKind::kFax), 0}));
    EXPECT_EQ(t.kabin.Copy().Record(1), BoothSlotRecord{});
}

}  // namespace
}  // namespace miradel
