/*
 * Builds a fresh instance of each office module, in a fixed order, on every call. The caller
 * starts them from front to back, and the header says they shut down from back to front, so a
 * module can use the services of any module listed before it.
 */
#include "app/office/OfficeModules.h"

#include "app/modules/BoothsModule.h"
#include "app/modules/CashDeskModule.h"
#include "app/modules/FiscalModule.h"
#include "app/modules/LcdModule.h"
#include "app/modules/LinkModule.h"
#include "app/modules/OperatorLogModule.h"
#include "remote/RemoteModule.h"
#include "reports/MaintenanceModule.h"
#include "reports/ReportsModule.h"
#include "services/around/AroundModule.h"
#include "services/fax/FaxModule.h"
#include "services/handover/HandOverModule.h"

namespace miradel {

std::vector<std::unique_ptr<Module>> OfficeModules() {
    std::vector<std::unique_ptr<Module>> modules;
    // Listed first, so the operator log is already open before any later module starts and needs
    // it.
    modules.push_back(std::make_unique<OperatorLogModule>());
    modules.push_back(std::make_unique<LinkModule>());
    modules.push_back(std::make_unique<FiscalModule>());
    modules.push_back(std::make_unique<CashDeskModule>());
    modules.push_back(std::make_unique<LcdModule>());
    modules.push_back(std::make_unique<HandOverModule>());
    modules.push_back(std::make_unique<FaxModule>());
    modules.push_back(std::make_unique<ReportsModule>());
    modules.push_back(std::make_unique<MaintenanceModule>());
    modules.push_back(std::make_unique<RemoteModule>());
    modules.push_back(std::make_unique<AroundModule>());
    // Last: the booths are built with every other module's services.
    modules.push_back(std::make_unique<BoothsModule>());
    return modules;
}

}  // namespace miradel
