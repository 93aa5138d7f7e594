#pragma once
// The engine side of the money journal. While a booth or the cash desk moves money, the rows
// and movements it writes are staged here, and what it prints waits here; at the end of the
// engine operation Commit writes them with the office's money state in one transaction. Only
// then is the movement acknowledged and its receipt printed.
//
// When the database refuses (locked, damaged, full), the movement is kept in a pending list,
// saved to its own file beside the database (durable too, so its receipt prints), and the
// operator is asked whether to try again — asked without making the engine wait, so the
// booths go on metering. "Повторить" tries again in order; "Отмена" keeps the list for the
// next movement and the next start. Nothing is dropped silently.
//
// Every unit gets an id and every durable state a revision, both increasing, and the database
// records them with the units: handing money.pending over to the database is idempotent, so a
// kill or a power cut between the commit and the file's removal never writes a movement twice
// nor brings an older state back.
//
// Threads: everything runs on the engine thread; the prompt's answer comes back through the
// engine's scheduler.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/LedgerPort.h"
#include "common/MoneyRecords.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/Scheduler.h"
#include "store/LastError.h"
#include "store/MoneyJournal.h"

namespace miradel {

enum class Durability {
    kCommitted,    // in the database
    kPendingFile,  // in the pending file; the database gets it later
    kNotSaved,     // only in memory: neither the database nor the pending file took it
};

// A running call's progress is recorded at least this often (seconds of talk): every second
// of talk a kill can cut is billed at the next start.
inline constexpr int32_t kRunningCallRecordSeconds = 1;

// The steps of making money durable, for a test or a crash probe to stop the office at: what
// a kill (or a power cut) there leaves must come back whole. At kCommitDatabase the hook may
// throw StoreError, as a database that refuses would.
enum class JournalStep {
    kCommitDatabase,  // the transaction is about to be written
    kDatabaseCommitted,
    kPendingWritten,   // money.pending rewritten (renamed into place)
    kPendingUnlinked,  // money.pending removed, the folder not synced yet
    kPendingRemoved,   // the removal synced
};

class MoneyLedger final : public LedgerPort {
  public:
    struct Dependencies {
        MoneyJournalStore& journal;
        std::filesystem::path folder;  // where the pending file lives
        // The office's money state now (engine thread).
        std::function<MoneyState()> snapshot;
        OperatorPrompt& prompt;
        OperatorLogSink& log;
        LastErrorSlot& lastError;
        Scheduler& engine;
        std::function<void(JournalStep)> step{};  // fault injection; empty in the office
    };

    explicit MoneyLedger(Dependencies deps);

    struct Recovery {
        std::optional<MoneyState> state;  // nothing on an office that never committed
        std::size_t pendingUnits = 0;     // movements found in the pending file, not yet in
                                          // the database
        bool stalePendingFile = false;    // a pending file whose units the database has
        std::string error;                // the pending file is there but cannot be taken
    };
    // Start-up: the state last made durable (the pending file's, when its revision is newer
    // than the database's) and the pending units the database does not have. Writes nothing:
    // commits are refused until Accept.
    Recovery Recover();
    // The start-up took the recovered state: commits are made from now on (the first one
    // hands the pending units over).
    void Accept();
    // The office stops: the state as it is now (the talks under way with every second
    // metered) is committed whether or not it changed, and nothing more after it — the
    // teardown of the booths must not look like their talks ended.
    Durability Close();

    // Staging, during an engine operation.
    // (LedgerPort) A record that does not fit the catalogue is refused and reported as a
    // database error: the last-error slot and the operator log's kDatabaseError.
    bool Stage(JournalRecord record) override;
    void Note(const MoneyMove& move) override;
    void AfterDurable(std::function<void()> action) override;
    void AfterCommitted(std::function<void()> action) override;

    // End of an engine operation: writes what was staged and the state, when anything moved.
    Durability Commit();
    // End of an operator's movement at the desk (an advance, a top-up, a settlement, a
    // collection): like Commit, but when neither the database nor the pending file takes it,
    // it is withdrawn — its rows, movements and waiting actions dropped, no question asked —
    // and kNotSaved tells the caller to undo it in memory and tell the operator.
    Durability CommitOrWithdraw();
    // "Повторить": the pending movements go to the database again now.
    Durability Retry();

    // Why the last movement that was not saved was not: the database's and the pending
    // file's reasons.
    std::string LastFailure() const;

    std::size_t PendingUnits() const { return pending_.size(); }
    // Visits the movements waiting for the database, in the order they were made: at start-up
    // the ones money.pending held, which reach the database only with the first commit after
    // Accept.
    void VisitPending(const std::function<void(const JournalUnit&)>& visit) const;
    // The highest integer `field` of the new rows of `table` that wait for the database (0
    // when none): ids an earlier run gave out and the database does not show yet.
    int64_t HighestPending(std::string_view table, std::string_view field) const;
    // The last durable state (the files are checked against it at start-up).
    const std::optional<MoneyState>& LastDurable() const { return lastDurable_; }

  private:
    struct Action {
        std::function<void()> run;
        bool needsDatabase = false;
    };
    struct Pending {
        JournalUnit unit;
        std::vector<Action> actions;
    };

    Durability CommitStaged(bool force, bool ask);
    Durability Flush(const MoneyState& state, bool urgent, bool ask);
    // Runs the waiting actions that may run now: all once the database has the units, the
    // others once the pending file has them.
    void RunActions(bool committed);
    void AskToRetry(const std::string& reason);
    void Answered(PromptAnswer answer);
    bool SameEnough(const MoneyState& now) const;
    void Step(JournalStep step) const;

    Dependencies d_;
    bool accepted_ = false;
    bool closed_ = false;
    JournalUnit staged_;
    std::vector<Action> stagedActions_;
    std::deque<Pending> pending_;
    std::optional<MoneyState> lastDurable_;
    int64_t lastUnit_ = 0;  // the last id given to a unit
    int64_t revision_ = 0;  // the revision of the last state made durable (or tried)
    bool pendingFileWritten_ = false;
    bool failing_ = false;
    bool asking_ = false;      // a retry question is out (or about to be asked again)
    bool quietRetry_ = false;  // the operator's retry: a failure asks again later, not now
    std::string lastReason_;
    std::string pendingError_;  // why the pending file was last not written
    int64_t lastAttemptMs_ = 0;
    int64_t retryDelayMs_ = 1000;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace miradel
