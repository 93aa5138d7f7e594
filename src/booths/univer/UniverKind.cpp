/*
 * Registers the universal booth kind. It bundles three things into one constexpr registration that
 * UniverKind returns: a factory for KabinaUniver, billing options read the same way as the
 * automatic booth's, and traits that pair its navy name with the fax-universal advance receipt
 * family.
 */
#include "booths/univer/UniverKind.h"

#include <algorithm>

#include "booths/univer/KabinaUniver.h"
#include "state/AppConfigFields.h"

namespace miradel {

namespace {

std::unique_ptr<Kabina> Create(int panel, int16_t boothNumber, BoothEnvironment& env,
                               BoothServices& services) {
    return std::make_unique<KabinaUniver>(panel, boothNumber, env, services);
}

// As the automatic booth: "Льготное время", "Min. время гор." and "Коррекция 1 сек.".
BillingOptions Billing(const AppConfig& config) {
    BillingOptions options;
    // A negative grace time in the config is raised to 0.
    options.graceSeconds = std::max<int32_t>(config.Get(appcfg::kGraceTime), 0);
    options.localMinimumMinutes = config.Get(appcfg::kLocalMinimumMinutes);
    options.oneSecondCorrection = config.Get(appcfg::kOneSecondCorrection);
    return options;
}

constexpr BoothKindTraits kTraits{
    .kind = BoothKind::kUniver,
    .nameText = "Универ. ",
    .nameColour = Colour::Navy,
    .firstMoneyText = "0.00",
    .settingsName = "Универсал",
    .click = BoothClickAction::kAdvanceDialog,
    .holdsAdvance = true,
    .till = TillBooking::kWholeTurn,
    .advanceReceipt = AdvanceReceiptFamily::kFaxUniversal,
};

// The registration holds plain function pointers to Create and Billing, which is what lets it be a
// compile-time constant.
constexpr BoothKindRegistration kUniver{kTraits, &Create, &Billing};

}  // namespace

const BoothKindRegistration& UniverKind() {
    return kUniver;
}

}  // namespace miradel
