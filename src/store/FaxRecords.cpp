/*
 * Reads ENTERFAX with direct SQL under the connection's lock. Every row becomes a FaxRecord
 * through one column list and one reader, and engine errors are wrapped as an EngineError naming
 * ENTERFAX.
 */
#include "store/FaxRecords.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "store/StoreError.h"

namespace miradel {

namespace {

// RecordOf reads by position, so its column indexes must follow the order of this list.
constexpr const char* kColumns =
    "SELECT NUMBER, OPERATOR, DURATION, SUMMA, PAGE_COUNT, _DATE, _TIME, FLAG FROM ENTERFAX";

FaxRecord RecordOf(SQLite::Statement& row) {
    FaxRecord r;
    r.number = row.getColumn(0).getInt();
    r.operatorNumber = row.getColumn(1).getInt();
    // Duration and sum are read as text, in the form the table keeps them.
    r.duration = row.getColumn(2).getString();
    r.sum = row.getColumn(3).getString();
    r.pages = row.getColumn(4).getInt();
    r.date = row.getColumn(5).getString();
    r.time = row.getColumn(6).getString();
    r.flag = row.getColumn(7).getInt();
    return r;
}

}  // namespace

std::vector<FaxRecord> ReadFaxRecords(Connection& connection) {
    auto lock = connection.Lock();
    try {
        SQLite::Statement query(connection.Db(), std::string(kColumns) + " ORDER BY rowid");
        std::vector<FaxRecord> records;
        while (query.executeStep()) {
            records.push_back(RecordOf(query));
        }
        return records;
    } catch (const SQLite::Exception& error) {
        throw EngineError(connection.Where("ENTERFAX"), error);
    }
}

std::optional<FaxRecord> FindFaxRecord(Connection& connection, int32_t number) {
    auto lock = connection.Lock();
    try {
        SQLite::Statement query(connection.Db(),
                                std::string(kColumns) + " WHERE NUMBER = ? ORDER BY rowid LIMIT 1");
        query.bind(1, number);
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return RecordOf(query);
    } catch (const SQLite::Exception& error) {
        throw EngineError(connection.Where("ENTERFAX"), error);
    }
}

}  // namespace miradel
