/*
 * Passes each window service on to the one Office this object was built on, so windows read and
 * change office state without holding the Office themselves. The main options, setup file,
 * calendar and password interfaces all resolve to this same object.
 */
#include "app/office/OfficeWindowServices.h"
#include "app/office/Office.h"

#include "app/office/PasswordsModel.h"

namespace miradel {

CashDeskServices& OfficeWindowServices::CashDesk() {
    // The offered pointer is dereferenced as it is, so call this only after the office has
    // started.
    return *office_.Offered<CashDeskServices>();
}

LinkDebugServices& OfficeWindowServices::LinkDebug() {
    return *office_.Offered<LinkDebugServices>();
}

AppConfigData OfficeWindowServices::Opened() const {
    return office_.Config().Copy();
}

void OfficeWindowServices::Applied(const AppConfigData& opened, const MainOptionsModel& window,
                                   const MainOptionsSave& save) {
    office_.MainOptionsApplied(opened, window, save);
}

MenuSetup OfficeWindowServices::Menus() const {
    return office_.Menus();
}

AppConfig& OfficeWindowServices::Options() {
    return office_.Config();
}

TRFTOR& OfficeWindowServices::Tariffs() {
    return office_.TariffEngine();
}

std::unique_ptr<PasswordRows> OfficeWindowServices::Rows() {
    return std::make_unique<StorePasswordRows>(office_.Store());
}

}  // namespace miradel
