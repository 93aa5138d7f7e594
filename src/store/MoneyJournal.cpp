/*
 * Keeps the office's money state and movement log in SQLite on the call office database's main
 * connection; each function that reads or writes through a Connection holds its lock for the whole
 * run. CreateMoneyJournalTables builds the four tables, and the two Add functions upgrade older
 * tables by adding any missing columns. Load reads the single MONEYSTATE row and the RUNNINGCALL
 * rows. Commit writes every new unit's records and MONEYLOG rows, then replaces the state and the
 * running calls, all in one immediate transaction. Times travel as text through WhenText and
 * WhenFromText, and counters travel as a blob of 8-byte pairs.
 */
#include "store/MoneyJournal.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include <cstdio>

#include "common/LittleEndian.h"
#include "store/PrintJournal.h"
#include "store/StoreError.h"

namespace miradel {

namespace {

// Fixed widths with zero padding, e.g. 9 h 5 min 3 s and 7 hundredths give "09:05:03.07" after the
// date part, so equal-length texts sort in time order.
std::string WhenText(const LocalDateTime& t) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:02}", t.year, t.month, t.day, t.hour,
                       t.minute, t.second, t.hundredths);
}

// Six fields suffice, since hundredths are optional, and only then is the weekday computed. Text
// with fewer fields gives a LocalDateTime whose unparsed parts keep their defaults and whose
// weekday is never set.
LocalDateTime WhenFromText(const std::string& text) {
    LocalDateTime t;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &t.year, &t.month, &t.day, &t.hour,
                    &t.minute, &t.second, &t.hundredths) >= 6) {
        t.weekday = WeekdayOf(t.year, t.month, t.day);
    }
    return t;
}

// Each pair takes 8 bytes, with the offset at i*8 and the value at i*8+4, so three pairs make a
// 24-byte blob.
std::vector<uint8_t> CountersBlob(const std::vector<std::pair<int32_t, int32_t>>& counters) {
    std::vector<uint8_t> bytes(counters.size() * 8);
    for (std::size_t i = 0; i < counters.size(); ++i) {
        WriteI32(bytes.data() + i * 8, counters[i].first);
        WriteI32(bytes.data() + i * 8 + 4, counters[i].second);
    }
    return bytes;
}

std::vector<std::pair<int32_t, int32_t>> CountersFromBlob(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<int32_t, int32_t>> counters;
    // Reads whole 8-byte pairs only: a 20-byte blob gives two pairs and its last 4 bytes are
    // ignored.
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        counters.emplace_back(ReadI32(bytes.data() + at), ReadI32(bytes.data() + at + 4));
    }
    return counters;
}

std::vector<uint8_t> BlobOf(const SQLite::Column& column) {
    const auto* data = static_cast<const uint8_t*>(column.getBlob());
    return std::vector<uint8_t>(data, data + column.getBytes());
}

// IF NOT EXISTS lets these run again on a database that already has the tables. MONEYSTATE's CHECK
// admits only ID 1, so the state is a single row. MONEYLOG's AUTOINCREMENT keeps SEQ increasing
// and never reused, which the readers' ORDER BY SEQ and SEQ > ? depend on.
const char* kMoneyJournalSql[] = {
    "CREATE TABLE IF NOT EXISTS MONEYSTATE (ID INTEGER PRIMARY KEY CHECK (ID = 1), "
    "KASSA BLOB NOT NULL, KABIN BLOB NOT NULL, COUNTERS BLOB NOT NULL, _SAVED TEXT NOT NULL, "
    "REVISION INTEGER NOT NULL DEFAULT 0, LAST_UNIT INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS RUNNINGCALL (PANEL INTEGER PRIMARY KEY, BOOTH INTEGER NOT NULL, "
    "TICKET INTEGER NOT NULL, DIGITS TEXT NOT NULL, TARIFF INTEGER NOT NULL, "
    "ELAPSED INTEGER NOT NULL, REMAINING INTEGER NOT NULL, FLAT INTEGER NOT NULL, "
    "NUMBER_LENGTH INTEGER NOT NULL, ADVANCE_LEFT INTEGER NOT NULL, "
    "ADVANCE_TAKEN INTEGER NOT NULL, OPERATOR INTEGER NOT NULL, START TEXT NOT NULL, "
    "KIND INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS MONEYLOG (SEQ INTEGER PRIMARY KEY AUTOINCREMENT, "
    "KIND TEXT NOT NULL, PANEL INTEGER NOT NULL, BOOTH INTEGER NOT NULL, "
    "TICKET INTEGER NOT NULL, AMOUNT INTEGER NOT NULL, _WHEN TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS PRINTJOB (ID INTEGER PRIMARY KEY, TICKET INTEGER NOT NULL, "
    "DOC BLOB NOT NULL, STATE INTEGER NOT NULL, REGCOUNT INTEGER NOT NULL, "
    "ERROR TEXT NOT NULL, _QUEUED TEXT NOT NULL, _CHANGED TEXT NOT NULL)",
};

}  // namespace

