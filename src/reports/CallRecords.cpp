/*
 * Reads the INFO rows a report asks for and turns their stored texts into sums and display texts.
 * ReadCallRecords builds one SELECT from the query's selection and its chosen index, binds the
 * selection's parameters in order, and maps each result row into a CallRecord. DurationSeconds and
 * ChargeHundredths both split a stored text at a separator through SplitValue and LeadingNumber.
 * CallTotals adds those values up, and the Text functions format the sums for display. SQLite
 * failures while reading come out as EngineError naming INFO.
 */
#include "reports/CallRecords.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <variant>

#include "store/StoreError.h"
#include "store/TableCatalogue.h"

namespace miradel {

namespace {

// The leading decimal digits of a part, after any blanks; a part without digits is 0. Digits
// beyond what a count could mean are not taken, so a damaged field cannot overflow a total.
int64_t LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    // Only spaces and tabs are skipped, so any other leading character, a sign included, ends the
    // number at once and the part counts as 0.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    int64_t value = 0;
    // The 12-digit cap keeps a part below 10^12, so a part times 100 stays below 10^14, well
    // inside int64.
    for (int digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 12;
         ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Example: SplitValue("12:07", ':', 60) finds ':' at 2 and gives 12*60 + 7 = 727. The part after
// the separator is not limited to two digits, so "1:75" gives 135.
int64_t SplitValue(std::string_view text, char separator, int64_t scale) {
    const std::size_t at = text.find(separator);
    // A text without the separator counts as nothing even when it holds digits: "45" gives 0, not
    // 45.
    if (at == std::string_view::npos) {
        return 0;
    }
    return LeadingNumber(text.substr(0, at)) * scale + LeadingNumber(text.substr(at + 1));
}

std::string TextOf(SQLite::Statement& query, int column) {
    const SQLite::Column value = query.getColumn(column);
    // A NULL column becomes an empty text, which LeadingNumber reads as 0 and the reports show as
    // blank.
    return value.isNull() ? std::string() : value.getString();
}

int32_t IntOf(SQLite::Statement& query, int column) {
    return query.getColumn(column).getInt();
}

}  // namespace

std::vector<CallRecord> ReadCallRecords(Connection& db, const CallQuery& query) {
    const TableDef& info = *FindTableDef("INFO");
    const Selection::Sql where = query.selection.ToSql(info);
    std::string sql =
        "SELECT NUMBER, OPERATOR, TICKET, DIAL_UP, DURATION, TARIF, SUMMA, REST, _DATE, _TIME "
        "FROM INFO";
    if (!where.where.empty()) {
        sql += " WHERE " + where.where;
    }
    // The ORDER BY comes from the index the query chose, so rows arrive in that index's order and
    // not in storage order.
    sql += " ORDER BY " + OrderBySql(info.Index(query.index));
    std::vector<CallRecord> rows;
    // The lock is held across preparing and every step, and is released when the function returns
    // or throws.
    auto lock = db.Lock();
    try {
        SQLite::Statement statement(db.Db(), sql);
        int next = 1;
        // Placeholders are numbered from 1 in the order of where.params. StoredForm decides
        // whether each value binds as an integer or as text.
        for (const FieldValue& value : where.params) {
            const auto stored = StoredForm(value);
            if (const auto* number = std::get_if<int64_t>(&stored)) {
                statement.bind(next++, *number);
            } else {
                statement.bind(next++, std::get<std::string>(stored));
            }
        }
        while (statement.executeStep()) {
            CallRecord row;
            row.booth = IntOf(statement, 0);
            row.operatorNumber = IntOf(statement, 1);
            row.ticket = IntOf(statement, 2);
            row.dialled = TextOf(statement, 3);
            row.duration = TextOf(statement, 4);
            row.tariff = TextOf(statement, 5);
            row.charge = TextOf(statement, 6);
            row.rest = TextOf(statement, 7);
            // An unreadable _DATE or _TIME becomes a default CalendarDate or TimeOfDay instead of
            // dropping the row.
            row.date = ParseIsoDate(TextOf(statement, 8)).value_or(CalendarDate{});
            row.time = ParseIsoTime(TextOf(statement, 9)).value_or(TimeOfDay{});
            rows.push_back(std::move(row));
        }
    } catch (const SQLite::Exception& error) {
        // SQLite exceptions leave as EngineError carrying db.Where("INFO"), the form callers of
        // this function catch.
        throw EngineError(db.Where("INFO"), error);
    }
    return rows;
}

int64_t DurationSeconds(std::string_view text) {
    return SplitValue(text, ':', 60);
}

int64_t ChargeHundredths(std::string_view text) {
    return SplitValue(text, '.', 100);
}

void CallTotals::Add(const CallRecord& row) {
    // Each row counts once, even when its duration and charge both read as 0.
    ++count;
    seconds += DurationSeconds(row.duration);
    hundredths += ChargeHundredths(row.charge);
}

void CallTotals::Add(const CallTotals& other) {
    count += other.count;
    seconds += other.seconds;
    hundredths += other.hundredths;
}

std::string TotalMoneyText(int64_t hundredths) {
    // Example: 1205 gives "12.05", and 5 gives "0.05" because the hundredths are zero-padded to
    // two digits.
    return fmt::format("{}.{:02}", hundredths / 100, hundredths % 100);
}

std::string TotalDurationText(int64_t seconds) {
    // Example: 3725 gives hours 3725/3600 = 1, minutes 3725/60 = 62, 62 % 60 = 2, seconds 5, so
    // "01:02:05".
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string CallDateText(const CalendarDate& date) {
    return date.Valid() ? DisplayText(date, DateStyle::Unpadded) : std::string();
}

std::string CallTimeText(const TimeOfDay& time) {
    return time.Valid() ? DisplayText(time, DateStyle::Unpadded) : std::string();
}

}  // namespace miradel
