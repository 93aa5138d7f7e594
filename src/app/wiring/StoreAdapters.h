#pragma once
// The booths' call table on the office's store: each billed call becomes an INFO row through
// the data module, with the operator asked to retry when the table refuses it.

#include <optional>

#include "booths/BoothServices.h"
#include "common/JournalRecord.h"
#include "store/TDMInfo.h"
#include "store/WriteRetry.h"

namespace miradel {

// The sum of the open unclaimed balances (RETSUMMA rows with FLAG 0) for the cash window; a
// table that cannot be read counts as none, the window shows the till all the same.
Money OpenUnclaimedTotal(TDMInfo& dm);

// The calls of a turn in the call table (INFO rows with its receipt number), in the order
// they were written. Rows whose texts cannot be read are left out.
std::vector<InfoKabin> CallsOfReceipt(TDMInfo& dm, int32_t receiptNumber);
// The call of a row not written to the table yet (an INFO record money.pending holds) when it
// belongs to the receipt; nothing for another row, or one whose fields cannot be read (left out,
// as the table's are).
std::optional<InfoKabin> CallOfReceipt(const JournalRecord& row, int32_t receiptNumber);

class StoreCallRecords final : public CallRecordStore {
  public:
    StoreCallRecords(TDMInfo& dm, WriteRetryServices retry) : dm_(dm), retry_(retry) {}
    bool WriteCallRecord(const BilledCall& billed) override;

  private:
    TDMInfo& dm_;
    WriteRetryServices retry_;
};

}  // namespace miradel

#include "printing/FiscalProtocolLog.h"

namespace miradel {

// The fiscal protocol on the FPRINT table: the worker appends through the worker connection's
// table object, the viewer and the purge use the main connection's. A refused or failed row
// is dropped (the worker goes on), never asked about: nobody waits at the register's side.
class StoreFiscalProtocol final : public FiscalProtocolLog {
  public:
    explicit StoreFiscalProtocol(TDMInfo& dm) : dm_(dm) {}

    bool Append(const FiscalProtocolRow& row) override;
    std::vector<FiscalProtocolRow> Select(const FiscalDate& from, const FiscalDate& to) override;
    int Purge(const FiscalDate& upTo) override;
    bool Pack() override;

  private:
    TDMInfo& dm_;
};

}  // namespace miradel
