#include "app/office/OperatorRegistration.h"

#include "printing/FiscalCommands.h"
#include "printing/FiscalFlags.h"
#include "printing/PrintQueue.h"
#include "state/AppConfigFields.h"

namespace miradel {

// Queues an operator registration through FiscalCommands, but only when the configured receipt
// device matches the constant compared here. Any other receipt device gets nothing.
void RegisterOperatorAtRegister(AppConfig& config, PrintQueue& queue, FiscalFlags& flags,
                                int operatorNo) {
    if (config.Get(appcfg::kReceiptDevice) == kMercury114) {
        FiscalCommands(config, queue, flags).RegisterOperator(operatorNo);
    }
}

}  // namespace miradel
