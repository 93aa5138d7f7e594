#pragma once
// The rows the money journal writes, as open records (common/JournalRecord.h) checked against
// the table catalogue, and the typed rows of the office's own movements with the record each
// becomes: a billed call (INFO), a settled turn (AVANSINFO), an unclaimed balance (RETSUMMA)
// and a document for the fiscal register (PRINTJOB).
//
// The journal writes a record into a table of the call office database (APPD), the database
// that holds its transaction: a catalogued table, or PRINTJOB, the journal's own. A table of
// the order database (APPZ) cannot be written in the same transaction and is refused.

#include <cstdint>
#include <string>
#include <vector>

#include "common/JournalRecord.h"
#include "common/Money.h"
#include "store/TDMInfo.h"

namespace miradel {

// An INFO row of a billed call.
struct CallRow {
    FinishedCall call;
    int32_t ticket = 0;
    int16_t operatorNumber = 0;
    Money advance = 0;
    Money rest = 0;
    Money tariff = 0;

    friend bool operator==(const CallRow&, const CallRow&) = default;
};

// An AVANSINFO row of a settled turn.
struct AdvanceLogRow {
    int32_t ticket = 0;
    Money amount = 0;
    int16_t flag = 0;
    int16_t operatorNumber = 0;
    LocalDateTime when;

    friend bool operator==(const AdvanceLogRow&, const AdvanceLogRow&) = default;
};

// A RETSUMMA row: the rest of a settled turn kept for the client.
struct UnclaimedRow {
    int32_t ticket = 0;
    Money balance = 0;
    Money advance = 0;
    int16_t boothNumber = 0;
    int16_t operatorNumber = 0;
    LocalDateTime when;

    friend bool operator==(const UnclaimedRow&, const UnclaimedRow&) = default;
};

// A document for the fiscal register, queued with the movement it prints for (PRINTJOB).
struct PrintJobRow {
    int64_t id = 0;  // chosen by the office, increasing
    int32_t ticket = 0;
    std::vector<uint8_t> document;  // the print records, encoded

    friend bool operator==(const PrintJobRow&, const PrintJobRow&) = default;
};

inline constexpr const char* kPrintJobTable = "PRINTJOB";

JournalRecord RecordOf(const CallRow& row);
JournalRecord RecordOf(const AdvanceLogRow& row);
JournalRecord RecordOf(const UnclaimedRow& row);
JournalRecord RecordOf(const PrintJobRow& row);
// The PRINTJOB row a record holds (the journal writes it with its own statement).
PrintJobRow PrintJobRowOf(const JournalRecord& record);

// Why a record cannot be written: an unknown table or one outside the call office database, a
// field the table lacks or names twice, a value not of its field's type or out of its range,
// an insert that sets the number the database assigns, an update without a key or a field to
// set. Empty when it can.
std::string JournalRecordProblem(const JournalRecord& record);

}  // namespace miradel
