#pragma once
// The journal of the documents queued for the fiscal register (table PRINTJOB of the call
// office database). A document is journalled when it is queued (with the money movement it
// prints for, or on its own), marked started when the worker sends its first record, done
// when the register confirmed it, set aside when the register kept refusing it, dropped when
// the operator gave it up. At start-up the unfinished ones are offered again.
//
// Threads: each call takes the connection's lock; the fiscal worker uses its own connection.

#include <cstdint>
#include <string>
#include <vector>

#include "store/Connection.h"
#include "store/JournalRows.h"

namespace miradel {

enum class PrintJobState : int32_t {
    kQueued = 0,
    kStarted = 1,  // its first record went to the register: it may have printed
    kDone = 2,
    kSetAside = 3,
    kDropped = 4,
};

struct PrintJob {
    int64_t id = 0;
    int32_t ticket = 0;
    std::vector<uint8_t> document;
    PrintJobState state = PrintJobState::kQueued;
    int32_t registerCount = -1;  // the register's document count before it started
    std::string error;
};

// Inside a transaction the caller holds (the money journal's).
void InsertPrintJob(Connection& connection, const PrintJobRow& job);
// A document queued on its own: its own transaction. Throws StoreError.
void AddPrintJob(Connection& connection, const PrintJobRow& job);
// Throws StoreError.
void SetPrintJobState(Connection& connection, int64_t id, PrintJobState state,
                      int32_t registerCount, const std::string& error);
// Queued, started and set aside, oldest first.
std::vector<PrintJob> UnfinishedPrintJobs(Connection& connection);
// The highest id given so far (0 when none).
int64_t LastPrintJobId(Connection& connection);

}  // namespace miradel
