/*
 * Makes the operator log's writer in Open, before any module loads, and offers it on the shelf;
 * its on-duty operator is read from app.cfg each time the log asks.
 */
#include "app/modules/OperatorLogModule.h"

#include "state/AppConfigFields.h"

namespace miradel {

void OperatorLogModule::Open(ModuleBasics& basics) {
    AppConfig& config = basics.config;
    log_ = std::make_unique<OperatorLog>(
        basics.workDir / kOperatorLogName, basics.clock,
        [&config] { return int(config.Get(appcfg::kOperatorOnDuty)); }, basics.prompt);
    basics.shelf.Offer<OperatorLog>(*log_);
}

}  // namespace miradel
