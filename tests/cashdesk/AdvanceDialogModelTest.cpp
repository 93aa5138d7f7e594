/*
 * Drives the booth advance dialog model, the top-up dialog model and the advance record builders
 * with fixed booth snapshots, and checks what each one exposes. Call, IdleBooth and TalkingBooth
 * build the inputs. A booth with no advance opens the deposit view, and a booth holding an advance
 * opens the settlement view. Each test then types keys or presses buttons and reads View(),
 * Result(), IsOpen() or Panel(). Keys, buttons and Refresh act only after Open, and once a closing
 * button is pressed Result() holds the outcome. Money is counted in hundredths and shown with two
 * decimals.
 */
#include "cashdesk/AdvanceDialogModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cashdesk/AdvanceRecords.h"
#include "cashdesk/TopUpDialogModel.h"

namespace miradel {
namespace {

// Fills a call record with one fixed timestamp, so every grid row built from it shows the same
// time and date columns. The digits go into the front of the fixed-size digits array.
InfoKabin Call(std::string_view digits, int32_t duration, int32_t charge, int32_t tariff) {
    InfoKabin c;
    std::copy(digits.begin(), digits.end(), c.digits.begin());
    c.duration = duration;
    c.charge = charge;
    c.tariff = tariff;
    c.year = 2009;
    c.month = 3;
    c.day = 5;
    c.hour = 9;
    c.minute = 5;
    c.second = 7;
    return c;
}

// Booth 3 on panel 2, switched off, with no advance and no calls: the case that opens the deposit
// view.
BoothSnapshot IdleBooth() {
    BoothSnapshot b;
    b.state = BoothState::kSwitchedOff;
    b.boothNumber = 3;
    b.panel = 2;
    b.kind = BoothKind::kAvtomat;
    return b;
}

// Two calls and an advance of 20.00 with 15.30 left. The figures agree: 2000 taken less 1530 left
// is 470, which is also the charges 350 + 120. That is the 4.70 to pay the settlement view shows.
BoothSnapshot TalkingBooth() {
    BoothSnapshot b = IdleBooth();
    b.state = BoothState::kTalk;
    b.advanceTaken = 2000;
    b.advanceLeft = 1530;
    b.receiptNumber = 1234;
    b.digits = "8495";
    b.records = {Call("84951234567", 3725, 350, 250), Call("112", 65, 120, 110)};
    b.calls = 2;
    return b;
}

// Every field of the deposit view for a booth with nothing on it. Only the amount and deposit
// controls are live, and Panel() echoes the snapshot's panel.
TEST(AdvanceDialog, AnIdleBoothOpensTheAdvanceView) {
    AdvanceDialogModel dialog;
    dialog.Open(IdleBooth());
    const AdvanceDialogView& v = dialog.View();
    EXPECT_EQ(v.view, AdvanceView::kAdvance);
    EXPECT_EQ(v.caption, " Кабина - 3");
    EXPECT_EQ(v.callsLine, "Переговоров - 0");
    EXPECT_EQ(v.moneyCaption, " Аванс: ");
    EXPECT_EQ(v.depositLine, "Внесенный аванс - 0.00");
    EXPECT_EQ(v.toPayLine, "К оплате - 0.00");
    EXPECT_EQ(v.dialledLine, "Набран номер - ");
    EXPECT_EQ(v.amountField, "0.00");
    EXPECT_TRUE(v.amountEnabled);
    EXPECT_TRUE(v.amountSelected);
    EXPECT_TRUE(v.depositEnabled);
    EXPECT_FALSE(v.settleEnabled || v.printEnabled || v.topUpEnabled || v.unclaimedEnabled);
    EXPECT_TRUE(v.rows.empty());
    EXPECT_EQ(v.helpTopic, 102);
    EXPECT_EQ(dialog.Panel(), 2);
}

// A leftover balance of 1250 on an idle booth is prefilled as 12.50 and selected, so Enter
// deposits exactly that sum unchanged.
TEST(AdvanceDialog, AnIdleBoothStillShowingABalanceOffersItSelected) {
    BoothSnapshot b = IdleBooth();
    b.advanceLeft = 1250;
    b.records = {Call("8312", 10, 5, 30)};
    AdvanceDialogModel dialog;
    dialog.Open(b);
    EXPECT_EQ(dialog.View().amountField, "12.50");
    EXPECT_TRUE(dialog.View().amountSelected);
    EXPECT_EQ(dialog.View().dialledLine, "Набран номер - 8312");
    dialog.TypeKey(kKeyEnter);
    EXPECT_EQ(dialog.Result(), AdvanceDialogResult::Deposit(1250));
}

TEST(AdvanceDialog, ABoothWithAnAdvanceOpensTheSettlementView) {
    AdvanceDialogModel dialog;
    dialog.Open(TalkingBooth());
    const AdvanceDialogView& v = dialog.View();
    EXPECT_EQ(v.view, AdvanceView::kSettlement);
    EXPECT_EQ(v.callsLine, "Переговоров - 2");
    EXPECT_EQ(v.moneyCaption, "Остаток:");
    EXPECT_EQ(v.depositLine, "Внесенный аванс - 20.00");
    EXPECT_EQ(v.toPayLine, "К оплате - 4.70");
    EXPECT_EQ(v.dialledLine, "Набран номер - 8495");
    EXPECT_EQ(v.amountField, "15.30");
    EXPECT_FALSE(v.amountEnabled);
    EXPECT_FALSE(v.depositEnabled);
    EXPECT_TRUE(v.settleEnabled && v.printEnabled && v.topUpEnabled && v.unclaimedEnabled);
    EXPECT_EQ(v.helpTopic, 106);
    ASSERT_EQ(v.rows.size(), 2u);
    // Duration 3725 s is shown as minutes and seconds, 62 : 05 (62 × 60 + 5). Charge 350 and
    // tariff 250 become right-aligned 3.50 and 2.50. The time column takes hour and minute, and
    // the date is day/month/two-digit year.
    EXPECT_EQ(v.rows[0], (CallGridRow{"84951234567", "      62 : 05", "    3.50", "    2.50",
                                      "  09 : 05", "05/03/09"}));
    // 65 s gives 01 : 05, with the minutes padded to two digits.
    EXPECT_EQ(v.rows[1][1], "      01 : 05");
    EXPECT_EQ(kCallGridHeaders[0], "     Набранный номер");
    EXPECT_EQ(kCallGridHeaders[5], "   Дата");
}

// Top-up availability follows the live booth state on every Refresh. TopUp() while disabled
// returns nothing and keeps the dialog open.
TEST(AdvanceDialog, ABoothWhoseAdvanceIsUsedUpCannotBeToppedUp) {
    BoothSnapshot b = TalkingBooth();
    b.state = BoothState::kAdvanceUsedUp;
    AdvanceDialogModel dialog;
    dialog.Open(b);
    EXPECT_FALSE(dialog.View().topUpEnabled);
    EXPECT_FALSE(dialog.TopUp().has_value());
    EXPECT_TRUE(dialog.IsOpen());
    b.state = BoothState::kTalk;
    dialog.Refresh(b);
    EXPECT_TRUE(dialog.View().topUpEnabled);
    b.state = BoothState::kAdvanceUsedUp;
    dialog.Refresh(b);
    EXPECT_FALSE(dialog.View().topUpEnabled);
}

// 35 records are cut down to 30 grid rows.
TEST(AdvanceDialog, TheGridShowsAtMostThirtyCalls) {
    BoothSnapshot b = TalkingBooth();
    b.records.assign(35, Call("1", 1, 1, 1));
    b.calls = 35;
    AdvanceDialogModel dialog;
    dialog.Open(b);
    EXPECT_EQ(dialog.View().rows.size(), 30u);
}

TEST(AdvanceDialog, ButtonsGiveTheirResults) {
    struct Case {
        void (AdvanceDialogModel::*press)();
        AdvanceDialogResult result;
    };
    // Each closing button runs on a fresh dialog. Close and CloseByBooth both end with the empty
    // result.
    for (const Case& c : std::vector<Case>{
             {&AdvanceDialogModel::Settle, AdvanceDialogResult::Settle()},
             {&AdvanceDialogModel::SettleAndPrint, AdvanceDialogResult::SettleAndPrint()},
             {&AdvanceDialogModel::Unclaimed, AdvanceDialogResult::Unclaimed()},
             {&AdvanceDialogModel::Close, {}},
             {&AdvanceDialogModel::CloseByBooth, {}}}) {
        AdvanceDialogModel dialog;
        dialog.Open(TalkingBooth());
        (dialog.*c.press)();
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_EQ(dialog.Result(), c.result);
    }
    // A settlement carries no amount, and no amount is taken for a settlement.
    EXPECT_EQ(AdvanceDialogResult::Unclaimed().Amount(), 0);
    EXPECT_FALSE(AdvanceDialogResult::Deposit(1).Settles());
    // A negative deposit collapses to the empty result, so it can never be returned as a deposit.
    EXPECT_TRUE(AdvanceDialogResult::Deposit(-1).IsNone());
}

// In the deposit view the settlement buttons and top-up are ignored, and the dialog stays open.
TEST(AdvanceDialog, SettlementButtonsDoNothingInTheAdvanceView) {
    AdvanceDialogModel dialog;
    dialog.Open(IdleBooth());
    dialog.Settle();
    dialog.SettleAndPrint();
    dialog.Unclaimed();
    EXPECT_FALSE(dialog.TopUp().has_value());
    EXPECT_TRUE(dialog.IsOpen());
}

// TopUp closes the dialog, hands back the booth's panel (2) and leaves Result() empty, so nothing
// is settled.
TEST(AdvanceDialog, TopUpClosesTheDialogAndNamesThePanel) {
    AdvanceDialogModel dialog;
    dialog.Open(TalkingBooth());
    EXPECT_EQ(dialog.TopUp(), 2);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.Result(), AdvanceDialogResult{});
}

TEST(AdvanceDialog, RefreshRedrawsTheSettlementAndLeavesUnclaimedAsItWas) {
    AdvanceDialogModel dialog;
    dialog.Open(IdleBooth());
    BoothSnapshot b = TalkingBooth();
    // Refresh switches to the settlement view but keeps unclaimedEnabled and the dialled line as
    // Open set them for the idle booth.
    dialog.Refresh(b);
    EXPECT_EQ(dialog.View().view, AdvanceView::kSettlement);
    EXPECT_FALSE(dialog.View().unclaimedEnabled);
    EXPECT_EQ(dialog.View().dialledLine, "Набран номер - ");
    // AppendDigit extends the dialled line shown, regardless of the snapshot's own digits.
    dialog.AppendDigit("8");
    dialog.AppendDigit("3");
    EXPECT_EQ(dialog.View().dialledLine, "Набран номер - 83");

    // Reopened on the talking booth, unclaimed is already enabled. Refresh with a third call then
    // updates only the count and the rows.
    dialog.Open(TalkingBooth());
    b.records.push_back(Call("01", 1, 1, 1));
    b.calls = 3;
    dialog.Refresh(b);
    EXPECT_TRUE(dialog.View().unclaimedEnabled);
    EXPECT_EQ(dialog.View().callsLine, "Переговоров - 3");
    EXPECT_EQ(dialog.View().rows.size(), 3u);
}

// One key typed onto a field's current text, whether it should be accepted, and the error text
// expected.
struct KeyCase {
    std::string text;
    std::string key;
    bool accepted;
    std::string message;  // empty: refused silently (or accepted)
};

class AmountKeyTest : public ::testing::TestWithParam<KeyCase> {};

// CheckAmountKey judges the key against the text alone. Every refusal that carries a message uses
// the same caption and the error icon.
TEST_P(AmountKeyTest, FollowsTheFieldsRules) {
    const KeyCase& c = GetParam();
    const KeyDecision d = CheckAmountKey(c.text, c.key);
    EXPECT_EQ(d.accepted, c.accepted) << c.text << " + " << c.key;
    if (c.message.empty()) {
        EXPECT_FALSE(d.message.has_value());
    } else {
        ASSERT_TRUE(d.message.has_value());
        EXPECT_EQ(d.message->text, c.message);
        EXPECT_EQ(d.message->caption, "Error Character");
        EXPECT_EQ(d.message->icon, PromptIcon::Error);
    }
}

// Digits and a single point pass up to two decimals, and backspace and Enter pass even on a full
// 12.50. A third decimal or a second point is refused silently. Any other character, including a
// comma or minus, is refused with a message that quotes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountKeyTest,
    ::testing::Values(KeyCase{"", "5", true, ""}, KeyCase{"12", ".", true, ""},
                      KeyCase{"12.5", "0", true, ""},
                      KeyCase{"12.50", "1", false, ""},  // no third decimal
                      KeyCase{"12.5", ".", false, ""},   // no second point
                      KeyCase{"0.00", "7", true, ""},    // the untouched field takes anything
                      KeyCase{"0.00", ".", true, ""}, KeyCase{"12.50", "\b", true, ""},
                      KeyCase{"12.50", "\r", true, ""},
                      KeyCase{"", "a", false, "Неверный символ- \"a\""},
                      KeyCase{"1", ",", false, "Неверный символ- \",\""},
                      KeyCase{"1", "ж", false, "Неверный символ- \"ж\""},
                      KeyCase{"1", "-", false, "Неверный символ- \"-\""},
                      KeyCase{"12.50", "x", false, "Неверный символ- \"x\""}));

