// What every booth kind built into the office keeps to, whatever its own state machine does:
// it switches on and resumes from its kabin.cfg record as the office expects, the till,
// kabin.cfg and the money journal agree with it after every event, a settlement leaves
// nothing behind, and it commands its own line only. A kind gets these checks by registering
// its class.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "booths/BoothKindRegistry.h"
#include "booths/BoothRig.h"
#include "state/AppConfigFields.h"

namespace miradel {
namespace {

using namespace appcfg;
using S = BoothState;
using C = ControllerCommand;

std::vector<BoothKind> BuiltKinds() {
    std::vector<BoothKind> kinds;
    for (int code = 0; code < kKindCount; ++code) {
        if (KindRegistration(static_cast<BoothKind>(code)).create != nullptr) {
            kinds.push_back(static_cast<BoothKind>(code));
        }
    }
    return kinds;
}

constexpr int16_t kBoothNumber = 12;

struct KindRig : testing::BoothRig {
    explicit KindRig(BoothKind kind)
        : kind(kind), booth(KindRegistration(kind).create(kPanel, kBoothNumber, t.env, services)) {
        // As the office builds it: the position's record names the booth, switched off.
        t.kabin.Modify([&](KabinData& d) {
            d.Record(kPanel) = {StateCode(S::kSwitchedOff), kBoothNumber, KindCode(kind), 0};
        });
        // Metering starts by the called party's answer.
        Option(kAutoTariffStart, 1);
        Option(kFaxTariffStart, 1);
    }
    Kabina& Subject() override { return *booth; }
    const BoothKindTraits& Traits() const { return KindTraits(kind); }
    BoothSlotRecord Slot() const { return t.kabin.Copy().Record(kPanel); }

    // Σ of the booth's money moves: what the journal thinks the booth holds.
    Money JournalHeld() const {
        Money held = 0;
        for (const MoneyMove& m : moves.moves) {
            const bool in = m.kind == MoneyMoveKind::kAdvance || m.kind == MoneyMoveKind::kTopUp;
            held += in ? m.amount : -m.amount;
        }
        return held;
    }
    Money TopUps() const {
        Money added = 0;
        for (const MoneyMove& m : moves.moves) {
            added += m.kind == MoneyMoveKind::kTopUp ? m.amount : 0;
        }
        return added;
    }
    Money Charged() const {
        Money charged = 0;
        for (const MoneyMove& m : moves.moves) {
            charged += m.kind == MoneyMoveKind::kCharge ? m.amount : 0;
        }
        return charged;
    }

    // The booth, kabin.cfg, the till, the journal and the call table agree.
    void ExpectAgreement(const std::string& after) {
        SCOPED_TRACE(after);
        const BoothSnapshot s = booth->GetInfo();
        const BoothSlotRecord slot = Slot();
        EXPECT_EQ(slot.boothNumber, kBoothNumber);
        EXPECT_EQ(slot.kind, KindCode(kind));
        EXPECT_EQ(slot.advance, s.advanceLeft);
        if (s.state == S::kSwitchedOff) {
            EXPECT_EQ(slot.state, StateCode(S::kSwitchedOff));
        } else {
            EXPECT_TRUE(slot.state == StateCode(S::kSwitchedOn) ||
                        slot.state == StateCode(S::kAdvanceUsedUp))
                << slot.state;
        }
        EXPECT_EQ(JournalHeld(), s.advanceLeft);
        const Money recorded =
            std::accumulate(s.records.begin(), s.records.end(), Money{0},
                            [](Money sum, const InfoKabin& call) { return sum + call.charge; });
        if (s.state != S::kSwitchedOff) {
            EXPECT_EQ(recorded, Charged());
            EXPECT_EQ(s.advanceTaken - recorded, s.advanceLeft);
            EXPECT_EQ(s.calls, static_cast<int16_t>(s.records.size()));
        }
        EXPECT_EQ(calls.rows.size(),
                  static_cast<std::size_t>(std::count_if(
                      moves.moves.begin(), moves.moves.end(),
                      [](const MoneyMove& m) { return m.kind == MoneyMoveKind::kCharge; })));
        // The till holds what its booking says, never more than the booth holds, and books
        // as call income only what it held and the calls spent.
        const Money tillHeld = booth->TillHeld();
        EXPECT_EQ(Kassa(kKassaBoothAdvances), tillHeld);
        EXPECT_EQ(Kassa(kKassaTotal), tillHeld + Kassa(kKassaBoothCalls));
        EXPECT_LE(tillHeld, s.advanceLeft);
        EXPECT_LE(Kassa(kKassaBoothCalls), Charged());
        switch (Traits().till) {
            case TillBooking::kWholeTurn:
                EXPECT_EQ(tillHeld, s.advanceLeft);
                EXPECT_EQ(Kassa(kKassaBoothCalls), Charged());
                break;
            case TillBooking::kTopUpsOnly:
                EXPECT_LE(tillHeld + Kassa(kKassaBoothCalls), TopUps());
                break;
            case TillBooking::kNone:
                EXPECT_EQ(Kassa(kKassaTotal), 0);
                break;
        }
        for (const MoneyMove& m : moves.moves) {
            EXPECT_EQ(m.panel, kPanel);
            EXPECT_EQ(m.boothNumber, kBoothNumber);
        }
    }

