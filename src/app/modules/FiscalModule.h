#pragma once
// The fiscal register and receipt printing: printer.cfg, the plain receipt printer and the
// receipts it failed, the fiscal register's queue, journal of print jobs, protocol and worker,
// the booths' receipts (printed once their money is durable) and the cash window's printouts.
// On the first tick what an earlier run left unprinted goes first and the register's worker
// starts; a register out of reach puts the controller link into autonomous mode on the next
// tick; the exit waits, once the lines are quiet, while the register prints what is queued. The
// register's own commands
// ("X - отчет", "Аннулирование", "Копия чека", "Открыть ящик") and "Повторить печать чеков"
// are its commands, and "fiscal", "reprint" its headless words.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/modules/PrintFailureReporter.h"
#include "app/wiring/BoothReceiptPrinter.h"
#include "app/wiring/StoreAdapters.h"
#include "app/wiring/ledger/FiscalJobs.h"
#include "app/wiring/ledger/LedgerAdapters.h"
#include "cashdesk/KassaWindowModel.h"
#include "module/Module.h"
#include "printing/FiscalCommands.h"
#include "printing/FiscalFlags.h"
#include "printing/FiscalPipeline.h"
#include "printing/PrintQueue.h"
#include "printing/raw/FailedPrints.h"
#include "printing/raw/PrintJobQueue.h"
#include "printing/raw/PrinterConfig.h"

namespace miradel {

// What the program around the office gives the printers.
struct PrintingHost {
    // A plain printer job failed, with the printer's message (printing thread; may be empty).
    std::function<void(const std::string& error)> printFailed;
    // A fiscal document's journal row changed state (worker thread; may be empty).
    std::function<void(int64_t jobId, int state)> printJobChanged;
    // Called again and again while the window thread waits for a printer. Empty: plain wait.
    std::function<void()> whileWaiting;
    // The register's worker steps on this scheduler; null: a thread of its own.
    Scheduler* fiscalScheduler = nullptr;
};

// The cash window's printouts: the receipt printer job is awaited (the collection is booked
// only when it printed), a fiscal document only queued.
class OfficeCollectionPrinter final : public CollectionPrinter {
  public:
    // `whileWaiting` keeps the window alive while a slow printer takes its time (may be empty).
    OfficeCollectionPrinter(PrintJobQueue& printer, PrintQueue& fiscal, PrinterEncoding encoding,
                            std::function<void()> whileWaiting)
        : printer_(printer),
          fiscal_(fiscal),
          encoding_(encoding),
          whileWaiting_(std::move(whileWaiting)) {}
    bool PrintOnReceiptPrinter(const std::vector<std::string>& lines, std::string& error) override;
    void QueueFiscal(const std::vector<CollectionPrintRecord>& records) override;

    // The receipt printer job of the collection just booked, when it failed (booked anyway
    // for an administrator): it is the office's to keep for printing again.
    struct FailedJob {
        RawJob job;
        std::string error;
    };
    std::optional<FailedJob> TakeFailed();

  private:
    PrintJobQueue& printer_;
    PrintQueue& fiscal_;
    PrinterEncoding encoding_;
    std::function<void()> whileWaiting_;
    std::optional<FailedJob> failed_;  // the last collection's, window thread only
};

class FiscalModule final : public Module {
  public:
    std::string_view Name() const override { return "fiscal"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    bool FirstTick(ModuleContext& context) override;
    bool MainTick(ModuleContext& context) override;
    void RegisterDesk(DeskRegistry& desk) override;
    void Stop(ModuleContext& context, StopReason reason) override;
    void Finish(ModuleContext& context, StopReason reason) override;

  private:
    // The register could not be reached (any thread): the next tick goes autonomous.
    void LinkFailed();
    // Orderly exit: waits while the fiscal register prints what is queued, or tells the
    // operator how many documents wait for the next start. A stop signal ends the wait at once
    // and the telling: the documents stay journalled for the next start.
    void FinishDocuments();
    std::vector<std::string> SetAside(const std::vector<std::string>& args);

    ModuleContext* context_ = nullptr;
    PrintingHost host_;
    std::atomic<bool> linkFailed_{false};
    // The printer's failed jobs and their reporter outlive the printing thread.
    FailedPrints failedPrints_;
    std::unique_ptr<PrintFailureReporter> printFailures_;
    std::unique_ptr<PrintJobQueue> printer_;
    FiscalFlags flags_;
    std::unique_ptr<PrintQueue> queue_;
    std::unique_ptr<FiscalJobs> jobs_;
    std::unique_ptr<StoreFiscalProtocol> protocol_;
    std::unique_ptr<FiscalPipeline> pipeline_;
    std::unique_ptr<BoothReceiptPrinter> receipts_;
    std::unique_ptr<DurableReceipts> durableReceipts_;
    std::unique_ptr<FiscalCommands> commands_;
    std::unique_ptr<OfficeCollectionPrinter> collectionPrinter_;
    // printer.cfg's code page of the plain printer, offered to every printout's maker.
    PrinterEncoding printerEncoding_ = PrinterEncoding::kCp1251;
};

}  // namespace miradel
