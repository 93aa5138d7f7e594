#pragma once
// Building the 16 booths from kabin.cfg at start-up, restoring the advances booths held when
// the office stopped, and rebuilding kabin.cfg from the booths after a reconfiguration.

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "booths/BoothFactory.h"
#include "booths/Kabina.h"
#include "state/KabinCfg.h"

namespace miradel {

struct BuiltBooths {
    std::array<std::unique_ptr<Kabina>, kBoothCount> booths;
    std::array<bool, kBoothCount> restored{};  // the panel's restored-at-start mark
    int32_t restoredTotal = 0;  // what the till holds of the advances restored, hundredths
};

// `kabinOpened` tells whether kabin.cfg was read into `env.kabin` (see LoadKabin). Without a
// file every position becomes an automatic booth numbered 1..16; the image then describes
// them (state 1, no advance) so that the first flush does not write them as disabled.
//
// A record of a kind that holds an advance, in a state other than absent and switched off,
// resumes its booth with the record's advance. For a kind whose switch-on books the advance in
// the till (automatic, fax, universal) it is first taken off kassa counters 0 and 7, which the
// switch-on adds again; a remote line does not move the till.
//
// `history` gives what a resumed booth's turn held beyond its advance (nothing: the turn
// starts afresh with the advance).
using TurnHistoryLookup =
    std::function<std::optional<TurnHistory>(int panel, const BoothSlotRecord& record)>;
BuiltBooths BuildBooths(bool kabinOpened, const BoothFactory& factory, BoothEnvironment& env,
                        const TurnHistoryLookup& history = {});

// The record a booth's snapshot gives for kabin.cfg; a disabled position writes all zeros.
BoothSlotRecord SlotRecordOf(const BoothSnapshot& snapshot);

// Rebuilds the whole kabin.cfg image from the booths' current snapshots, in panel order.
void RebuildKabinImage(const std::array<std::unique_ptr<Kabina>, kBoothCount>& booths,
                       KabinImage& kabin);

}  // namespace miradel