void CreateMoneyJournalTables(SQLite::Database& db) {
    for (const char* sql : kMoneyJournalSql) {
        db.exec(sql);
    }
}

void AddMoneyJournalMark(SQLite::Database& db) {
    // A database made at schema 2 by this version already has the columns.
    SQLite::Statement columns(db, "SELECT name FROM pragma_table_info('MONEYSTATE')");
    bool revision = false;
    bool lastUnit = false;
    while (columns.executeStep()) {
        const std::string name = columns.getColumn(0).getString();
        revision = revision || name == "REVISION";
        lastUnit = lastUnit || name == "LAST_UNIT";
    }
    if (!revision) {
        db.exec("ALTER TABLE MONEYSTATE ADD COLUMN REVISION INTEGER NOT NULL DEFAULT 0");
    }
    if (!lastUnit) {
        db.exec("ALTER TABLE MONEYSTATE ADD COLUMN LAST_UNIT INTEGER NOT NULL DEFAULT 0");
    }
}

void AddRunningCallKind(SQLite::Database& db) {
    // A database made at an earlier schema by this version already has the column.
    SQLite::Statement columns(db, "SELECT name FROM pragma_table_info('RUNNINGCALL')");
    while (columns.executeStep()) {
        if (columns.getColumn(0).getString() == "KIND") {
            return;
        }
    }
    // Rows already present take the automatic booth's kind code as their default.
    db.exec("ALTER TABLE RUNNINGCALL ADD COLUMN KIND INTEGER NOT NULL DEFAULT " +
            std::to_string(KindCode(BoothKind::kAvtomat)));
}

std::optional<StoredMoneyState> MoneyJournal::Load() {
    Connection& conn = dm_.APPD_MAIN();
    auto lock = conn.Lock();
    try {
        SQLite::Statement state(conn.Db(),
                                "SELECT KASSA, KABIN, COUNTERS, REVISION, LAST_UNIT FROM "
                                "MONEYSTATE WHERE ID = 1");
        // A missing state row means the journal never committed, and that is reported as nothing
        // rather than as an error.
        if (!state.executeStep()) {
            return std::nullopt;
        }
        StoredMoneyState stored;
        MoneyState& out = stored.state;
        out.kassa = BlobOf(state.getColumn(0));
        out.kabin = BlobOf(state.getColumn(1));
        out.counters = CountersFromBlob(BlobOf(state.getColumn(2)));
        stored.mark.revision = state.getColumn(3).getInt64();
        stored.mark.lastUnit = state.getColumn(4).getInt64();
        SQLite::Statement calls(conn.Db(),
                                "SELECT PANEL, BOOTH, TICKET, DIGITS, TARIFF, ELAPSED, REMAINING, "
                                "FLAT, NUMBER_LENGTH, ADVANCE_LEFT, ADVANCE_TAKEN, OPERATOR, "
                                "START, KIND FROM RUNNINGCALL ORDER BY PANEL");
        // Calls come back ordered by panel, the order MoneyState.running keeps.
        while (calls.executeStep()) {
            RunningCall c;
            c.panel = static_cast<int16_t>(calls.getColumn(0).getInt());
            c.boothNumber = static_cast<int16_t>(calls.getColumn(1).getInt());
            c.ticket = calls.getColumn(2).getInt();
            c.digits = calls.getColumn(3).getString();
            c.tariff = calls.getColumn(4).getInt();
            c.elapsed = calls.getColumn(5).getInt();
            c.remaining = calls.getColumn(6).getInt();
            c.flat = calls.getColumn(7).getInt() != 0;
            c.numberLength = calls.getColumn(8).getInt();
            c.advanceLeft = calls.getColumn(9).getInt();
            c.advanceTaken = calls.getColumn(10).getInt();
            c.operatorNumber = static_cast<int16_t>(calls.getColumn(11).getInt());
            c.start = WhenFromText(calls.getColumn(12).getString());
            const int kind = calls.getColumn(13).getInt();
            const std::optional<BoothKind> known = BoothKindFromCode(kind);
            // An unknown kind code stops the load rather than resuming a call under a guessed
            // booth kind.
            if (!known) {
                throw StoreError(conn.Where("RUNNINGCALL") + ": неизвестный вид кабины " +
                                 std::to_string(kind));
            }
            c.kind = *known;
            out.running.push_back(std::move(c));
        }
        return stored;
    } catch (const SQLite::Exception& error) {
        throw EngineError(conn.Where("MONEYSTATE"), error);
    }
}

