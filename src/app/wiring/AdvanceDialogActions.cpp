#include "app/wiring/AdvanceDialogActions.h"

#include "cashdesk/AdvanceRecords.h"
#include "store/JournalRows.h"

namespace miradel {

void AdvanceDialogActions::Apply(int panel, AdvanceDialogResult result) {
    if (panel < 0 || panel >= kBoothCount || !d_.booths[panel] || result.IsNone()) {
        return;
    }
    Kabina& booth = *d_.booths[panel];
    if (!booth.GetInfo().built) {
        return;  // no advance, no line for a kind this build does not serve
    }
    if (result.Action() == AdvanceAction::kDeposit) {
        booth.HandleEvent(BoothEvent::kSwitchOn, result.Amount());
        d_.line.AskLine(panel);
        d_.line.SetLine(panel, LineState::kConnected);
        return;
    }
    if (!result.Settles()) {
        return;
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
        d_.ledger.Stage(RecordOf(AdvanceLogRow{snapshot.receiptNumber, snapshot.advanceTaken, flag,
                                               operatorNumber, now}));
    }
    booth.HandleEvent(result.Action() == AdvanceAction::kSettleAndPrint
                          ? BoothEvent::kCloseWithReceipt
                          : BoothEvent::kClose,
                      0);
    d_.line.SetLine(panel, LineState::kOff);
    if (result.Action() == AdvanceAction::kUnclaimed) {
        d_.ledger.Stage(RecordOf(UnclaimedRow{snapshot.receiptNumber, snapshot.advanceLeft,
                                              snapshot.advanceTaken, snapshot.boothNumber,
                                              operatorNumber, now}));
    }
}

}  // namespace miradel
