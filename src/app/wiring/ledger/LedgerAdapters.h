#pragma once
// The booths' call table and receipts through the money journal: a billed call's row is
// written with the movement that billed it, and a receipt is printed only once the movement
// it shows is durable.

#include "app/wiring/BoothReceiptPrinter.h"
#include "app/wiring/ledger/FiscalJobs.h"
#include "booths/BoothServices.h"
#include "common/LedgerPort.h"
#include "state/AppConfig.h"
#include "store/JournalRows.h"

namespace miradel {

// The INFO row of a billed call as the journal writes it.
CallRow CallRowOf(const BilledCall& billed);

class JournalCallRecords final : public CallRecordStore {
  public:
    explicit JournalCallRecords(LedgerPort& ledger) : ledger_(ledger) {}
    // Staged with the movement; the ledger writes it (or keeps it pending) at the commit.
    bool WriteCallRecord(const BilledCall& billed) override;

  private:
    LedgerPort& ledger_;
};

// The booths' receipts: on a fiscal register the document is journalled with its movement and
// queued once the database has it; on paper it prints once the movement is durable.
class DurableReceipts final : public BoothReceipts {
  public:
    DurableReceipts(LedgerPort& ledger, BoothReceiptPrinter& printer, const AppConfig& config,
                    FiscalJobs& fiscal)
        : ledger_(ledger), printer_(printer), config_(config), fiscal_(fiscal) {}
    void PrintAdvanceReceipt(const BoothSnapshot& booth) override;
    void PrintSettlementReceipt(const BoothSnapshot& booth) override;

  private:
    LedgerPort& ledger_;
    BoothReceiptPrinter& printer_;
    const AppConfig& config_;
    FiscalJobs& fiscal_;
};

}  // namespace miradel
