/*
 * A booth that only shows itself: it answers every event with 0, reports its state, number, panel
 * and kind with built false, and takes no advance.
 */
#include "booths/KabinaInert.h"

namespace miradel {

KabinaInert::KabinaInert(BoothKind kind, int panel, int16_t boothNumber, BoothEnvironment& env)
    : Kabina(panel, boothNumber, env) {
    SetUpAsKind(kind);
}

int16_t KabinaInert::HandleEvent(BoothEvent, int32_t) {
    return 0;
}

BoothSnapshot KabinaInert::GetInfo() {
    BoothSnapshot s;
    s.state = State();
    s.boothNumber = BoothNumber();
    s.panel = Panel();
    s.kind = Kind();
    s.built = false;
    return s;
}

void KabinaInert::AddAdvance(int32_t) {}

}  // namespace miradel
