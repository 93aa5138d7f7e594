#include "booths/BoothFactory.h"

#include "booths/BoothKindRegistry.h"
#include "booths/KabinaInert.h"

namespace miradel {

void BoothFactory::RegisterBuiltKinds(BoothServices& services) {
    for (int kind = kKindNone + 1; kind < kKindCount; ++kind) {
        if (const BoothCreator create = KindRegistration(kind).create) {
            creators_[kind] = [create, &services](int panel, int16_t number,
                                                  BoothEnvironment& env) {
                return create(panel, number, env, services);
            };
        }
    }
}

void BoothFactory::Register(BoothKind kind, Creator creator) {
    if (kind > kKindNone && IsKnownKind(kind)) {
        creators_[kind] = std::move(creator);
    }
}

bool BoothFactory::Builds(int kind) const {
    return kind > kKindNone && IsKnownKind(kind) && creators_[kind] != nullptr;
}

std::unique_ptr<Kabina> BoothFactory::Create(int kind, int panel, int16_t boothNumber,
                                             BoothEnvironment& env) const {
    if (kind <= kKindNone || !IsKnownKind(kind)) {
        return std::make_unique<Kabina>(panel, boothNumber, env);
    }
    if (creators_[kind]) {
        return creators_[kind](panel, boothNumber, env);
    }
    return std::make_unique<KabinaInert>(static_cast<BoothKind>(kind), panel, boothNumber, env);
}

}  // namespace miradel
