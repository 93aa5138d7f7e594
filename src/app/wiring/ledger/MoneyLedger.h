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

// A running call's progress is recorded at least this often (seconds of talk).
inline constexpr int32_t kRunningCallRecordSeconds = 5;

class MoneyLedger final : public MoneyMoveSink {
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
    };

    explicit MoneyLedger(Dependencies deps);

    struct Recovery {
        std::optional<MoneyState> state;  // nothing on an office that never committed
        std::size_t pendingUnits = 0;     // movements found in the pending file
        std::string error;                // the pending file is there but unreadable
    };
    // Start-up: the state last made durable (the pending file's, when there is one, is newer
    // than the database's). Commits are refused before this has run.
    Recovery Recover();

    // Staging, during an engine operation.
    void Stage(JournalRow row);
    void Note(const MoneyMove& move) override;
    // Runs `action` once what is staged now is durable (at once when nothing is staged).
    void AfterDurable(std::function<void()> action);
    // Runs `action` once what is staged now is in the database itself, not only in the
    // pending file: a fiscal document is printed only once its journal row can record that it
    // printed.
    void AfterCommitted(std::function<void()> action);

    // End of an engine operation: writes what was staged and the state, when anything moved.
    Durability Commit();
    // "Повторить": the pending movements go to the database again now.
    Durability Retry();

    std::size_t PendingUnits() const { return pending_.size(); }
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

    Durability Flush(const MoneyState& state, bool operatorAsked);
    // Runs the waiting actions that may run now: all once the database has the units, the
    // others once the pending file has them.
    void RunActions(bool committed);
    void AskToRetry(const std::string& reason);
    void Answered(PromptAnswer answer);
    bool SameEnough(const MoneyState& now) const;

    Dependencies d_;
    bool recovered_ = false;
    JournalUnit staged_;
    std::vector<Action> stagedActions_;
    std::deque<Pending> pending_;
    std::optional<MoneyState> lastDurable_;
    bool pendingFileWritten_ = false;
    bool failing_ = false;
    bool asking_ = false;      // a retry question is out (or about to be asked again)
    bool quietRetry_ = false;  // the operator's retry: a failure asks again later, not now
    std::string lastReason_;
    int64_t lastAttemptMs_ = 0;
    int64_t retryDelayMs_ = 1000;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace miradel