// Opens an idle booth's dialog, whose field is 0.00 and selected, and types the keys through
// TypeKey so refused keys drop out. It then confirms with Deposit and returns the deposited
// hundredths.
Money Typed(std::initializer_list<const char*> keys) {
    AdvanceDialogModel dialog;
    dialog.Open(IdleBooth());
    for (const char* key : keys) {
        dialog.TypeKey(key);
    }
    dialog.Deposit();
    return dialog.Result().Amount();
}

TEST(AdvanceDialog, TheTypedAmountBecomesHundredthsExactly) {
    EXPECT_EQ(Typed({"1", "2", ".", "5"}), 1250);
    EXPECT_EQ(Typed({"0", ".", "2", "9"}), 29);
    EXPECT_EQ(Typed({"5"}), 500);
    // A trailing point reads as a whole amount: "5." gives 500.
    EXPECT_EQ(Typed({"5", "."}), 500);
    EXPECT_EQ(Typed({}), 0);      // "0.00" confirmed
    EXPECT_EQ(Typed({"\b"}), 0);  // emptied
    // The 7 would be a third decimal and is dropped, leaving "1.25".
    EXPECT_EQ(Typed({"1", ".", "2", "5", "7"}), 125);
    EXPECT_EQ(Typed({"1", ".", "2", ".", "5"}), 125);
    // The field holds seven characters, so the eighth digit is refused and "1234567" gives
    // 123456700.
    EXPECT_EQ(Typed({"1", "2", "3", "4", "5", "6", "7", "8"}), 123456700);  // 7 characters
    // Backspace removes the 4, so only "3" is read.
    EXPECT_EQ(Typed({"4", "\b", "3"}), 300);
}

