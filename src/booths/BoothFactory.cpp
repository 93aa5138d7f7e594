/*
 * Keeps one creator per kind code and builds booths with them. RegisterBuiltKinds wraps each
 * registry creator so the office's services are bound in, and Register replaces one slot. Create
 * gives the base Kabina for kNone and unknown codes, and an inert booth for a known kind without a
 * creator.
 */
#include "booths/BoothFactory.h"

#include "booths/BoothKindRegistry.h"
#include "booths/KabinaInert.h"

namespace miradel {

namespace {

// The slot of a kind that has a class of its own; nothing for kNone and codes beyond the kinds.
std::optional<std::size_t> SlotOf(BoothKind kind) {
    const int code = KindCode(kind);
    // kNone is left out so it never gets a creator; codes outside the known kinds give no slot
    // either.
    if (kind == BoothKind::kNone || !BoothKindFromCode(code)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(code);
}

}  // namespace

void BoothFactory::RegisterBuiltKinds(BoothServices& services) {
    for (int code = 0; code < kKindCount; ++code) {
        const BoothKind kind = static_cast<BoothKind>(code);
        const BoothCreator create = KindRegistration(kind).create;
        if (create != nullptr && SlotOf(kind)) {
            // The lambda holds a reference to services, so those services must outlive every
            // Create call that uses this creator.
            creators_[*SlotOf(kind)] = [create, &services](int panel, int16_t number,
                                                           BoothEnvironment& env) {
                return create(panel, number, env, services);
            };
        }
    }
}

void BoothFactory::Register(BoothKind kind, Creator creator) {
    if (const auto slot = SlotOf(kind)) {
        creators_[*slot] = std::move(creator);
    }
}

bool BoothFactory::Builds(BoothKind kind) const {
    const auto slot = SlotOf(kind);
    return slot && creators_[*slot] != nullptr;
}

std::unique_ptr<Kabina> BoothFactory::Create(BoothKind kind, int panel, int16_t boothNumber,
                                             BoothEnvironment& env) const {
    const auto slot = SlotOf(kind);
    if (!slot) {
        return std::make_unique<Kabina>(panel, boothNumber, env);
    }
    if (creators_[*slot]) {
        return creators_[*slot](panel, boothNumber, env);
    }
    return std::make_unique<KabinaInert>(kind, panel, boothNumber, env);
}

}  // namespace miradel
