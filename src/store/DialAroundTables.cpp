/*
 * Reads and edits the dial-around tables with direct SQL on the connection behind the store's
 * table objects. Each function holds that connection's lock while it runs and turns engine errors
 * into an EngineError naming the table.
 */
#include "store/DialAroundTables.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "store/StoreError.h"

namespace miradel {

std::vector<RingRoundRow> ReadRingRound(TDMInfo& store) {
    Connection& conn = store.tblRingRound.connection();
    auto lock = conn.Lock();
    std::vector<RingRoundRow> rows;
    try {
        SQLite::Statement query(
            conn.Db(), "SELECT NUMBER, BAD_ATTEMPT, GOOD_ATTEMPT FROM RINGROUND ORDER BY NUMBER");
        while (query.executeStep()) {
            rows.push_back({query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                            query.getColumn(2).getInt()});
        }
    } catch (const SQLite::Exception& error) {
        throw EngineError(conn.Where("RINGROUND"), error);
    }
    return rows;
}

bool DeleteRingRoundNumber(TDMInfo& store, int32_t number) {
    Connection& conn = store.tblRingRound.connection();
    auto lock = conn.Lock();
    try {
        // Every row with this number is removed, and exec gives the count of rows changed, so true
        // means at least one was removed.
        SQLite::Statement remove(conn.Db(), "DELETE FROM RINGROUND WHERE NUMBER = ?");
        remove.bind(1, number);
        return remove.exec() > 0;
    } catch (const SQLite::Exception& error) {
        throw EngineError(conn.Where("RINGROUND"), error);
    }
}

std::vector<RoundResultRow> SelectRoundResults(TDMInfo& store, const CalendarDate& from,
                                               const CalendarDate& to,
                                               std::optional<int32_t> number) {
    Connection& conn = store.tblRound.connection();
    auto lock = conn.Lock();
    std::vector<RoundResultRow> rows;
    try {
        // Dates are bound as ISO text, so the text comparison is a date comparison, and both ends
        // are included.
        std::string sql =
            "SELECT NUMBER, DURATION, _DATE, _TIME FROM TABLEROUND WHERE _DATE >= ? AND _DATE <= ?";
        // rowid ends each order, so rows equal in the other keys come out in the same order every
        // time.
        sql += number ? " AND NUMBER = ? ORDER BY _DATE, NUMBER, rowid"
                      : " ORDER BY _DATE, _TIME, rowid";
        SQLite::Statement query(conn.Db(), sql);
        query.bind(1, IsoText(from));
        query.bind(2, IsoText(to));
        if (number) {
            query.bind(3, *number);
        }
        while (query.executeStep()) {
            RoundResultRow row;
            row.number = query.getColumn(0).getInt();
            row.duration = query.getColumn(1).getInt();
            // A date or time that does not parse becomes the default value rather than failing the
            // whole report.
            row.date = ParseIsoDate(query.getColumn(2).getString()).value_or(CalendarDate{});
            row.time = ParseIsoTime(query.getColumn(3).getString()).value_or(TimeOfDay{});
            rows.push_back(row);
        }
    } catch (const SQLite::Exception& error) {
        throw EngineError(conn.Where("TABLEROUND"), error);
    }
    return rows;
}

}  // namespace miradel
