#include "booths/avtomat/AvtomatKind.h"

#include "booths/avtomat/KabinaAvtomat.h"

namespace miradel {

namespace {

std::unique_ptr<Kabina> Create(int panel, int16_t boothNumber, BoothEnvironment& env,
                               BoothServices& services) {
    return std::make_unique<KabinaAvtomat>(panel, boothNumber, env, services);
}

constexpr BoothKindTraits kTraits{
    .kind = BoothKind::kAvtomat,
    .nameText = "Автомат ",
    .nameColour = Colour::Black,
    .firstMoneyText = "0.00",
    .settingsName = "Автомат",
    .click = BoothClickAction::kAdvanceDialog,
    .holdsAdvance = true,
    .tillHoldsAdvance = true,
    .advanceReceipt = AdvanceReceiptFamily::kAutomatic,
};

constexpr BoothKindRegistration kAvtomat{kTraits, &Create};

}  // namespace

const BoothKindRegistration& AvtomatKind() {
    return kAvtomat;
}

}  // namespace miradel
