#pragma once
// Creates the booth object for a kind code. The kinds whose registration carries a class get
// it once the office hands over its services; every other known kind gets the inert stand-in.

#include <array>
#include <functional>
#include <memory>

#include "booths/Kabina.h"
#include "common/BoothCodes.h"

namespace miradel {

struct BoothServices;

class BoothFactory {
  public:
    using Creator =
        std::function<std::unique_ptr<Kabina>(int panel, int16_t boothNumber, BoothEnvironment&)>;

    BoothFactory() = default;  // every kind inert until registered

    // Every kind whose registration carries its class, built with these services.
    void RegisterBuiltKinds(BoothServices& services);
    // One kind's class; tests register stand-ins.
    void Register(BoothKind kind, Creator creator);

    // BoothKind::kNone gives a disabled position (the base booth, no panel).
    std::unique_ptr<Kabina> Create(BoothKind kind, int panel, int16_t boothNumber,
                                   BoothEnvironment& env) const;
    // The kind's own class is registered (not an inert stand-in).
    bool Builds(BoothKind kind) const;

  private:
    std::array<Creator, kKindCount> creators_;
};

}  // namespace miradel
