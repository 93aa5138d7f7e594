#pragma once
// Every talk a simulated client had with a party that answered, as the day saw it, and the
// verdict on how the office billed it: each billed talk within a second of its simulated length
// at the number's tariff (from below as well as from above), each unbilled one for a reason the
// day can state (free within the grace time, refused before the talk for a small advance, a
// number without a tariff), and the day's table of reasons.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/BoothCodes.h"
#include "common/Money.h"

namespace miradel::sim {

struct AnsweredTalk {
    int panel = 0;
    int32_t receipt = 0;
    std::string number;  // as the client dialled it
    // What the booth held when the party answered: its state and its digits (after a dialling
    // error the booth takes the digits dialled on as a number of their own).
    BoothState stateAtAnswer = BoothState::kAbsent;
    std::string boothNumber;
    int64_t answeredMs = 0;
    int64_t hungUpMs = -1;  // -1: the client never hung up (the run ended first)
    // A number as the booth prices it (the prefix from its third digit on, the tariff at the
    // analysis length): a minute's price (-1: no tariff), one price a call, the digits of a
    // whole number with its prefix (0: no prefix).
    struct Priced {
        int32_t tariff = -1;
        bool flat = false;
        int32_t numberLength = 0;
    };
    Priced dialled;      // the client's number
    Priced held;         // the booth's
    Money advance = 0;   // what the booth held when the party answered
    Money toppedUp = 0;  // top-ups acknowledged during the talk
    int topUps = 0;      // how many: each may bring the end's warning, and its second, again
    BoothState stateAtHangUp = BoothState::kAbsent;
};

// An INFO row, read back.
struct BilledRow {
    int32_t ticket = 0;
    std::string number;
    int32_t seconds = 0;
    Money charge = 0;
    Money tariff = 0;
    Money rest = 0;
};

// The office's billing options the verdict depends on (app.cfg).
struct BillingTerms {
    int32_t graceSeconds = 0;
    int32_t localMinimumMinutes = 0;
};

struct TalkVerdicts {
    std::map<std::string, int> reasons;  // why each answered talk was billed or not
    std::vector<std::string> violations;
};

// Rows are matched to talks by receipt and number, in order. `everyRow`: every row is of this
// run, and one no talk has is judged too; otherwise rows of receipts no talk has (an earlier
// run's) are left alone.
TalkVerdicts JudgeTalks(const std::vector<AnsweredTalk>& talks, const std::vector<BilledRow>& rows,
                        const BillingTerms& terms, bool everyRow = false);

}  // namespace miradel::sim