// A refused key returns a message but leaves the field at "7". Enter then deposits 700 and closes,
// and the view keeps its last state.
TEST(AdvanceDialog, EnterConfirmsTheAdvanceAndAForeignKeyChangesNothing) {
    AdvanceDialogModel dialog;
    dialog.Open(IdleBooth());
    dialog.TypeKey("7");
    const KeyDecision refused = dialog.TypeKey("q");
    EXPECT_TRUE(refused.message.has_value());
    EXPECT_EQ(dialog.View().amountField, "7");
    dialog.TypeKey(kKeyEnter);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.Result(), AdvanceDialogResult::Deposit(700));
    EXPECT_TRUE(dialog.View().amountEnabled);
}

// In the settlement view every key is refused and Deposit does nothing, so the balance 15.30 stays
// on display.
TEST(AdvanceDialog, TheSettlementViewTakesNoTyping) {
    AdvanceDialogModel dialog;
    dialog.Open(TalkingBooth());
    EXPECT_FALSE(dialog.TypeKey("5").accepted);
    dialog.Deposit();
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.View().amountField, "15.30");
}

// Open takes the panel then the booth number, and Panel() returns the first. Apply reads the field
// text: "5" becomes 500 and closes the dialog.
TEST(TopUpDialog, OnlyAPositiveAmountReachesTheBooth) {
    TopUpDialogModel topUp;
    topUp.Open(4, 12);
    EXPECT_EQ(topUp.View().caption, " Доплата");
    EXPECT_EQ(topUp.View().boothLine, "Кабина - 12");
    EXPECT_EQ(topUp.View().prompt, "Ввести доплату - ");
    EXPECT_EQ(topUp.View().amountField, "0.00");
    EXPECT_EQ(topUp.View().helpTopic, 105);
    EXPECT_EQ(topUp.Panel(), 4);
    EXPECT_EQ(topUp.Apply("5").amount, 500);
    EXPECT_FALSE(topUp.IsOpen());

    // Zero, empty, non-numeric, negative and overflowing text all close the dialog with the same
    // error, give no amount and reset the field to 0.00.
    for (const char* text : {"0.00", "", "abc", "-3", "99999999999"}) {
        topUp.Open(4, 12);
        const TopUpOutcome outcome = topUp.Apply(text);
        EXPECT_FALSE(outcome.amount.has_value()) << text;
        ASSERT_TRUE(outcome.message.has_value());
        EXPECT_EQ(outcome.message->text, "Доплата не внесена!\nВведите правильно сумму доплаты!");
        EXPECT_EQ(outcome.message->caption, "Ошибка внесения доплаты");
        EXPECT_FALSE(topUp.IsOpen());
        EXPECT_EQ(topUp.View().amountField, "0.00");
    }
}

