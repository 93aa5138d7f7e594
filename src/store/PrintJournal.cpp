/*
 * Reads and writes rows of PRINTJOB through a shared Connection, with each function holding the
 * connection's lock for its whole run. Insert adds a row in the queued state. InsertPrintJob lets
 * SQLite exceptions escape to the caller's transaction. AddPrintJob, SetPrintJobState,
 * UnfinishedPrintJobs and LastPrintJobId turn them into an error that names the table.
 */
#include "store/PrintJournal.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "store/StoreError.h"

namespace miradel {

namespace {

void Insert(Connection& connection, const PrintJobRow& job) {
    // Bound with size 0 when the document is empty, so SQLite gets a non-null pointer and the
    // column holds an empty blob rather than NULL.
    static const uint8_t kNothing = 0;
    // A new row always starts queued (state 0) with a register count of -1 and no error. SQLite
    // sets both timestamps to the current UTC time.
    SQLite::Statement insert(connection.Db(),
                             "INSERT INTO PRINTJOB (ID, TICKET, DOC, STATE, REGCOUNT, ERROR, "
                             "_QUEUED, _CHANGED) VALUES (?, ?, ?, 0, -1, '', datetime('now'), "
                             "datetime('now'))");
    insert.bind(1, static_cast<int64_t>(job.id));
    insert.bind(2, job.ticket);
    insert.bind(3, job.document.empty() ? &kNothing : job.document.data(),
                static_cast<int>(job.document.size()));
    insert.exec();
}

}  // namespace

void InsertPrintJob(Connection& connection, const PrintJobRow& job) {
    auto lock = connection.Lock();
    // There is no catch here, so a SQLite::Exception escapes unchanged to the caller, who holds
    // the transaction.
    Insert(connection, job);
}

void AddPrintJob(Connection& connection, const PrintJobRow& job) {
    auto lock = connection.Lock();
    try {
        Insert(connection, job);
    } catch (const SQLite::Exception& error) {
        throw EngineError(connection.Where("PRINTJOB"), error);
    }
}

void SetPrintJobState(Connection& connection, int64_t id, PrintJobState state,
                      int32_t registerCount, const std::string& error) {
    auto lock = connection.Lock();
    try {
        // A negative registerCount keeps the stored count, which is why the value is bound twice.
        // For example, 57 sets REGCOUNT to 57, while -1 leaves it as it was. The error text and
        // change time are always replaced.
        SQLite::Statement update(connection.Db(),
                                 "UPDATE PRINTJOB SET STATE = ?, REGCOUNT = CASE WHEN ? < 0 THEN "
                                 "REGCOUNT ELSE ? END, ERROR = ?, _CHANGED = datetime('now') "
                                 "WHERE ID = ?");
        update.bind(1, static_cast<int32_t>(state));
        update.bind(2, registerCount);
        update.bind(3, registerCount);
        update.bind(4, error);
        update.bind(5, static_cast<int64_t>(id));
        update.exec();
    } catch (const SQLite::Exception& e) {
        throw EngineError(connection.Where("PRINTJOB"), e);
    }
}

std::vector<PrintJob> UnfinishedPrintJobs(Connection& connection) {
    auto lock = connection.Lock();
    std::vector<PrintJob> jobs;
    try {
        // States 0, 1 and 3 are queued, started and set aside; the rows come back in ascending id
        // order.
        SQLite::Statement query(connection.Db(),
                                "SELECT ID, TICKET, DOC, STATE, REGCOUNT, ERROR FROM PRINTJOB "
                                "WHERE STATE IN (0, 1, 3) ORDER BY ID");
        while (query.executeStep()) {
            PrintJob job;
            job.id = query.getColumn(0).getInt64();
            job.ticket = query.getColumn(1).getInt();
            const auto* bytes = static_cast<const uint8_t*>(query.getColumn(2).getBlob());
            job.document.assign(bytes, bytes + query.getColumn(2).getBytes());
            job.state = static_cast<PrintJobState>(query.getColumn(3).getInt());
            job.registerCount = query.getColumn(4).getInt();
            job.error = query.getColumn(5).getString();
            jobs.push_back(std::move(job));
        }
    } catch (const SQLite::Exception& error) {
        throw EngineError(connection.Where("PRINTJOB"), error);
    }
    return jobs;
}

int64_t LastPrintJobId(Connection& connection) {
    auto lock = connection.Lock();
    try {
        // coalesce turns the NULL max of an empty table into 0.
        return connection.Db().execAndGet("SELECT coalesce(max(ID), 0) FROM PRINTJOB").getInt64();
    } catch (const SQLite::Exception& error) {
        throw EngineError(connection.Where("PRINTJOB"), error);
    }
}

}  // namespace miradel
