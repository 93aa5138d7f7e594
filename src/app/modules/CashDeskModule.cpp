/*
 * Runs the kassa window and cash collection. Load builds the window model and gives it a booker
 * that books the collection on the engine thread and notes it in the money ledger. It also offers
 * the module as CashDeskServices. The two desk commands open the window in view or collection
 * mode. Only a window result of kKassaCollected leads to CollectionBooked, which writes the
 * operator log entry, passes a failed collection print to the failure reporter, and may request a
 * Z report.
 */
#include "app/modules/CashDeskModule.h"

#include "app/modules/FiscalModule.h"
#include "app/wiring/StoreAdapters.h"
#include "common/OperatorLogEvent.h"
#include "module/OfficeDuty.h"
#include "state/AppConfigFields.h"
#include "state/FixedLineFile.h"
#include "state/KassaDat.h"

namespace miradel {

using namespace appcfg;

std::optional<LoadError> CashDeskModule::Load(ModuleContext& context) {
    context_ = &context;
    ServiceShelf& shelf = context.shelf;
    window_ = std::make_unique<KassaWindowModel>(shelf.Need<KassaImage>(), context.config,
                                                 shelf.Need<IncassTexts>(),
                                                 shelf.Need<ReceiptTexts>().Text(15));
    // The collection is booked where the money journal runs, and committed before the window
    // hears back.
    window_->SetBooker([this](Money left) {
        Kassa::Booking booking;
        context_->onEngine([this, left, &booking] {
            booking = window_->BookOnTill(left);
            // The receipt number is read in the same engine step, right after BookOnTill.
            context_->ledger.Note({MoneyMoveKind::kCollection, -1, 0,
                                   context_->config.Get(kLastCollectedReceipt), booking.taken,
                                   context_->clock.Now()});
        });
        return booking;
    });
    shelf.Offer<CashDeskServices>(*this);
    shelf.Offer<CashDeskModule>(*this);
    return std::nullopt;
}

void CashDeskModule::RegisterDesk(DeskRegistry& desk) {
    desk.Command(MenuCommand::kKassa, [this](WindowOpener& dialogs) {
        OpenWindow(dialogs, KassaMode::kView);
        return true;
    });
    desk.Command(MenuCommand::kCollection, [this](WindowOpener& dialogs) {
        // Only a completed collection leads to logging, print-failure handling and the optional Z
        // report.
        if (OpenWindow(dialogs, KassaMode::kCollection) == kKassaCollected) {
            CollectionBooked();
        }
        return true;
    });
}

// The unclaimed total is computed before the window opens and is passed to it.
int CashDeskModule::OpenWindow(WindowOpener& dialogs, KassaMode mode) {
    window_->Open(mode, UnclaimedTotal());
    dialogs.Open(*window_);
    // The result is read before the window might be closed below.
    const int result = window_->Result();
    if (window_->IsOpen()) {
        window_->Close();  // nothing showed it: it closes unseen, with nothing done
    }
    return result;
}

DeskState CashDeskModule::Desk() const {
    DeskState desk;
    const OfficeDuty* duty = context_->shelf.Find<OfficeDuty>();
    // With no OfficeDuty or no FiscalPipeline on the shelf, the flag reads false.
    desk.administrator = duty != nullptr && duty->Administrator();
    const FiscalPipeline* fiscal = context_->shelf.Find<FiscalPipeline>();
    desk.fiscalOnline = fiscal != nullptr && fiscal->Running();
    return desk;
}

LocalDateTime CashDeskModule::Now() const {
    return context_->clock.Now();
}

CollectionPrinter& CashDeskModule::Output() {
    return context_->shelf.Need<OfficeCollectionPrinter>();
}

Money CashDeskModule::UnclaimedTotal() {
    Money total = 0;
    // Read on the engine thread, where the store is used.
    context_->onEngine([this, &total] { total = OpenUnclaimedTotal(context_->store); });
    return total;
}

void CashDeskModule::CollectionBooked() {
    ServiceShelf& shelf = context_->shelf;
    // The values come from the window in the order the kCashCollection entry reads them: receipt,
    // collected, remaining.
    context_->operatorLog.LogEvent(OperatorLogEvent::kCashCollection, window_->OperatorLogValues());
    if (auto failed = shelf.Need<OfficeCollectionPrinter>().TakeFailed()) {
        shelf.Need<PrintFailureReporter>().KeepAwaited(std::move(failed->job), failed->error);
    }
    // A Z report follows only with that configured receipt device and the setting to take one with
    // collections.
    if (context_->config.Get(kReceiptDevice) == kReceiptMercury1141F &&
        context_->config.Get(kCollectionWithZReport)) {
        shelf.Need<FiscalCommands>().ZReport();
    }
}

}  // namespace miradel
