/*
 * Turns a billed call into the journal's call row, stages that row with the movement that billed
 * it, and routes booth receipts by their device. A receipt for a fiscal register is journalled
 * with the movement and queued through FiscalJobs. A receipt for the plain printer waits in the
 * ledger until the movement is durable.
 */
#include "app/wiring/ledger/LedgerAdapters.h"

namespace miradel {

CallRow CallRowOf(const BilledCall& billed) {
    CallRow row;
    const InfoKabin& c = billed.call;
    row.call.boothNumber = c.boothNumber;
    row.call.dialled = std::string(c.Digits());
    row.call.durationSeconds = c.duration;
    row.call.charge = c.charge;
    row.call.start.year = c.year;
    row.call.start.month = c.month;
    row.call.start.day = c.day;
    row.call.start.hour = c.hour;
    row.call.start.minute = c.minute;
    row.call.start.second = c.second;
    row.call.start.hundredths = c.hundredths;
    row.ticket = billed.receiptNumber;
    row.operatorNumber = billed.operatorNo;
    row.advance = billed.advanceTaken;
    row.rest = billed.advanceLeft;
    row.tariff = c.tariff;
    return row;
}

bool JournalCallRecords::WriteCallRecord(const BilledCall& billed) {
    // Only staged here: the row reaches the database, or the pending file, with the movement's
    // commit.
    ledger_.Stage(RecordOf(CallRowOf(billed)));
    return true;
}

void DurableReceipts::PrintAdvanceReceipt(const BoothSnapshot& booth) {
    // The booth's own device: a remote line prints on the plain printer whatever the desk uses.
    const int device = ReceiptDeviceFor(booth, config_);
    // Any device other than the plain receipt printer is treated as fiscal, so the document goes
    // into the movement's transaction instead of waiting for durability.
    if (device != kReceiptPrinter) {
        fiscal_.QueueWithMovement(ledger_, printer_.AdvanceDocument(booth, device));
        return;
    }
    // The booth is captured by value because the ledger may run this later, after the commit, once
    // the caller's snapshot is gone.
    ledger_.AfterDurable([this, booth] { printer_.PrintAdvanceReceipt(booth); });
}

void DurableReceipts::PrintSettlementReceipt(const BoothSnapshot& booth) {
    const int device = ReceiptDeviceFor(booth, config_);
    if (device != kReceiptPrinter) {
        fiscal_.QueueWithMovement(ledger_, printer_.SettlementDocument(booth, device));
        return;
    }
    ledger_.AfterDurable([this, booth] { printer_.PrintSettlementReceipt(booth); });
}

}  // namespace miradel
