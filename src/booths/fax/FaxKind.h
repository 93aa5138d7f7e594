#pragma once
// The fax booth's registration: its traits and its class (KabinaFax).

#include "booths/BoothKindRegistry.h"

namespace miradel {

const BoothKindRegistration& FaxKind();

}  // namespace miradel
