#pragma once
// What the office owns, shared by the files that implement Office; not for other users.
#include <exception>
#include <functional>

#include "app/log/OperatorLog.h"
#include "app/modules/BoothsModule.h"
#include "app/modules/CashDeskModule.h"
#include "app/modules/FiscalModule.h"
#include "app/modules/LcdModule.h"
#include "app/modules/LinkModule.h"
#include "app/modules/PrintFailureReporter.h"
#include "app/office/OperatorRegistration.h"
#include "app/wiring/AdvanceDialogActions.h"
#include "app/wiring/BoothBuilder.h"
#include "app/wiring/BoothReceiptPrinter.h"
#include "app/wiring/StateIndicator.h"
#include "app/wiring/StoreAdapters.h"
#include "app/wiring/ledger/LedgerAdapters.h"
#include "app/wiring/ledger/MoneyLedger.h"
#include "booths/BoothActivity.h"
#include "booths/BoothFactory.h"
#include "booths/BoothPictures.h"
#include "controller/ControllerDebugModel.h"
#include "controller/ControllerExchange.h"
#include "controller/ExchangeDebugView.h"
#include "controller/PeriodicTask.h"
#include "peripherals/LcdTerminal.h"
#include "printing/FiscalFlags.h"
#include "printing/FiscalPipeline.h"
#include "printing/PrintQueue.h"
#include "printing/raw/FailedPrints.h"
#include "printing/raw/PrintJobQueue.h"
#include "printing/raw/PrinterConfig.h"
#include "state/Kassa.h"
#include "state/StateFiles.h"
#include "store/MoneyJournal.h"
#include "store/TDMInfo.h"
#include "tariff/Trftor.h"

#include "app/office/MainMenu.h"
#include "app/office/Office.h"
#include "booths/NullBoothServices.h"
#include "cashdesk/KassaWindowModel.h"
#include "printing/FiscalCommands.h"

namespace miradel {

// Controller messages reach the booths through this: each booth event is one engine
// operation, and the money it moved is committed to the journal before the next one.
class CommittingRouter final : public BoothEventSink {
  public:
    explicit CommittingRouter(BoothRouter& router) : router_(router) {}
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) override {
        router_.RaiseBoothEvent(panel, event, argument);
        if (ledger != nullptr) {
            ledger->Commit();
        }
        if (after) {
            after();
        }
    }
    MoneyLedger* ledger = nullptr;
    std::function<void()> after;  // once the event's money is committed

  private:
    BoothRouter& router_;
};

// Everything the office owns, in the order it is built (and so torn down in reverse).
class OfficeCore {
  public:
    OfficeCore(const std::filesystem::path& dir, OfficeHost& host)
        : host_(host), indicator(host.status), saver(dir, config, kassa, kabin) {}

    // Once the operator log's module has opened it.
    void TakeOperatorLog(OperatorLog& log, const std::filesystem::path& dir) {
        operatorLog = &log;
        env = std::make_unique<BoothEnvironment>(
            BoothEnvironment{host_.clock, config, kabin, kassa, log, pictures, dir});
    }
    OperatorLog& Log() { return *operatorLog; }

    OfficeHost& host_;
    AppConfig config{AppConfigData::Defaults()};
    KabinImage kabin;
    KassaImage kassa;
    StateIndicator indicator;
    OperatorLog* operatorLog = nullptr;  // the operator log module's
    AlwaysUsablePictures pictures;
    std::unique_ptr<BoothEnvironment> env;
    SaveTimer saver;
    ReceiptTexts texts;
    IncassTexts incass;

    std::unique_ptr<TRFTOR> tariffEngine;
    std::unique_ptr<TrftorTariffs> tariffs;
    std::unique_ptr<TDMInfo> dm;
    std::unique_ptr<MoneyJournal> journal;
    std::unique_ptr<MoneyLedger> ledger;
    std::optional<KassaCutShort> kassaCutShort;  // offered to the booths' start-up when so
    std::unique_ptr<StorePasswordTable> passwords;

    BoothArray booths;
    BoothRouter router{booths};
    CommittingRouter committingRouter{router};
    ControllerPortFactory controllerPorts;
    LcdPortFactory lcdPorts;
    PrintingHost printing;
    BoothTickHooks tickHooks;

    std::unique_ptr<PeriodicTask> saveTick;

    // The last menu setup of the first tick.
    MenuSetup menus;

    WriteRetryServices Retry() { return {dm->LastError(), *operatorLog, host_.prompt}; }
};

// Who is on duty, for the modules.
class OfficeOnDuty final : public OfficeDuty {
  public:
    explicit OfficeOnDuty(const Office& office) : office_(office) {}
    int OperatorOnDuty() const override { return office_.OperatorOnDuty(); }
    bool Administrator() const override { return office_.NotAdministrator() == 0; }
    bool Running() const override { return office_.Phase() == kPhaseRunning; }

  private:
    const Office& office_;
};

}  // namespace miradel
