/*
 * Checks DialAroundCursor from a table of cases. Each case loads a list of rows into a new cursor
 * and sets its counters through Start. It then calls Next a fixed number of times under an
 * eligibility rule and compares the numbers taken and three of the counters. The cases cover start
 * positions inside, at and beyond the end of the list, a start placed after a last recorded
 * number, rows that the rule skips, and an empty list.
 */
#include "services/around/DialAroundCursor.h"

#include <gtest/gtest.h>

namespace miradel {
namespace {

// Builds one row per number; every row gets 0 in its second field and the same `good` value, so
// with good = 1 a rule limit of 1 makes the whole list ineligible.
std::vector<RingRoundRow> List(std::initializer_list<int32_t> numbers, int32_t good = 0) {
    std::vector<RingRoundRow> rows;
    for (int32_t n : numbers) {
        rows.push_back({n, 0, good});
    }
    return rows;
}

// One table row; Next is called `takes` times even after the run has ended, so `taken` always has
// `takes` entries.
struct CursorCase {
    const char* name;
    std::vector<RingRoundRow> rows;
    DialAroundCounters start;
    bool moveToLast = false;
    int32_t lastRecorded = 0;
    EligibilityRule rule;
    int takes;
    std::vector<int32_t> taken;  // 0 where the run ends
    DialAroundCounters after;
};

TEST(DialAroundCursor, TakesTheNumbersInOrderAcrossPasses) {
    const std::vector<RingRoundRow> five = List({10, 20, 30, 40, 50});
    const CursorCase cases[] = {
        {"position 0 starts at the first record",
         five,
         {5, 0, 1, 0, 0},
         false,
         0,
         {},
         2,
         {10, 20},
         {5, 2, 1, 2, 0}},
        {"position 1 takes the first record again",
         five,
         {5, 1, 1, 1, 0},
         false,
         0,
         {},
         1,
         {10},
         {5, 1, 1, 2, 0}},
        {"position 3 goes on with record 4",
         five,
         {5, 3, 1, 3, 0},
         false,
         0,
         {},
         1,
         {40},
         {5, 3, 1, 4, 0}},
        {"the end of the list starts the next pass",
         five,
         {5, 4, 1, 0, 0},
         false,
         0,
         {},
         3,
         {50, 10, 20},
         {5, 2, 2, 3, 0}},
        {"a position beyond the list starts the next pass",
         five,
         {5, 9, 1, 0, 0},
         false,
         0,
         {},
         1,
         {10},
         {5, 1, 2, 1, 0}},
        {"moved after the last recorded number",
         five,
         {5, 0, 1, 0, 0},
         true,
         30,
         {},
         1,
         {40},
         {5, 3, 1, 1, 0}},
        {"moved after a last recorded number the list lacks",
         five,
         {5, 0, 1, 0, 0},
         true,
         25,
         {},
         1,
         {40},
         {5, 3, 1, 1, 0}},
        {"no number at least the last recorded: from the first",
         five,
         {5, 3, 1, 0, 0},
         true,
         99,
         {},
         1,
         {10},
         {5, 1, 1, 1, 0}},
        {"numbers reached often enough are skipped",
         List({10, 20}, 1),
         {2, 0, 1, 0, 0},
         false,
         0,
         {true, 1},
         1,
         {0},
         {2, 2, 1, 0, 0}},
        {"nothing eligible and nothing still to reach ends the run",
         List({10, 20}, 1),
         {0, 0, 1, 0, 0},
         false,
         0,
         {true, 1},
         1,
         {0},
         {0, 1, 1, 0, 0}},
        {"a limit of 0 makes nothing eligible",
         five,
         {5, 0, 1, 0, 0},
         false,
         0,
         {true, 0},
         1,
         {0},
         {5, 5, 1, 0, 0}},
        {"an empty list gives no number",
         {},
         {0, 0, 1, 0, 0},
         false,
         0,
         {},
         1,
         {0},
         {0, 0, 1, 0, 0}},
    };
    for (const CursorCase& c : cases) {
        // A fresh cursor for each case, so no case depends on the one before it.
        DialAroundCursor cursor;
        cursor.Load(c.rows);
        DialAroundCounters counters = c.start;
        // With moveToLast the cursor goes after the first number not below lastRecorded. For 25
        // that number is 30, so the next take is 40, the same as for 30 itself. For 99 no number
        // qualifies and taking starts again from 10.
        cursor.Start(counters, c.moveToLast, c.lastRecorded);
        std::vector<int32_t> taken;
        for (int i = 0; i < c.takes; ++i) {
            // The same counters object is passed to every call, so each Next goes on from where
            // the previous one left the counters.
            taken.push_back(cursor.Next(counters, c.rule).value_or(0));
        }
        EXPECT_EQ(taken, c.taken) << c.name;
        // Only position, pass and attempts are compared; the other values in `after` are not
        // checked.
        EXPECT_EQ(counters.position, c.after.position) << c.name;
        EXPECT_EQ(counters.pass, c.after.pass) << c.name;
        EXPECT_EQ(counters.attempts, c.after.attempts) << c.name;
    }
}

}  // namespace
}  // namespace miradel
