/*
 * Registers the remote-line booth kind. It bundles three things into one constexpr registration
 * that VinosKind returns. The first is a factory for KabinaVinos. The second is billing options
 * with no grace time and the second in progress charged. The third is traits that book only
 * top-ups at the till, use the short settlement receipt on the plain printer only, and set
 * idleAtExitWhileWaiting.
 */
#include "booths/vinos/VinosKind.h"

#include "booths/vinos/KabinaVinos.h"
#include "state/AppConfigFields.h"

namespace miradel {

namespace {

std::unique_ptr<Kabina> Create(int panel, int16_t boothNumber, BoothEnvironment& env,
                               BoothServices& services) {
    return std::make_unique<KabinaVinos>(panel, boothNumber, env, services);
}

// Every talk is billed (no grace time), the second in progress counted whatever "Коррекция
// 1 сек." says; "Min. время гор." applies.
BillingOptions Billing(const AppConfig& config) {
    BillingOptions options;
    // Set to -1 directly, whereas the other kinds read the grace time from the config and raise it
    // to at least 0.
    options.graceSeconds = -1;
    options.localMinimumMinutes = config.Get(appcfg::kLocalMinimumMinutes);
    options.chargeSecondInProgress = true;
    return options;
}

// These traits set nameBackground rather than nameColour.
constexpr BoothKindTraits kTraits{
    .kind = BoothKind::kVinos,
    .nameText = " Вынос  ",
    .nameBackground = Colour::MenuBackground,
    .firstMoneyText = "0.00",
    .settingsName = "Вынос",
    .click = BoothClickAction::kAdvanceDialog,
    .holdsAdvance = true,
    .till = TillBooking::kTopUpsOnly,
    .advanceReceipt = AdvanceReceiptFamily::kFaxUniversal,
    .settlementReceipt = SettlementReceiptFamily::kShort,
    .plainPrinterOnly = true,
    .idleAtExitWhileWaiting = true,
};

constexpr BoothKindRegistration kVinos{kTraits, &Create, &Billing};

}  // namespace

const BoothKindRegistration& VinosKind() {
    return kVinos;
}

}  // namespace miradel
