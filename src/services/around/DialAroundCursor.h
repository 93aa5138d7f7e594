#pragma once
// The run's walk through the list: the list in ascending NUMBER held in memory for the run,
// the cursor on it, and the rule that takes the next eligible number. Each step is constant
// work (the cursor moves one record on); the run counters it moves live in app.cfg and are
// handed in and out as DialAroundCounters.

#include <cstdint>
#include <optional>
#include <vector>

#include "store/DialAroundTables.h"

namespace miradel {

struct DialAroundCounters {
    int32_t remaining = 0;  // numbers still to be reached
    int32_t position = 0;   // records of the current pass already taken
    int16_t pass = 1;
    int32_t attempts = 0;
    int32_t successes = 0;
};

struct EligibilityRule {
    bool onlyAllowedCalls = false;  // skip numbers reached often enough
    int32_t allowedCalls = 1;
};

class DialAroundCursor {
  public:
    // The list, ascending by number.
    void Load(std::vector<RingRoundRow> rows);
    const std::vector<RingRoundRow>& Rows() const { return rows_; }

    // At the run's start. With `moveToLast`, the position becomes the rank of the first record
    // whose number is at least `lastRecorded` (from the first record when none is). Then the
    // cursor stands on the record of that rank, one before the next to take.
    void Start(DialAroundCounters& counters, bool moveToLast, int32_t lastRecorded);

    // The next eligible number, moving the counters; nothing when the run must end (no eligible
    // record left while no number is still to be reached, a whole pass without an eligible
    // record, or an empty list). Counts the attempt when a number is taken.
    std::optional<int32_t> Next(DialAroundCounters& counters, const EligibilityRule& rule);

    // The record the last number was taken from; null before the first.
    RingRoundRow* Current();

  private:
    std::vector<RingRoundRow> rows_;
    std::size_t cursor_ = 0;
    bool taken_ = false;
};

}  // namespace miradel
