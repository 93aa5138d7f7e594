#pragma once
// The dial-around booth's registration: its traits and its class (KabinaAround).

#include "booths/BoothKindRegistry.h"

namespace miradel {

const BoothKindRegistration& AroundKind();

}  // namespace miradel
