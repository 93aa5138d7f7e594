// The one billing rule, as a table: what a metered talk costs and what stays of the advance.

#include "booths/Billing.h"

#include <gtest/gtest.h>

namespace miradel {
namespace {

struct BillingCase {
    const char* name;
    MeteredTalk talk;  // tariff, elapsed, remaining, flat, number length
    Money advanceLeft;
    BillingOptions options;  // grace, local minimum, one-second correction, second in progress
    Bill expected;           // billed, seconds, charge, advance left
};

TEST(Billing, TheRuleForEveryCase) {
    const BillingCase cases[] = {
        {"61 s at 1.50", {150, 61, 339, false, 11}, 1000, {}, {true, 61, 152, 848}},
        {"the last second not counted",
         {150, 61, 339, false, 11},
         1000,
         {0, 0, true},
         {true, 60, 150, 850}},
        {"the second in progress counted",
         {150, 61, 339, false, 11},
         1000,
         {-1, 0, false, true},
         {true, 62, 155, 845}},
        {"within the grace time: free", {150, 5, 395, false, 11}, 1000, {5}, {false, 5, 0, 1000}},
        {"no grace time bills a one-second talk",
         {150, 1, 399, false, 11},
         1000,
         {-1},
         {true, 1, 2, 998}},
        {"a local number costs its minimum",
         {200, 20, 280, false, 7},
         1000,
         {0, 1},
         {true, 60, 200, 800}},
        {"the advance ran out: all of it", {100, 59, 0, false, 11}, 100, {}, {true, 59, 100, 0}},
        {"a flat number: one tariff", {500, 200, 120, true, 3}, 1000, {}, {true, 200, 500, 500}},
        // Money nobody paid is never charged.
        {"a local minimum above the advance is capped",
         {40, 20, 40, false, 7},
         40,
         {0, 3},
         {true, 180, 40, 0}},
        {"a flat price above the advance is capped",
         {500, 10, 12, true, 3},
         100,
         {},
         {true, 10, 100, 0}},
        {"a free number's hour ran out: nothing",
         {0, 3600, 0, false, 3},
         1000,
         {0, 1},
         {true, 3600, 0, 1000}},
        {"a free local number: nothing, the minimum shown",
         {0, 30, 3570, false, 3},
         1000,
         {0, 1},
         {true, 60, 0, 1000}},
        {"a negative advance is never made worse",
         {150, 61, 339, false, 11},
         -50,
         {},
         {true, 61, 0, 0}},
    };
    for (const BillingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bill bill = BillTalk(c.talk, c.advanceLeft, c.options);
        EXPECT_EQ(bill.billed, c.expected.billed);
        EXPECT_EQ(bill.seconds, c.expected.seconds);
        EXPECT_EQ(bill.charge, c.expected.charge);
        EXPECT_EQ(bill.advanceLeft, c.expected.advanceLeft);
    }
}

TEST(Billing, LeastChargeAndTalkSeconds) {
    EXPECT_EQ(LeastCharge(150, false, 11, 3), 150);  // long distance: one minute
    EXPECT_EQ(LeastCharge(150, false, 7, 3), 450);   // local: the minimum
    EXPECT_EQ(LeastCharge(150, false, 7, 0), 150);   // at least a minute
    EXPECT_EQ(LeastCharge(500, true, 3, 3), 500);    // flat: its price
    EXPECT_EQ(LeastCharge(0, false, 7, 3), 0);       // free
    EXPECT_EQ(TalkSeconds(1000, 150), 400);
    EXPECT_EQ(TalkSeconds(1000, 0), kTalkForFreeTariff);
    EXPECT_EQ(TalkSeconds(INT32_MAX, 1), INT32_MAX);  // clamped, never wrapped
}

}  // namespace
}  // namespace miradel
