#pragma once
// The booths' call table and receipts through the money journal: a billed call's row is
// written with the movement that billed it, and a receipt is printed only once the movement
// it shows is durable.

#include "app/ledger/MoneyLedger.h"
#include "booths/BoothServices.h"

namespace miradel {

// The INFO row of a billed call as the journal writes it.
CallRow CallRowOf(const BilledCall& billed);

class JournalCallRecords final : public CallRecordStore {
  public:
    explicit JournalCallRecords(MoneyLedger& ledger) : ledger_(ledger) {}
    // Staged with the movement; the ledger writes it (or keeps it pending) at the commit.
    bool WriteCallRecord(const BilledCall& billed) override;

  private:
    MoneyLedger& ledger_;
};

class DurableReceipts final : public BoothReceipts {
  public:
    DurableReceipts(MoneyLedger& ledger, BoothReceipts& printer)
        : ledger_(ledger), printer_(printer) {}
    void PrintAdvanceReceipt(const BoothSnapshot& booth) override;
    void PrintSettlementReceipt(const BoothSnapshot& booth) override;

  private:
    MoneyLedger& ledger_;
    BoothReceipts& printer_;
};

}  // namespace miradel
