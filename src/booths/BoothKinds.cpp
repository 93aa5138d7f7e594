/*
 * Tells whether a kabin.cfg kind code lies in the known range 0 to kKindCount-1.
 */
#include "booths/BoothKinds.h"

namespace miradel {

bool IsKnownKind(int kind) {
    return kind >= kKindNone && kind < kKindCount;
}

}  // namespace miradel