void MoneyJournal::Commit(const std::vector<JournalUnit>& units, const MoneyState& state,
                          int64_t revision) {
    Connection& conn = dm_.APPD_MAIN();
    auto lock = conn.Lock();
    try {
        // IMMEDIATE takes the write lock at the start, so no other writer gets between reading
        // LAST_UNIT and storing the new mark. If anything below throws before commit(), the
        // Transaction's destructor rolls everything back.
        SQLite::Transaction transaction(conn.Db(), SQLite::TransactionBehavior::IMMEDIATE);
        // With no state row yet, every unit with a positive id counts as new.
        int64_t lastUnit = 0;
        {
            SQLite::Statement mark(conn.Db(), "SELECT LAST_UNIT FROM MONEYSTATE WHERE ID = 1");
            if (mark.executeStep()) {
                lastUnit = mark.getColumn(0).getInt64();
            }
        }
        SQLite::Statement log(conn.Db(),
                              "INSERT INTO MONEYLOG (KIND, PANEL, BOOTH, TICKET, AMOUNT, _WHEN) "
                              "VALUES (?, ?, ?, ?, ?, ?)");
        for (const JournalUnit& unit : units) {
            // Units must come in increasing id order. With a stored mark of 7 and units 6, 7 and
            // 8, only 8 is written, and 8 becomes the mark stored below; a lower id that follows a
            // higher one is skipped as well.
            if (unit.id <= lastUnit) {
                continue;  // handed over before: its rows are in already
            }
            lastUnit = unit.id;
            for (const JournalRecord& row : unit.rows) {
                // A StoreError from the writer propagates out of Commit and leaves this
                // transaction uncommitted, so none of the unit's rows stay.
                records_.Write(row);
            }
            for (const MoneyMove& move : unit.moves) {
                // The log insert is prepared once and reset for each movement.
                log.reset();
                log.bind(1, std::string(MoneyMoveName(move.kind)));
                log.bind(2, move.panel);
                log.bind(3, move.boothNumber);
                log.bind(4, move.ticket);
                log.bind(5, move.amount);
                log.bind(6, WhenText(move.when));
                log.exec();
            }
        }
        // INSERT OR REPLACE on ID 1 overwrites the single state row, and _SAVED takes the
        // database's current time.
        SQLite::Statement put(conn.Db(),
                              "INSERT OR REPLACE INTO MONEYSTATE (ID, KASSA, KABIN, COUNTERS, "
                              "_SAVED, REVISION, LAST_UNIT) VALUES (1, ?, ?, ?, datetime('now'), "
                              "?, ?)");
        const std::vector<uint8_t> counters = CountersBlob(state.counters);
        // An empty image is still a blob, not NULL.
        static const uint8_t kNothing = 0;
        auto blob = [&](int index, const std::vector<uint8_t>& bytes) {
            // data() of an empty vector may be null, so the address of kNothing is bound with
            // length 0 instead.
            put.bind(index, bytes.empty() ? &kNothing : bytes.data(),
                     static_cast<int>(bytes.size()));
        };
        blob(1, state.kassa);
        blob(2, state.kabin);
        blob(3, counters);
        put.bind(4, revision);
        // The stored mark is the highest unit written, or the previous mark when every unit was
        // skipped.
        put.bind(5, lastUnit);
        put.exec();
        // The running calls are replaced wholesale, so deleting first drops any call that has
        // ended since the last commit.
        conn.Db().exec("DELETE FROM RUNNINGCALL");
        SQLite::Statement call(conn.Db(),
                               "INSERT INTO RUNNINGCALL (PANEL, BOOTH, TICKET, DIGITS, TARIFF, "
                               "ELAPSED, REMAINING, FLAT, NUMBER_LENGTH, ADVANCE_LEFT, "
                               "ADVANCE_TAKEN, OPERATOR, START, KIND) VALUES (?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?)");
        for (const RunningCall& c : state.running) {
            call.reset();
            call.bind(1, c.panel);
            call.bind(2, c.boothNumber);
            call.bind(3, c.ticket);
            call.bind(4, c.digits);
            call.bind(5, c.tariff);
            call.bind(6, c.elapsed);
            call.bind(7, c.remaining);
            call.bind(8, c.flat ? 1 : 0);
            call.bind(9, c.numberLength);
            call.bind(10, c.advanceLeft);
            call.bind(11, c.advanceTaken);
            call.bind(12, c.operatorNumber);
            call.bind(13, WhenText(c.start));
            call.bind(14, KindCode(c.kind));
            call.exec();
        }
        // Nothing above is visible to other connections until this commit.
        transaction.commit();
    } catch (const SQLite::Exception& error) {
        throw EngineError(conn.Where("MONEYSTATE"), error);
    }
}

