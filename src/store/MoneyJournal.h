#pragma once
// The money journal: the office's money state (the till's counters, every booth's record, the
// receipt counters and the talks under way) kept in the call office database together with
// the rows each money movement writes (call records, advance log, unclaimed balances) and a
// log of the movements themselves. One movement is one transaction: after a crash at any
// instant the office finds the state either before or after it, never a mix.
//
// The state files kassa.dat, kabin.cfg and app.cfg stay the images the office and its tools
// read; at start-up the journal's state wins over them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/MoneyRecords.h"
#include "store/JournalRecordWriter.h"
#include "store/JournalRows.h"
#include "store/TDMInfo.h"

namespace SQLite {
class Database;
}

namespace miradel {

// The rows and movements of one money movement, written together or not at all. Its id, given
// by the office in increasing order, is what the database remembers of it: a unit handed over
// twice (from money.pending after a kill) is written once.
struct JournalUnit {
    int64_t id = 0;
    std::vector<JournalRecord> rows;  // each checked against the catalogue (JournalRows.h)
    std::vector<MoneyMove> moves;

    bool Empty() const { return rows.empty() && moves.empty(); }
    friend bool operator==(const JournalUnit&, const JournalUnit&) = default;
};

// The office's money state as the journal keeps it.
struct MoneyState {
    std::vector<uint8_t> kassa;                         // the kassa.dat image
    std::vector<uint8_t> kabin;                         // the kabin.cfg image
    std::vector<std::pair<int32_t, int32_t>> counters;  // app.cfg counters: offset, value
    std::vector<RunningCall> running;                   // by panel

    friend bool operator==(const MoneyState&, const MoneyState&) = default;
};

// Where a journal stands: the revision of its state (every state made durable, in the database
// or in money.pending, has a higher one than the state before) and the last unit it took.
struct JournalMark {
    int64_t revision = 0;
    int64_t lastUnit = 0;

    friend bool operator==(const JournalMark&, const JournalMark&) = default;
};

struct StoredMoneyState {
    MoneyState state;
    JournalMark mark;
};

// SQL that creates the journal's tables in the call office database (schema version 4).
void CreateMoneyJournalTables(SQLite::Database& db);
// Schema 2 to 3: the state's revision and the last unit taken.
void AddMoneyJournalMark(SQLite::Database& db);
// Schema 3 to 4: the kind of the booth of each talk under way (the talks recorded before it
// were all the automatic booth's).
void AddRunningCallKind(SQLite::Database& db);

// The journal on a database; tests put a faulty one in its place.
class MoneyJournalStore {
  public:
    virtual ~MoneyJournalStore() = default;
    // The state last committed with its mark; nothing on an office that never committed one.
    // Throws StoreError when the database cannot be read.
    virtual std::optional<StoredMoneyState> Load() = 0;
    // Writes the rows and movements of every unit it has not taken yet (an id above its last
    // unit), in order, and then the state with its revision, in one transaction. Throws
    // StoreError with the engine's message when anything fails; nothing is written then.
    virtual void Commit(const std::vector<JournalUnit>& units, const MoneyState& state,
                        int64_t revision) = 0;
};

class MoneyJournal final : public MoneyJournalStore {
  public:
    explicit MoneyJournal(TDMInfo& dm) : dm_(dm), records_(dm) {}
    std::optional<StoredMoneyState> Load() override;
    void Commit(const std::vector<JournalUnit>& units, const MoneyState& state,
                int64_t revision) override;

  private:
    TDMInfo& dm_;
    JournalRecordWriter records_;
};

// The turn a booth's panel still holds by the movement log: the last advance the panel took
// that no settlement of the panel followed, and the top-ups since. Start-up resumes a booth
// with it, so the booth keeps its receipt number and what the client paid in.
struct OpenTurn {
    int32_t ticket = 0;
    int16_t boothNumber = 0;
    Money taken = 0;  // the advance and its top-ups
    Money first = 0;  // the advance alone

    friend bool operator==(const OpenTurn&, const OpenTurn&) = default;
};
// Nothing when the log holds no such advance (a booth switched on before the journal
// existed). Throws StoreError when the log cannot be read.
std::optional<OpenTurn> FindOpenTurn(Connection& connection, int16_t panel);

// The movement log, oldest first (tools and tests).
struct LoggedMove {
    int64_t seq = 0;
    MoneyMove move;
};
std::vector<LoggedMove> ReadMoneyLog(Connection& connection);

}  // namespace miradel
