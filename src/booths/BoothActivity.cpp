/*
 * Absent and switched-off booths never hold up an office action; any other booth is checked
 * against its kind's traits, and every live booth holds up reconfiguration.
 */
#include "booths/BoothActivity.h"

#include "booths/BoothKindRegistry.h"

namespace miradel {

bool CountsAsActive(const BoothSnapshot& booth, OfficeAction action) {
    if (booth.state == BoothState::kAbsent || booth.state == BoothState::kSwitchedOff) {
        return false;
    }
    const BoothKindTraits& traits = KindTraits(booth.kind);
    switch (action) {
        case OfficeAction::kExit:
            // Only the plain switched-on state counts as idle at exit, and only for kinds with
            // that flag.
            return !(traits.idleAtExitWhileWaiting && booth.state == BoothState::kSwitchedOn);
        case OfficeAction::kCollection:
            return traits.activeForCollection;
        case OfficeAction::kPurge:
            return traits.activeForPurges;
        case OfficeAction::kReconfigure:
            return true;
    }
    return true;
}

}  // namespace miradel
