#pragma once
// The universal booth's registration: its traits and its class (KabinaUniver).

#include "booths/BoothKindRegistry.h"

namespace miradel {

const BoothKindRegistration& UniverKind();

}  // namespace miradel
