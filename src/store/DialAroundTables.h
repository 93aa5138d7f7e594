#pragma once
// What the dial-around service reads of its two tables: the whole list (RINGROUND, by NUMBER)
// at a run's start, single numbers for the correction window, and the results (TABLEROUND) of
// a span of days for the report. The run's own writes go through the money ledger.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/DateValue.h"
#include "store/TDMInfo.h"

namespace miradel {

struct RingRoundRow {
    int32_t number = 0;
    int32_t badAttempts = 0;
    int32_t goodAttempts = 0;

    friend bool operator==(const RingRoundRow&, const RingRoundRow&) = default;
};

struct RoundResultRow {
    int32_t number = 0;
    int32_t duration = 0;  // seconds of message played
    CalendarDate date;
    TimeOfDay time;

    friend bool operator==(const RoundResultRow&, const RoundResultRow&) = default;
};

// The list in ascending NUMBER. Throws StoreError when the engine fails.
std::vector<RingRoundRow> ReadRingRound(TDMInfo& store);
// Removes the list's record of `number`; false when it has none.
bool DeleteRingRoundNumber(TDMInfo& store, int32_t number);
// The results dated from `from` to `to`, both included, by date and time (DATEROUND), or, for
// one number, by date and number (DATE_NUMBER).
std::vector<RoundResultRow> SelectRoundResults(TDMInfo& store, const CalendarDate& from,
                                               const CalendarDate& to,
                                               std::optional<int32_t> number = std::nullopt);

}  // namespace miradel
