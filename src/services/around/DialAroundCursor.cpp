/*
 * Walks the in-memory list for a run. cursor_ is the index of the record last taken,
 * counters.position is its 1-based rank in the current pass, and taken_ tells whether Current has
 * a record to hand back.
 */
#include "services/around/DialAroundCursor.h"

#include <algorithm>

namespace miradel {

void DialAroundCursor::Load(std::vector<RingRoundRow> rows) {
    rows_ = std::move(rows);
    cursor_ = 0;
    taken_ = false;
}

void DialAroundCursor::Start(DialAroundCounters& counters, bool moveToLast, int32_t lastRecorded) {
    if (moveToLast) {
        // lower_bound requires the list to be in ascending order by number. For numbers 10, 20, 30
        // and lastRecorded 20, it finds index 1, so the position is 2. For lastRecorded 35 it
        // finds nothing, so the position is 0.
        const auto first = std::lower_bound(
            rows_.begin(), rows_.end(), lastRecorded,
            [](const RingRoundRow& row, int32_t number) { return row.number < number; });
        counters.position =
            first == rows_.end() ? 0 : static_cast<int32_t>(first - rows_.begin()) + 1;
    }
    taken_ = false;
    // The position is stepped back one because Next moves on before taking. With position 2, the
    // cursor becomes 1 and the position 1, and Next then takes index 2. With position 0, Next
    // takes index 0.
    if (counters.position > 0) {
        cursor_ = static_cast<std::size_t>(counters.position) - 1;
        counters.position -= 1;
    } else {
        cursor_ = 0;
    }
}

std::optional<int32_t> DialAroundCursor::Next(DialAroundCounters& counters,
                                              const EligibilityRule& rule) {
    std::size_t looked = 0;
    // `looked` limits the search to one full lap of the list. Stepping past the end wraps to the
    // first record and counts a new pass.
    while (!rows_.empty() && looked < rows_.size()) {
        if (counters.position != 0) {
            ++cursor_;
        }
        if (cursor_ >= rows_.size()) {
            cursor_ = 0;
            counters.position = 0;
            counters.pass = static_cast<int16_t>(counters.pass + 1);
        }
        counters.position += 1;
        ++looked;
        const RingRoundRow& row = rows_[cursor_];
        const bool eligible = !rule.onlyAllowedCalls || row.goodAttempts < rule.allowedCalls;
        if (eligible) {
            taken_ = true;
            counters.attempts += 1;
            return row.number;
        }
        // While numbers are still to be reached, ineligible records are skipped. Once remaining is
        // 0, the first ineligible record ends the search.
        if (counters.remaining == 0) {
            break;
        }
    }
    return std::nullopt;
}

RingRoundRow* DialAroundCursor::Current() {
    return taken_ && cursor_ < rows_.size() ? &rows_[cursor_] : nullptr;
}

}  // namespace miradel
