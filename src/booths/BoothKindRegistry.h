#pragma once
// Every kind of booth registers once, the way a device driver registers its table: the kind's
// traits and the class that serves it. A kind whose class this build does not have yet
// registers its traits alone; its booths are inert stand-ins (KabinaInert).

#include <cstdint>
#include <memory>

#include "booths/BoothEnvironment.h"
#include "booths/BoothKindTraits.h"

namespace miradel {

class Kabina;
struct BoothServices;

// Builds one booth of the kind with the office's services.
using BoothCreator = std::unique_ptr<Kabina> (*)(int panel, int16_t boothNumber,
                                                 BoothEnvironment& env, BoothServices& services);

struct BoothKindRegistration {
    BoothKindTraits traits{};
    BoothCreator create = nullptr;  // none: the kind is not built yet
};

// The registration of a kind; BoothKind::kNone's is the position without a booth.
const BoothKindRegistration& KindRegistration(BoothKind kind);
const BoothKindTraits& KindTraits(BoothKind kind);

}  // namespace miradel
