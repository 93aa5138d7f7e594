/*
 * Carries out the purge and pack behind the maintenance windows and holds the table of what the
 * eight windows differ in. PurgeTable checks the table, the typed date and the record state before
 * it changes anything. It then deletes inside one immediate transaction, by a single DELETE when
 * the current order starts with _DATE and by walking the order otherwise. PackTable closes the
 * table and runs VACUUM and a truncating WAL checkpoint on its connection, and it reports failure
 * in its result rather than by throwing. Both hold the connection's lock for their whole run.
 */
#include "store/BDEUtil.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>

#include "store/StoreError.h"

namespace miradel {

namespace {

// In an order led by the date, the records before the first later one are exactly those
// dated on or before the limit (an empty date sorts first), so one DELETE does the walk.
bool OrderLedByDate(const Table& table) {
    // An order whose index definition is not found, or whose first field is not _DATE, goes to the
    // walk.
    const IndexDef* index = table.Def().Index(table.IndexName());
    return index != nullptr && !index->fields.empty() && index->fields.front() == "_DATE";
}

int64_t WalkAndDelete(Connection& conn, const Table& table, const std::string& limit,
                      bool settledOnly) {
    const TableDef& def = table.Def();
    const std::string name = QuoteName(def.name);
    // Row ids are collected first and deleted only after the walk's statement ends with its block,
    // so no row is removed while the SELECT is still stepping over the table.
    std::vector<int64_t> doomed;
    {
        SQLite::Statement walk(conn.Db(), "SELECT rowid, \"_DATE\"" +
                                              std::string(settledOnly ? ", \"FLAG\"" : "") +
                                              " FROM " + name + " ORDER BY " +
                                              OrderBySql(def.Index(table.IndexName())));
        while (walk.executeStep()) {
            const SQLite::Column date = walk.getColumn(1);
            // Dates are kept as ISO text, so text order is date order; a NULL date is never a
            // reason to stop and is taken, as in the single DELETE.
            if (!date.isNull() && date.getString() > limit) {
                break;
            }
            // A NULL FLAG reads as 0 here and is kept, which matches IFNULL("FLAG", 0) in the
            // single DELETE.
            if (settledOnly && walk.getColumn(2).getInt64() == 0) {
                continue;
            }
            doomed.push_back(walk.getColumn(0).getInt64());
        }
    }
    SQLite::Statement erase(conn.Db(), "DELETE FROM " + name + " WHERE rowid = ?");
    for (int64_t rowid : doomed) {
        erase.bind(1, rowid);
        erase.exec();
        erase.reset();
    }
    return static_cast<int64_t>(doomed.size());
}

}  // namespace

PurgeResult PurgeTable(Table& table, std::string_view typedDate, PurgeChoice choice,
                       bool clearIndex) {
    Connection& conn = table.connection();
    // The lock is held until return, from the first check to the repositioning of the cursor.
    auto lock = conn.Lock();
    const TableDef& def = table.Def();
    const std::string where = conn.Where(def.name);
    const FieldDef* dateField = def.Field("_DATE");
    if (dateField == nullptr || dateField->type != FieldType::Date) {
        throw StoreError(where + ": the table has no _DATE field to purge by");
    }
    const bool settledOnly = choice == PurgeChoice::Settled;
    if (settledOnly && def.Field("FLAG") == nullptr) {
        throw StoreError(where + ": the table has no FLAG field");
    }
    // The date is parsed before the table is opened or its selection cleared, so a text that is
    // not a date leaves the table as it was.
    const auto limit = ParseDate(typedDate);
    if (!limit) {
        throw BadValueError("'" + std::string(typedDate) + "' is not a valid date");
    }
    if (!table.Active()) {
        table.Open();
    }
    if (table.State() != TableState::Browse) {
        throw StoreError(where + ": the table has a pending record; post or cancel it first");
    }
    table.ClearSelection();
    // The index is cleared before OrderLedByDate looks at it, so the cleared order is the one the
    // purge follows.
    if (clearIndex) {
        table.SelectIndex("");
    }

    PurgeResult result;
    result.limitText = DisplayText(*limit, def.dateStyle);
    const std::string limitIso = IsoText(*limit);
    try {
        // IMMEDIATE takes the write lock at the start; an engine error leaves the transaction
        // uncommitted, so it is rolled back and nothing is deleted.
        SQLite::Transaction transaction(conn.Db(), SQLite::TransactionBehavior::IMMEDIATE);
        if (OrderLedByDate(table)) {
            SQLite::Statement erase(conn.Db(),
                                    "DELETE FROM " + QuoteName(def.name) +
                                        " WHERE (\"_DATE\" IS NULL OR \"_DATE\" <= ?)" +
                                        (settledOnly ? " AND IFNULL(\"FLAG\", 0) <> 0" : ""));
            erase.bind(1, limitIso);
            result.deleted = erase.exec();
        } else {
            result.deleted = WalkAndDelete(conn, table, limitIso, settledOnly);
        }
        transaction.commit();
    } catch (const SQLite::Exception& error) {
        throw EngineError(where, error);
    }
    // The cursor goes back to the first remaining record, because the record it stood on may have
    // been deleted.
    table.First();
    result.status = std::string(kPurgeDone);
    return result;
}

PackResult PackTable(Table& table) {
    Connection& conn = table.connection();
    auto lock = conn.Lock();
    PackResult result;
    result.status = std::string(kPackFailed);
    // wasOpen decides whether a closed table is opened only to be checked, and whether the table
    // is opened again after the pack.
    const bool wasOpen = table.Active();
    if (wasOpen && table.State() != TableState::Browse) {
        result.detail = conn.Where(table.Def().name) +
                        ": the table has a pending record; post or cancel it first";
        return result;
    }
    try {
        if (!wasOpen) {
            table.Open();  // a missing or damaged table fails here
        }
        // The engine refuses VACUUM while statements on the connection are still running, so the
        // table is closed first.
        table.Close();
        conn.Db().exec("VACUUM");
        conn.Db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        result.ok = true;
        result.status = std::string(kPackDone);
    } catch (const SQLite::Exception& error) {
        result.detail = EngineError(conn.Where(table.Def().name), error).what();
    } catch (const StoreError& error) {
        result.detail = error.what();
    }
    // Reopening runs after a failed pack as well. A reopen failure turns a finished pack into a
    // failure, and its text is added after any earlier detail, joined by "; ".
    if (wasOpen) {
        try {
            table.Open();
        } catch (const StoreError& error) {
            result.ok = false;
            result.status = std::string(kPackFailed);
            result.detail += result.detail.empty() ? "" : "; ";
            result.detail += error.what();
        }
    }
    return result;
}

const std::vector<PurgeWindow>& PurgeWindows() {
    // The fields follow PurgeWindow in order; only ENTERFAX gives the seventh, keepsUnpaid, and
    // the others take its default of false.
    static const std::vector<PurgeWindow> windows = {
        {"Очистка базы...", "INFO", 7, 26, false, false},
        {"Очистка базы...", "ENTERFAX", 8, 27, true, false, true},
        {"Очистка базы...", "TABLEROUND", -1, -1, false, false},
        {"Очистка базы...", "ZAKAZ", -1, -1, false, false},
        {"Очистка базы протокола", "FPRINT", 11, 30, false, false},
        {"Очистка базы невостребованных", "RETSUMMA", 10, 29, true, true},
        {"Очистка базы платежей", "REPORTPAY", 9, 28, false, false},
        {"Очистка базы аванса", "AVANSINFO", 12, 31, false, false},
    };
    return windows;
}

}  // namespace miradel
