/*
 * Registers the fax booth kind. It bundles three things into the constexpr registration that
 * FaxKind returns: a factory for KabinaFax, billing options taken from the config, and the kind's
 * traits.
 */
#include "booths/fax/FaxKind.h"

#include <algorithm>

#include "booths/fax/KabinaFax.h"
#include "state/AppConfigFields.h"

namespace miradel {

namespace {

std::unique_ptr<Kabina> Create(int panel, int16_t boothNumber, BoothEnvironment& env,
                               BoothServices& services) {
    return std::make_unique<KabinaFax>(panel, boothNumber, env, services);
}

// "Льготное время" and "Min. время гор."; the second in progress is charged, whatever
// "Коррекция 1 сек." says.
BillingOptions Billing(const AppConfig& config) {
    BillingOptions options;
    // A negative grace time in the config is raised to 0.
    options.graceSeconds = std::max<int32_t>(config.Get(appcfg::kGraceTime), 0);
    options.localMinimumMinutes = config.Get(appcfg::kLocalMinimumMinutes);
    options.chargeSecondInProgress = true;
    return options;
}

// These traits differ from the automatic booth's only in name, colour, settings name and advance
// receipt family.
constexpr BoothKindTraits kTraits{
    .kind = BoothKind::kFax,
    .nameText = "   Факс ",
    .nameColour = Colour::Blue,
    .firstMoneyText = "0.00",
    .settingsName = "Факс",
    .click = BoothClickAction::kAdvanceDialog,
    .holdsAdvance = true,
    .till = TillBooking::kWholeTurn,
    .advanceReceipt = AdvanceReceiptFamily::kFaxUniversal,
};

constexpr BoothKindRegistration kFax{kTraits, &Create, &Billing};

}  // namespace

const BoothKindRegistration& FaxKind() {
    return kFax;
}

}  // namespace miradel
