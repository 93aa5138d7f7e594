#include "app/AdvanceDialogActions.h"

#include "booths/BoothEvents.h"
#include "cashdesk/AdvanceDialogModel.h"
#include "cashdesk/AdvanceRecords.h"

namespace miradel {

void AdvanceDialogActions::Apply(int panel, int32_t result) {
    if (panel < 0 || panel >= kBoothCount || !d_.booths[panel] || result == 0) {
        return;
    }
    Kabina& booth = *d_.booths[panel];
    if (!booth.GetInfo().built) {
        return;  // no advance, no line for a kind this build does not serve
    }
    const auto line = static_cast<uint8_t>(panel);
    if (result > 0) {
        booth.HandleEvent(kEventSwitchOn, result);
        d_.line.Queue({4, line});
        d_.line.Queue({3, line, 1});
        return;
    }
    if (result < kAdvanceUnclaimed) {
        return;  // not a result the dialog gives
    }
    // A talk still under way is billed first, so the advance log, the unclaimed balance and
    // the receipt all show the booth as it is after that call.
    booth.EndTalkForSettlement();
    const BoothSnapshot snapshot = booth.GetInfo();
    settled_[panel] = snapshot;
    const auto operatorNumber = static_cast<int16_t>(d_.config.Get(appcfg::kOperatorOnDuty));
    const LocalDateTime now = d_.clock.Now();
    if (d_.config.Get(appcfg::kAdvanceLog)) {
        const auto flag = static_cast<int16_t>(AdvanceLogFlag(result, snapshot));
        d_.ledger.Stage(AdvanceLogRow{snapshot.receiptNumber, snapshot.advanceTaken, flag,
                                      operatorNumber, now});
    }
    booth.HandleEvent(result == kAdvanceSettleAndPrint ? kEventCloseWithReceipt : kEventClose, 0);
    d_.line.Queue({3, line, 0});
    if (result == kAdvanceUnclaimed) {
        d_.ledger.Stage(UnclaimedRow{snapshot.receiptNumber, snapshot.advanceLeft,
                                     snapshot.advanceTaken, snapshot.boothNumber, operatorNumber,
                                     now});
    }
}

}  // namespace miradel
