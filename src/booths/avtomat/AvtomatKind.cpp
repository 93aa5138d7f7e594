/*
 * Registers the automatic booth kind. It bundles three things into one constexpr registration that
 * AvtomatKind returns: a factory that builds a KabinaAvtomat, a function that reads the kind's
 * billing options from the application config, and a fixed set of traits.
 */
#include "booths/avtomat/AvtomatKind.h"

#include <algorithm>

#include "booths/avtomat/KabinaAvtomat.h"
#include "state/AppConfigFields.h"

namespace miradel {

namespace {

std::unique_ptr<Kabina> Create(int panel, int16_t boothNumber, BoothEnvironment& env,
                               BoothServices& services) {
    return std::make_unique<KabinaAvtomat>(panel, boothNumber, env, services);
}

// "Льготное время", "Min. время гор." and "Коррекция 1 сек.".
BillingOptions Billing(const AppConfig& config) {
    BillingOptions options;
    // A negative grace time in the config is raised to 0, so -5 becomes 0 seconds.
    options.graceSeconds = std::max<int32_t>(config.Get(appcfg::kGraceTime), 0);
    options.localMinimumMinutes = config.Get(appcfg::kLocalMinimumMinutes);
    options.oneSecondCorrection = config.Get(appcfg::kOneSecondCorrection);
    return options;
}

constexpr BoothKindTraits kTraits{
    .kind = BoothKind::kAvtomat,
    .nameText = "Автомат ",
    .nameColour = Colour::Black,
    .firstMoneyText = "0.00",
    .settingsName = "Автомат",
    .click = BoothClickAction::kAdvanceDialog,
    .holdsAdvance = true,
    .till = TillBooking::kWholeTurn,
    .advanceReceipt = AdvanceReceiptFamily::kAutomatic,
};

constexpr BoothKindRegistration kAvtomat{kTraits, &Create, &Billing};

}  // namespace

// Returns a namespace-scope constant, so every caller gets the same object for the program's whole
// run.
const BoothKindRegistration& AvtomatKind() {
    return kAvtomat;
}

}  // namespace miradel