TEST(AdvanceRecords, TheLogFlagTellsHowTheTurnEnded) {
    struct Case {
        AdvanceDialogResult result;
        int16_t calls;
        int32_t left;
        int32_t flag;
    };
    // Traced through these rows, calls with nothing left give 3 for both Settle and Unclaimed, and
    // Unclaimed with money left gives 2 with or without calls. Settle or SettleAndPrint with calls
    // and money left gives 1. No calls gives 0 for Settle, and so does Unclaimed with nothing
    // left.
    for (const Case& c : std::vector<Case>{
             {AdvanceDialogResult::Settle(), 0, 500, 0},
             {AdvanceDialogResult::Settle(), 2, 0, 3},
             {AdvanceDialogResult::Settle(), 2, 100, 1},
             {AdvanceDialogResult::SettleAndPrint(), 2, 100, 1},
             {AdvanceDialogResult::Unclaimed(), 2, 100, 2},
             {AdvanceDialogResult::Unclaimed(), 0, 100, 2},
             {AdvanceDialogResult::Unclaimed(), 2, 0, 3},
             {AdvanceDialogResult::Unclaimed(), 0, 0, 0},
         }) {
        BoothSnapshot b = TalkingBooth();
        b.calls = c.calls;
        b.advanceLeft = c.left;
        EXPECT_EQ(AdvanceLogFlag(c.result, b), c.flag)
            << static_cast<int>(c.result.Action()) << " " << c.calls << " " << c.left;
    }
}

