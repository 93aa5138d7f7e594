/*
 * Registers the dial-around kind: its display and settings traits, and a factory that builds a
 * KabinaAround from a panel, a booth number, the environment and the services.
 */
#include "booths/around/AroundKind.h"

#include "booths/around/KabinaAround.h"

namespace miradel {

namespace {

std::unique_ptr<Kabina> Create(int panel, int16_t boothNumber, BoothEnvironment& env,
                               BoothServices& services) {
    return std::make_unique<KabinaAround>(panel, boothNumber, env, services);
}

constexpr BoothKindTraits kTraits{
    .kind = BoothKind::kAround,
    .nameText = " Обзвон ",
    .nameColour = Colour::Red,
    .buttonHint = "Кабина обзвона - оповещение должников",
    .firstMoneyText = "",
    .settingsName = "Обзвон",
    .click = BoothClickAction::kAroundInfo,
    .activeForCollection = false,
};

// No billing: the line takes no money.
constexpr BoothKindRegistration kAround{kTraits, &Create, nullptr};

}  // namespace

// Every caller gets the same static registration, so the traits and the factory are shared.
const BoothKindRegistration& AroundKind() {
    return kAround;
}

}  // namespace miradel
