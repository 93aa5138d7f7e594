// The day's verdict on how each answered talk was billed: a sound day passes with its table of
// reasons, and a talk billed too short, too cheap, at another tariff, or not at all without a
// reason is named.
#include "AnsweredTalks.h"

#include <gtest/gtest.h>

#include <functional>

namespace miradel::sim {
namespace {

const BillingTerms kTerms{5, 1};  // 5 s of grace, a local minimum of one minute

// A long-distance talk of 61 s at 1.50 a minute, answered at 10 s on booth 1 holding 10.00.
AnsweredTalk Talk() {
    AnsweredTalk t;
    t.receipt = 7;
    t.number = "84951234567";
    t.boothNumber = t.number;
    t.stateAtAnswer = BoothState::kNumberComplete;
    t.answeredMs = 10'000;
    t.hungUpMs = 71'000;
    t.dialled = {150, false, 11};
    t.held = t.dialled;
    t.advance = 1000;
    t.stateAtHangUp = BoothState::kTalk;
    return t;
}

BilledRow Row() {
    return {7, "84951234567", 61, 152, 150, 848};
}

TEST(AnsweredTalks, EveryTalkIsBilledWithinASecondOrLeftUnbilledForAStatedReason) {
    struct Case {
        const char* name;
        std::function<void(AnsweredTalk&, std::vector<BilledRow>&)> edit;
        const char* reason;     // the reason the one talk is counted under
        const char* violation;  // the start of the one violation, or none
    };
    const Case cases[] = {
        {"billed for the seconds talked", [](AnsweredTalk&, std::vector<BilledRow>&) {},
         "billed: talked until the client hung up", nullptr},
        {"billed a second short",
         [](AnsweredTalk&, std::vector<BilledRow>& rows) {
             rows[0] = {7, "84951234567", 60, 150, 150, 850};
         },
         "billed: talked until the client hung up", nullptr},
        {"billed far too short",
         [](AnsweredTalk&, std::vector<BilledRow>& rows) {
             rows[0] = {7, "84951234567", 10, 25, 150, 975};
         },
         "billed: talked until the client hung up", "the talk of receipt 7"},
        {"a second more for a top-up during the talk",
         [](AnsweredTalk& t, std::vector<BilledRow>& rows) {
             t.toppedUp = 100;
             t.topUps = 1;
             rows[0] = {7, "84951234567", 64, 160, 150, 940};
         },
         "billed: talked until the client hung up", nullptr},
        {"more than the top-up's second",
         [](AnsweredTalk& t, std::vector<BilledRow>& rows) {
             t.toppedUp = 100;
             t.topUps = 1;
             rows[0] = {7, "84951234567", 65, 162, 150, 938};
         },
         "billed: talked until the client hung up", "the talk of receipt 7"},
        {"charged too little for its seconds",
         [](AnsweredTalk&, std::vector<BilledRow>& rows) { rows[0].charge = 100; },
         "billed: talked until the client hung up", "the talk of receipt 7"},
        {"billed at another tariff",
         [](AnsweredTalk&, std::vector<BilledRow>& rows) {
             rows[0] = {7, "84951234567", 61, 50, 50, 950};
         },
         "billed: talked until the client hung up", "the talk of receipt 7"},
        {"cut when the advance ran out",
         [](AnsweredTalk& t, std::vector<BilledRow>& rows) {
             t.advance = 100;
             t.stateAtHangUp = BoothState::kAdvanceUsedUp;
             rows[0] = {7, "84951234567", 40, 100, 150, 0};
         },
         "billed: cut when the advance ran out", nullptr},
        {"within the grace time",
         [](AnsweredTalk& t, std::vector<BilledRow>& rows) {
             t.hungUpMs = t.answeredMs + 5'500;
             rows.clear();
         },
         "free: no longer than the grace time", nullptr},
        {"refused for a small advance",
         [](AnsweredTalk& t, std::vector<BilledRow>& rows) {
             t.advance = 100;
             t.stateAtAnswer = t.stateAtHangUp = BoothState::kBlocked;
             rows.clear();
         },
         "not metered: the advance was below the least charge", nullptr},
        {"a number without a tariff",
         [](AnsweredTalk& t, std::vector<BilledRow>& rows) {
             t.dialled = {-1, false, 0};
             t.stateAtHangUp = BoothState::kBlocked;
             rows.clear();
         },
         "not metered: the number has no tariff", nullptr},
        {"talked, metered, never billed",
         [](AnsweredTalk&, std::vector<BilledRow>& rows) { rows.clear(); }, "unexplained",
         "the talk of receipt 7"},
        {"billed with nobody answering",
         [](AnsweredTalk& t, std::vector<BilledRow>& rows) {
             t.hungUpMs = t.answeredMs + 3'000;
             rows.push_back(Row());
         },
         "billed: talked until the client hung up", "the talk of receipt 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnsweredTalk talk = Talk();
        std::vector<BilledRow> rows{Row()};
        c.edit(talk, rows);
        const TalkVerdicts verdicts = JudgeTalks({talk}, rows, kTerms);
        EXPECT_EQ(verdicts.reasons, (std::map<std::string, int>{{c.reason, 1}}));
        if (c.violation == nullptr) {
            EXPECT_TRUE(verdicts.violations.empty()) << verdicts.violations.front();
        } else {
            ASSERT_FALSE(verdicts.violations.empty());
            EXPECT_EQ(verdicts.violations.front().rfind(c.violation, 0), 0u)
                << verdicts.violations.front();
        }
    }
}

}  // namespace
}  // namespace miradel::sim

namespace miradel::sim {
namespace {

// A day never killed billed every row in its own run: a row of a visit in which no party
// answered is a free number's talk (which starts as it is dialled) or a violation.
TEST(AnsweredTalks, ARowNoAnsweredTalkHasIsAFreeNumbersOrAViolation) {
    const std::vector<BilledRow> rows = {{12, "031", 40, 0, 0, 500},
                                         {13, "84951234567", 61, 152, 150, 848}};
    const TalkVerdicts verdicts = JudgeTalks({}, rows, kTerms, true);
    EXPECT_EQ(
        verdicts.reasons,
        (std::map<std::string, int>{
            {"billed at 0.00 with no answer: a free number's talk starts as it is dialled", 1}}));
    ASSERT_EQ(verdicts.violations.size(), 1u);
    EXPECT_EQ(verdicts.violations[0],
              "a call of receipt 13 to 84951234567 was billed 152 that no client answered");
    // Rows of an earlier run's visits are that run's to judge.
    EXPECT_TRUE(JudgeTalks({}, rows, kTerms, false).violations.empty());
}

}  // namespace
}  // namespace miradel::sim
