#include "booths/BoothKindRegistry.h"

#include <array>

#include "booths/around/AroundKind.h"
#include "booths/avtomat/AvtomatKind.h"
#include "booths/fax/FaxKind.h"
#include "booths/univer/UniverKind.h"
#include "booths/vinos/VinosKind.h"

namespace miradel {

namespace {

using Click = BoothClickAction;

constexpr BoothKindRegistration kNoBooth{BoothKindTraits{
    .kind = BoothKind::kNone,
    .nameText = "отсутствует ",
    .firstMoneyText = "0.00",
    .settingsName = "Отключена",
}};

// The kinds kabin.cfg may name whose classes this build does not have yet. Building one moves
// its traits into the registration in its own folder.
constexpr BoothKindRegistration kZakazNotBuilt{BoothKindTraits{
    .kind = BoothKind::kZakaz,
    .nameText = "  Заказ ",
    .nameColour = Colour::Green,
    .buttonHint = "Кабина для обслуживания заказных переговоров",
    .firstMoneyText = "00 : 00",
    .settingsName = "Заказ",
    .click = Click::kOrderEvent,
}};

}  // namespace

const BoothKindRegistration& KindRegistration(BoothKind kind) {
    // One registration per kind code, in code order.
    static const std::array<const BoothKindRegistration*, kKindCount> kRegistrations{
        &kNoBooth,        // 0
        &AvtomatKind(),   // 1, booths/avtomat
        &kZakazNotBuilt,  // 2
        &VinosKind(),     // 3, booths/vinos
        &FaxKind(),       // 4, booths/fax
        &AroundKind(),    // 5, booths/around
        &UniverKind(),    // 6, booths/univer
    };
    const int code = KindCode(kind);
    return *kRegistrations[BoothKindFromCode(code) ? code : KindCode(BoothKind::kNone)];
}

const BoothKindTraits& KindTraits(BoothKind kind) {
    return KindRegistration(kind).traits;
}

std::optional<BillingOptions> BillingOptionsFor(BoothKind kind, const AppConfig& config) {
    const BillingRule billing = KindRegistration(kind).billing;
    if (billing == nullptr) {
        return std::nullopt;
    }
    return billing(config);
}

}  // namespace miradel