std::vector<LoggedMove> ReadMoneyLog(Connection& connection) {
    std::vector<LoggedMove> moves;
    auto lock = connection.Lock();
    try {
        SQLite::Statement query(connection.Db(),
                                "SELECT SEQ, KIND, PANEL, BOOTH, TICKET, AMOUNT, _WHEN FROM "
                                "MONEYLOG ORDER BY SEQ");
        while (query.executeStep()) {
            LoggedMove m;
            m.seq = query.getColumn(0).getInt64();
            // An unrecognised kind name reads as a reconcile move rather than failing the whole
            // read.
            m.move.kind = MoneyMoveFromName(query.getColumn(1).getString())
                              .value_or(MoneyMoveKind::kReconcile);
            m.move.panel = static_cast<int16_t>(query.getColumn(2).getInt());
            m.move.boothNumber = static_cast<int16_t>(query.getColumn(3).getInt());
            m.move.ticket = query.getColumn(4).getInt();
            m.move.amount = query.getColumn(5).getInt();
            m.move.when = WhenFromText(query.getColumn(6).getString());
            moves.push_back(std::move(m));
        }
    } catch (const SQLite::Exception& error) {
        throw EngineError(connection.Where("MONEYLOG"), error);
    }
    return moves;
}

}  // namespace miradel

namespace miradel {

std::optional<OpenTurn> FindOpenTurn(Connection& connection, int16_t panel) {
    auto lock = connection.Lock();
    try {
        // The log grows with the office's whole life: each query walks back from its end, or
        // forward from the advance, never the whole of it.
        SQLite::Statement advance(connection.Db(),
                                  "SELECT SEQ, BOOTH, TICKET, AMOUNT FROM MONEYLOG WHERE "
                                  "KIND = 'advance' AND PANEL = ? ORDER BY SEQ DESC LIMIT 1");
        // Takes the panel's newest advance; a panel that has none has no open turn.
        advance.bind(1, panel);
        if (!advance.executeStep()) {
            return std::nullopt;
        }
        const int64_t seq = advance.getColumn(0).getInt64();
        OpenTurn turn;
        turn.boothNumber = static_cast<int16_t>(advance.getColumn(1).getInt());
        turn.ticket = advance.getColumn(2).getInt();
        int64_t taken = advance.getColumn(3).getInt64();
        turn.first = advance.getColumn(3).getInt();
        // Any settle after that advance closes the turn, and top-ups add up. The query has no
        // ORDER BY, which is harmless because a settle anywhere ends the search and a sum ignores
        // order. Example: an advance of 500 at SEQ 10 followed by top-ups of 200 and 100 gives
        // taken 800 and first 500.
        SQLite::Statement after(connection.Db(),
                                "SELECT KIND, AMOUNT FROM MONEYLOG WHERE SEQ > ? AND PANEL = ? "
                                "AND KIND IN ('settle', 'topup')");
        after.bind(1, seq);
        after.bind(2, panel);
        while (after.executeStep()) {
            if (after.getColumn(0).getString() == "settle") {
                return std::nullopt;
            }
            taken += after.getColumn(1).getInt64();
        }
        // A total below zero or above INT32_MAX yields nothing rather than a wrapped amount.
        if (taken < 0 || taken > INT32_MAX) {
            return std::nullopt;
        }
        turn.taken = static_cast<Money>(taken);
        return turn;
    } catch (const SQLite::Exception& error) {
        throw EngineError(connection.Where("MONEYLOG"), error);
    }
}

}  // namespace miradel
