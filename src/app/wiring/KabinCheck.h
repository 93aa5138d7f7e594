#pragma once
// The money kabin.cfg brings back at start-up is checked before any booth takes it: a damaged
// record stops start-up with "Error open kabin.cfg" instead of letting the till guess.

#include <optional>

#include "state/KabinCfg.h"
#include "state/LoadError.h"

namespace miradel {

// Whether the record's booth resumes at start-up with the record's advance: a kind that holds
// advances (1, 3, 4, 6) in a state other than absent and switched off.
bool RestoresAdvance(const BoothSlotRecord& record);

// The first damaged record as a start-up error: in a record of a kind that holds advances, a
// state that is no booth state or a negative advance; or advances to restore that add up to
// more than a till counter holds. Records of the other kinds are not looked at: their booths
// take neither state nor money from them (an unknown kind becomes a disabled booth).
std::optional<LoadError> CheckKabinRecords(const KabinData& kabin);

}  // namespace miradel
