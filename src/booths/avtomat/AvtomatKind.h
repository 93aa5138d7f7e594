#pragma once
// The automatic booth's registration: its traits and its class (KabinaAvtomat).

#include "booths/BoothKindRegistry.h"

namespace miradel {

const BoothKindRegistration& AvtomatKind();

}  // namespace miradel
