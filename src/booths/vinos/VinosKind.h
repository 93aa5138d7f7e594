#pragma once
// The remote-line booth's registration: its traits and its class (KabinaVinos).

#include "booths/BoothKindRegistry.h"

namespace miradel {

const BoothKindRegistration& VinosKind();

}  // namespace miradel
