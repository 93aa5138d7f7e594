#pragma once
// Every kind of booth registers once, the way a device driver registers its table: the kind's
// traits, the class that serves it and the options its talks are billed with. A kind whose
// class this build does not have yet registers its traits alone; its booths are inert
// stand-ins (KabinaInert).

#include <cstdint>
#include <memory>
#include <optional>

#include "booths/Billing.h"
#include "booths/BoothEnvironment.h"
#include "booths/BoothKindTraits.h"

namespace miradel {

class Kabina;
struct BoothServices;

// Builds one booth of the kind with the office's services.
using BoothCreator = std::unique_ptr<Kabina> (*)(int panel, int16_t boothNumber,
                                                 BoothEnvironment& env, BoothServices& services);

// The options a kind bills its talks with, from the office's settings. The booth bills its
// talks with them, and so does the start-up for a talk a stop cut short.
using BillingRule = BillingOptions (*)(const AppConfig& config);

struct BoothKindRegistration {
    BoothKindTraits traits{};
    BoothCreator create = nullptr;  // none: the kind is not built yet
    BillingRule billing = nullptr;  // none: the kind meters no talk in this build
};

// The registration of a kind; BoothKind::kNone's is the position without a booth.
const BoothKindRegistration& KindRegistration(BoothKind kind);
const BoothKindTraits& KindTraits(BoothKind kind);

// The options the kind's talks are billed with under these settings; nothing for a kind that
// meters no talk in this build.
std::optional<BillingOptions> BillingOptionsFor(BoothKind kind, const AppConfig& config);

}  // namespace miradel
