/*
 * Validates the kabin.cfg records before any booth restores from them. RestoresAdvance decides
 * which records bring money back. CheckKabinRecords walks every position and stops at the first
 * damaged record, then checks the restored total against the till's int32 limit.
 */
#include "app/wiring/KabinCheck.h"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "booths/BoothKindRegistry.h"
#include "state/StateFiles.h"

namespace miradel {

namespace {

// A code that is no kind holds no advance, as a position without a booth.
const BoothKindTraits& TraitsOf(const BoothSlotRecord& record) {
    return KindTraits(BoothKindFromCode(record.kind).value_or(BoothKind::kNone));
}

// Records are numbered from 1 in the message, so position 0 is reported as record 1.
LoadError Damaged(int panel, const std::string& what) {
    return LoadError{kKabinCfgError,
                     fmt::format("{}, запись {}: {}", kKabinCfgName, panel + 1, what)};
}

}  // namespace

bool RestoresAdvance(const BoothSlotRecord& record) {
    // A code that is no state restores too: only CheckKabinRecords refuses it.
    const std::optional<BoothState> state = BoothStateFromCode(record.state);
    // An unknown state gives an empty optional, which compares unequal to both states, so such a
    // record counts as restoring.
    return TraitsOf(record).holdsAdvance && state != BoothState::kAbsent &&
           state != BoothState::kSwitchedOff;
}

std::optional<LoadError> CheckKabinRecords(const KabinData& kabin) {
    int64_t restoredTotal = 0;  // 16 advances of at most INT32_MAX each fit
    for (int panel = 0; panel < kBoothCount; ++panel) {
        const BoothSlotRecord& r = kabin.Record(panel);
        if (!TraitsOf(r).holdsAdvance) {
            continue;
        }
        // The state is checked before the advance, so a record with both faults is reported for
        // its state.
        if (!BoothStateFromCode(r.state)) {
            return Damaged(panel, fmt::format("неизвестное состояние кабины {} (допустимы 0..{})",
                                              r.state, kStateCount - 1));
        }
        if (r.advance < 0) {
            return Damaged(panel, fmt::format("отрицательный аванс {}", r.advance));
        }
        if (RestoresAdvance(r)) {
            restoredTotal += r.advance;
        }
    }
    constexpr int64_t kTillLimit = std::numeric_limits<int32_t>::max();
    // For example, two restored advances of 1500000000 each add up to 3000000000, which is above
    // 2147483647 and stops start-up.
    if (restoredTotal > kTillLimit) {
        return LoadError{kKabinCfgError,
                         fmt::format("{}: сумма авансов кабин {} больше, чем вмещает касса ({})",
                                     kKabinCfgName, restoredTotal, kTillLimit)};
    }
    return std::nullopt;
}

}  // namespace miradel