    BoothKind kind;
    std::unique_ptr<Kabina> booth;
};

}  // namespace

void PrintTo(BoothKind kind, std::ostream* out) {
    *out << "kind " << KindCode(kind);
}

namespace {

class KindConformance : public ::testing::TestWithParam<BoothKind> {
  protected:
    void SetUp() override {
        if (!KindTraits(GetParam()).holdsAdvance) {
            GTEST_SKIP() << "a kind without an advance";
        }
    }
};

// A kind that takes advances bills its talks with the options its registration gives, which
// the start-up uses too for a talk a stop cut short.
TEST_P(KindConformance, ItsRegistrationGivesItsBillingOptions) {
    EXPECT_TRUE(BillingOptionsFor(GetParam(), AppConfig{AppConfigData::Defaults()}).has_value());
}

// The booth the office builds shows its kind switched off; the switch-on takes the advance
// under the next receipt number, and the till, kabin.cfg and the journal book it once.
TEST_P(KindConformance, SwitchOnTakesTheAdvanceUnderTheNextReceiptNumber) {
    KindRig rig(GetParam());
    const BoothKindTraits& traits = rig.Traits();
    EXPECT_EQ(rig.booth->State(), S::kSwitchedOff);
    EXPECT_EQ(rig.booth->View().nameLabel.text, std::string(traits.nameText) + "12");
    EXPECT_EQ(rig.booth->View().moneyLabel.text, traits.firstMoneyText);
    EXPECT_EQ(rig.booth->GetInfo().kind, GetParam());
    rig.t.config.Set(kNextBoothReceipt, 41);
    rig.Option(kPrintAdvance, true);

    rig.Event(BoothEvent::kSwitchOn, 1500);
    const BoothSnapshot s = rig.booth->GetInfo();
    EXPECT_NE(s.state, S::kSwitchedOff);
    EXPECT_EQ(s.advanceLeft, 1500);
    EXPECT_EQ(s.advanceTaken, 1500);
    EXPECT_EQ(s.receiptNumber, 41);
    EXPECT_EQ(rig.t.config.Get(kNextBoothReceipt), 42);
    EXPECT_EQ(rig.Slot(), (BoothSlotRecord{StateCode(S::kSwitchedOn), kBoothNumber,
                                           KindCode(GetParam()), 1500}));
    ASSERT_EQ(rig.moves.moves.size(), 1u);
    EXPECT_EQ(rig.moves.moves[0].kind, MoneyMoveKind::kAdvance);
    EXPECT_EQ(rig.moves.moves[0].ticket, 41);
    rig.ExpectAgreement("switched on");
    // A second switch-on takes nothing more.
    rig.Event(BoothEvent::kSwitchOn, 700);
    EXPECT_EQ(rig.booth->GetInfo().advanceLeft, 1500);
    rig.ExpectAgreement("switched on twice");
}

// At start-up the office takes a held advance off the till and resumes the booth with it: the
// booth goes on with its turn, or starts one afresh without a history that fits; either way no
// second advance is booked in the journal or printed.
TEST_P(KindConformance, ResumeFromKabinCfgGoesOnWithTheTurn) {
    const struct {
        const char* name;
        std::optional<TurnHistory> history;
        int32_t receipt;
        Money taken;
        std::size_t calls;
    } cases[] = {
        {"with the turn's history", TurnHistory{77, 1000, {InfoKabin{.charge = 300}}, 1000}, 77,
         1000, 1},
        {"without a history", std::nullopt, 41, 700, 0},
        {"with a history that cannot be this turn's", TurnHistory{77, 500, {}}, 41, 700, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KindRig rig(GetParam());
        rig.t.config.Set(kNextBoothReceipt, 41);
        rig.Option(kPrintAdvance, true);
        rig.t.kabin.Modify([&](KabinData& d) {
            d.Record(KindRig::kPanel) = {StateCode(S::kSwitchedOn), kBoothNumber,
                                         KindCode(GetParam()), 700};
        });
        rig.booth->Resume(700, c.history ? &*c.history : nullptr);
        const BoothSnapshot s = rig.booth->GetInfo();
        EXPECT_NE(s.state, S::kSwitchedOff);
        EXPECT_EQ(s.advanceLeft, 700);
        EXPECT_EQ(s.advanceTaken, c.taken);
        EXPECT_EQ(s.receiptNumber, c.receipt);
        EXPECT_EQ(s.records.size(), c.calls);
        EXPECT_EQ(rig.Slot().advance, 700);
        EXPECT_TRUE(rig.moves.moves.empty());
        EXPECT_TRUE(rig.receipts.advance.empty());
        EXPECT_EQ(rig.Kassa(kKassaBoothAdvances),
                  rig.Traits().till == TillBooking::kWholeTurn ? 700 : 0);
        // The turn settles as any other: what it held leaves the till and the journal.
        rig.Event(BoothEvent::kClose);
        EXPECT_EQ(rig.booth->State(), S::kSwitchedOff);
        EXPECT_EQ(rig.Kassa(kKassaBoothAdvances), 0);
        EXPECT_EQ(rig.Slot(), (BoothSlotRecord{StateCode(S::kSwitchedOff), kBoothNumber,
                                               KindCode(GetParam()), 0}));
    }
}

// A whole turn, and whatever a client, the line and the operator do during it: after every
// event the booth, kabin.cfg, the till, the journal and the call table agree, and the booth
// sends commands for its own line only. The settlement leaves nothing held and prints its
// receipt when calls were made and the operator or the option asks for it.
TEST_P(KindConformance, TheTillKabinCfgAndTheJournalFollowEveryEvent) {
    using Step = std::pair<BoothEvent, int32_t>;
    const std::vector<Step> turn = {
        {BoothEvent::kSwitchOn, 2000},
        {BoothEvent::kHandsetUp, 0},
        {BoothEvent::kDigit, 8},
        {BoothEvent::kDigit, 4},
        {BoothEvent::kDigit, 9},
        {BoothEvent::kDigit, 5},
        {BoothEvent::kDigit, 1},
        {BoothEvent::kDigit, 2},
        {BoothEvent::kDigit, 3},
        {BoothEvent::kDigit, 4},
        {BoothEvent::kDigit, 5},
        {BoothEvent::kDigit, 6},
        {BoothEvent::kDigit, 7},
        {BoothEvent::kPolarityReversal, 0},
        {BoothEvent::kSecondTick, 0},
        {BoothEvent::kInductor, 0},
        {BoothEvent::kDigit, 0},
        {BoothEvent::kDigit, 11},
        {BoothEvent::kDigit, -3},
        {BoothEvent::kHandsetDown, 0},
        {BoothEvent::kHandsetUp, 0},
        {BoothEvent::kDigit, 2},
        {BoothEvent::kDigit, 3},
        {BoothEvent::kDigit, 4},
        {BoothEvent::kDigit, 5},
        {BoothEvent::kDigit, 6},
        {BoothEvent::kDigit, 7},
        {BoothEvent::kDigit, 8},
        {BoothEvent::kPolarityReversal, 0},
        {BoothEvent::kTenthTick, 0},
        {BoothEvent::kHandsetDown, 0},
        {BoothEvent::kError, 0},
        {BoothEvent::kHandsetUp, 0},
        {static_cast<BoothEvent>(77), 5},
    };
    for (const bool printSettlement : {false, true}) {
        for (const BoothEvent close : {BoothEvent::kClose, BoothEvent::kCloseWithReceipt}) {
            SCOPED_TRACE(::testing::Message() << "settled by event " << EventCode(close)
                                              << ", settlement printing " << printSettlement);
            KindRig rig(GetParam());
            rig.Option(kPrintSettlement, printSettlement);
            for (std::size_t i = 0; i < turn.size(); ++i) {
                rig.Event(turn[i].first, turn[i].second);
                if (turn[i].first == BoothEvent::kSecondTick) {
                    rig.Ticks(60);  // a talk of a minute, if one started
                }
                if (i == 14) {
                    rig.booth->AddAdvance(500);
                }
                rig.ExpectAgreement("step " + std::to_string(i));
            }
            const BoothSnapshot held = rig.booth->GetInfo();
            rig.booth->EndTalkForSettlement();
            rig.Event(close);
            rig.ExpectAgreement("settled");
            const BoothSnapshot s = rig.booth->GetInfo();
            EXPECT_EQ(s.state, S::kSwitchedOff);
            EXPECT_EQ(s.advanceLeft, 0);
            EXPECT_EQ(s.advanceTaken, 0);
            EXPECT_EQ(s.receiptNumber, 0);
            EXPECT_TRUE(s.records.empty());
            EXPECT_TRUE(s.digits.empty());
            EXPECT_EQ(rig.booth->View().moneyLabel.text, rig.Traits().firstMoneyText);
            EXPECT_EQ(rig.moves.moves.back().kind, MoneyMoveKind::kSettle);
            const bool printed = !held.records.empty() &&
                                 (printSettlement || close == BoothEvent::kCloseWithReceipt);
            EXPECT_EQ(!rig.receipts.settlement.empty(), printed);
            for (const ControllerCommand& command : rig.line.commands) {
                const bool operatorCall =
                    command == C::CallOperator() || command == C::CancelCall();
                EXPECT_TRUE(operatorCall || command.line == KindRig::kPanel)
                    << "a command for line " << int{command.line.value_or(255)};
            }
        }
    }
}

// A switched-off booth takes no money and puts no talk on its line, whatever reaches it.
TEST_P(KindConformance, ASwitchedOffBoothNeverConnectsATalkOrMovesMoney) {
    KindRig rig(GetParam());
    for (const BoothEvent event :
         {BoothEvent::kHandsetUp, BoothEvent::kDigit, BoothEvent::kPolarityReversal,
          BoothEvent::kSecondTick, BoothEvent::kHandsetDown, BoothEvent::kError,
          BoothEvent::kTenthTick, BoothEvent::kClose, BoothEvent::kCloseWithReceipt}) {
        rig.Event(event, 8);
        rig.Ticks(1);
    }
    rig.booth->AddAdvance(500);
    EXPECT_EQ(rig.booth->State(), S::kSwitchedOff);
    EXPECT_FALSE(rig.Sent(C::SetLine(KindRig::kPanel, LineState::kTalk)));
    EXPECT_FALSE(rig.Sent(C::SetLine(KindRig::kPanel, LineState::kConnected)));
    EXPECT_TRUE(rig.calls.rows.empty());
    EXPECT_TRUE(rig.receipts.advance.empty() && rig.receipts.settlement.empty());
    for (const MoneyMove& m : rig.moves.moves) {
        EXPECT_EQ(m.amount, 0);
    }
    EXPECT_EQ(rig.Kassa(kKassaTotal), 0);
    EXPECT_EQ(rig.Slot(),
              (BoothSlotRecord{StateCode(S::kSwitchedOff), kBoothNumber, KindCode(GetParam()), 0}));
}

INSTANTIATE_TEST_SUITE_P(EveryBuiltKind, KindConformance, ::testing::ValuesIn(BuiltKinds()),
                         [](const ::testing::TestParamInfo<BoothKind>& info) {
                             return "kind" + std::to_string(KindCode(info.param));
                         });

}  // namespace
}  // namespace miradel