TEST(AdvanceRecords, OnlySettlementsAreLogged) {
    const LocalDateTime now{2009, 3, 5, 9, 5, 7};
    EXPECT_FALSE(MakeAdvanceLogRecord(AdvanceDialogResult::Deposit(500), TalkingBooth(), 7, now)
                     .has_value());
    EXPECT_FALSE(MakeAdvanceLogRecord({}, TalkingBooth(), 7, now).has_value());
    // Only a settling result yields a record; a deposit or the empty result yields none.
    const auto record = MakeAdvanceLogRecord(AdvanceDialogResult::Settle(), TalkingBooth(), 7, now);
    ASSERT_TRUE(record.has_value());
    // The passed 7, receipt 1234, advance taken 20.00, flag 1 (2 calls, 15.30 left), then now as
    // day.month.year and hh:mm:ss.
    EXPECT_EQ(*record, (AdvanceLogRecord{7, 1234, "20.00", 1, "05.03.2009", "09:05:07"}));
}

TEST(AdvanceRecords, TheUnclaimedRecordHoldsTheRest) {
    const LocalDateTime now{2009, 3, 5, 9, 5, 7};
    BoothSnapshot b = TalkingBooth();
    // Date, time, receipt, the rest 15.30, the advance 20.00, booth number 3, then the passed 7
    // and a 0.
    UnclaimedRecord expected{"05.03.2009", "09:05:07", "1234", "15.30", "20.00", 3, 7, 0};
    EXPECT_EQ(MakeUnclaimedRecord(b, 7, now), expected);
    b.advanceLeft = 0;
    EXPECT_EQ(MakeUnclaimedRecord(b, 7, now).rest, "0.00");
    // A record that cannot be written leads to a Yes/No retry question.
    EXPECT_EQ(AdvanceLogRetryQuestion().caption, "Критическая ошибка!");
    EXPECT_EQ(AdvanceLogRetryQuestion().buttons, PromptButtons::YesNo);
}

}  // namespace
}  // namespace miradel
