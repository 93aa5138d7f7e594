#include "app/wiring/ledger/MoneyLedger.h"

#include <algorithm>
#include <variant>

#include "store/JournalRows.h"
#include "store/PendingJournal.h"
#include "store/StoreError.h"
#include "store/WriteRetry.h"

namespace miradel {

namespace {

constexpr int64_t kFirstRetryDelayMs = 1000;
constexpr int64_t kLongestRetryDelayMs = 60000;

bool SameTalk(const RunningCall& now, const RunningCall& recorded) {
    return now.panel == recorded.panel && now.ticket == recorded.ticket &&
           now.start == recorded.start && now.digits == recorded.digits &&
           now.tariff == recorded.tariff && now.advanceLeft == recorded.advanceLeft &&
           now.flat == recorded.flat && now.numberLength == recorded.numberLength &&
           now.kind == recorded.kind && now.elapsed >= recorded.elapsed &&
           now.elapsed - recorded.elapsed < kRunningCallRecordSeconds;
}

}  // namespace

MoneyLedger::MoneyLedger(Dependencies deps) : d_(std::move(deps)) {}

void MoneyLedger::Step(JournalStep step) const {
    if (d_.step) {
        d_.step(step);
    }
}

MoneyLedger::Recovery MoneyLedger::Recover() {
    Recovery recovery;
    PendingLoad file = LoadPendingJournal(d_.folder);
    if (!file.error.empty()) {
        recovery.error = file.error;
        return recovery;
    }
    std::optional<StoredMoneyState> stored = d_.journal.Load();
    const JournalMark mark = stored ? stored->mark : JournalMark{};
    if (stored) {
        recovery.state = std::move(stored->state);
    }
    revision_ = mark.revision;
    lastUnit_ = mark.lastUnit;
    if (file.pending) {
        PendingJournal& p = *file.pending;
        // A file of the first format carries no revision: taken as newer, as it always was.
        const bool unknown = p.revision == kUnknownRevision;
        if (unknown || p.revision > mark.revision) {
            for (JournalUnit& unit : p.units) {
                if (unknown) {
                    unit.id = lastUnit_ + 1;
                }
                const bool taken = unit.id <= mark.lastUnit;
                lastUnit_ = std::max(lastUnit_, unit.id);
                if (!taken) {
                    pending_.push_back({std::move(unit), {}});
                }
            }
            recovery.state = std::move(p.state);
            revision_ = std::max(revision_, p.revision);
        } else {
            // The database committed after the file was written, and every unit pending then
            // went with that commit: the file is left over from the hand-over.
            for (const JournalUnit& unit : p.units) {
                if (unit.id > mark.lastUnit) {
                    recovery.error = d_.folder.string() + "/" + kPendingJournalName +
                                     ": движение " + std::to_string(unit.id) +
                                     " в файле старше базы данных, но его нет в базе";
                    pending_.clear();
                    return recovery;
                }
            }
            recovery.stalePendingFile = true;
        }
        recovery.pendingUnits = pending_.size();
        pendingFileWritten_ = true;  // replaced or removed by the first commit
    }
    lastDurable_ = recovery.state;
    return recovery;
}

void MoneyLedger::Accept() {
    accepted_ = true;
}

Durability MoneyLedger::Close() {
    if (!accepted_ || closed_) {
        closed_ = true;
        return Durability::kNotSaved;
    }
    const Durability result = CommitStaged(true, false);
    closed_ = true;
    return result;
}

void MoneyLedger::VisitPending(const std::function<void(const JournalUnit&)>& visit) const {
    for (const Pending& p : pending_) {
        visit(p.unit);
    }
}

int64_t MoneyLedger::HighestPending(std::string_view table, std::string_view field) const {
    int64_t highest = 0;
    for (const Pending& p : pending_) {
        for (const JournalRecord& row : p.unit.rows) {
            const RecordValue* value = row.Field(field);
            if (row.action == RecordAction::kInsert && row.table == table && value &&
                KindOf(*value) == RecordValueKind::kInteger) {
                highest = std::max(highest, std::get<int64_t>(*value));
            }
        }
    }
    return highest;
}

bool MoneyLedger::Stage(JournalRecord record) {
    if (const std::string problem = JournalRecordProblem(record); !problem.empty()) {
        d_.lastError.Set(0, problem);
        d_.log.LogEvent(OperatorLogEvent::kDatabaseError, {"0", problem});
        return false;
    }
    staged_.rows.push_back(std::move(record));
    return true;
}

void MoneyLedger::Note(const MoneyMove& move) {
    staged_.moves.push_back(move);
}

void MoneyLedger::AfterDurable(std::function<void()> action) {
    if (staged_.Empty() && pending_.empty()) {
        action();
        return;
    }
    stagedActions_.push_back({std::move(action), false});
}

void MoneyLedger::AfterCommitted(std::function<void()> action) {
    if (staged_.Empty() && pending_.empty()) {
        action();
        return;
    }
    stagedActions_.push_back({std::move(action), true});
}

bool MoneyLedger::SameEnough(const MoneyState& now) const {
    if (!lastDurable_) {
        return false;
    }
    const MoneyState& was = *lastDurable_;
    if (now.kassa != was.kassa || now.kabin != was.kabin || now.counters != was.counters ||
        now.running.size() != was.running.size()) {
        return false;
    }
    for (std::size_t i = 0; i < now.running.size(); ++i) {
        if (!SameTalk(now.running[i], was.running[i])) {
            return false;
        }
    }
    return true;
}

Durability MoneyLedger::Commit() {
    return CommitStaged(false, true);
}

Durability MoneyLedger::CommitOrWithdraw() {
    const bool staging = !staged_.Empty() || !stagedActions_.empty();
    const Durability result = CommitStaged(false, false);
    if (result == Durability::kNotSaved && staging && accepted_ && !closed_ && !pending_.empty()) {
        // Neither the database nor the file has it, so none of its actions ran: it is as if
        // it never happened.
        pending_.pop_back();
    }
    return result;
}

Durability MoneyLedger::CommitStaged(bool force, bool ask) {
    if (!accepted_ || closed_) {
        return Durability::kNotSaved;
    }
    const bool moved = !staged_.Empty();
    if (moved || !stagedActions_.empty()) {
        staged_.id = ++lastUnit_;
        pending_.push_back({std::move(staged_), std::move(stagedActions_)});
        staged_ = {};
        stagedActions_.clear();
    }
    const MoneyState now = d_.snapshot();
    const bool changed = moved || force || !SameEnough(now);
    if (!changed) {
        if (!failing_ && (!pending_.empty() || pendingFileWritten_)) {
            // Movements left from the last run, or a pending file the database has taken.
            return Flush(now, false, ask);
        }
        RunActions(!failing_);  // actions that waited for nothing new
        return failing_ ? (pendingFileWritten_ ? Durability::kPendingFile : Durability::kNotSaved)
                        : Durability::kCommitted;
    }
    return Flush(now, moved || force, ask);
}

Durability MoneyLedger::Retry() {
    if (!accepted_ || closed_) {
        return Durability::kNotSaved;
    }
    return Flush(d_.snapshot(), true, true);
}

Durability MoneyLedger::Flush(const MoneyState& state, bool urgent, bool ask) {
    std::vector<JournalUnit> units;
    units.reserve(pending_.size());
    for (const Pending& p : pending_) {
        units.push_back(p.unit);
    }
    // Every state made durable, in the database or the file, is newer than the one before.
    const int64_t revision = ++revision_;
    // While the database fails, the talks' progress alone goes to the pending file: only a
    // new movement or the operator's "Повторить" tries the database again at once, so a
    // locked database does not stall the engine every few seconds.
    const int64_t nowMs = d_.engine.NowMs();
    const bool tryDatabase = !failing_ || urgent || nowMs - lastAttemptMs_ >= retryDelayMs_;
    std::string reason;
    if (tryDatabase) {
        lastAttemptMs_ = nowMs;
        try {
            Step(JournalStep::kCommitDatabase);
            d_.journal.Commit(units, state, revision);
            Step(JournalStep::kDatabaseCommitted);
            lastDurable_ = state;
            failing_ = false;
            retryDelayMs_ = kFirstRetryDelayMs;
            RunActions(true);
            pending_.clear();
            // Removing the file is only tidying up: a file left over (a kill here, a power cut
            // before the folder reached the disk) holds units and a state the database has.
            if (pendingFileWritten_ && RemovePendingJournal(d_.folder, [this] {
                                           Step(JournalStep::kPendingUnlinked);
                                       }).empty()) {
                pendingFileWritten_ = false;
                Step(JournalStep::kPendingRemoved);
            }
            return Durability::kCommitted;
        } catch (const StoreError& error) {
            reason = error.what();
            d_.lastError.Set(error.Code(), reason);
            failing_ = true;
        }
    }
    Durability result = Durability::kNotSaved;
    pendingError_ = SavePendingJournal(d_.folder, {units, state, revision});
    if (pendingError_.empty()) {
        pendingFileWritten_ = true;
        Step(JournalStep::kPendingWritten);
        lastDurable_ = state;
        RunActions(false);
        result = Durability::kPendingFile;
    }
    if (tryDatabase) {
        lastReason_ = reason;
        // A new movement that fails is the operator's to know; a talk's progress that fails
        // again in the background is not asked about once more.
        if (urgent && ask && !asking_ && !quietRetry_) {
            AskToRetry(reason);
        }
    }
    return result;
}

std::string MoneyLedger::LastFailure() const {
    return "База данных: " + lastReason_ + "\n" + kPendingJournalName + ": " + pendingError_;
}

void MoneyLedger::RunActions(bool committed) {
    // Taken out first: an action may stage more (it never does today, but must not loop).
    std::vector<std::function<void()>> ready;
    for (Pending& p : pending_) {
        std::vector<Action> waiting;
        for (Action& a : p.actions) {
            if (committed || !a.needsDatabase) {
                ready.push_back(std::move(a.run));
            } else {
                waiting.push_back(std::move(a));
            }
        }
        p.actions = std::move(waiting);
    }
    for (auto& run : ready) {
        run();
    }
}

void MoneyLedger::AskToRetry(const std::string& reason) {
    asking_ = true;
    const LastErrorSlot::Value slot = d_.lastError.Get();
    d_.log.LogEvent(OperatorLogEvent::kDatabaseError, {std::to_string(slot.code), slot.text});
    const PromptRequest question{EngineRetryQuestion(reason), std::string(kWriteRetryCaption),
                                 PromptButtons::YesNo, PromptIcon::Question};
    std::weak_ptr<bool> alive = alive_;
    d_.prompt.AskLater(question, [this, alive](PromptAnswer answer) {
        if (alive.expired()) {
            return;
        }
        d_.engine.Post([this, alive, answer] {
            if (!alive.expired()) {
                Answered(answer);
            }
        });
    });
}

void MoneyLedger::Answered(PromptAnswer answer) {
    if (answer != PromptAnswer::Yes || pending_.empty()) {
        asking_ = false;  // kept for the next movement and the next start
        return;
    }
    quietRetry_ = true;
    const Durability result = Retry();
    quietRetry_ = false;
    if (result == Durability::kCommitted) {
        asking_ = false;
        return;
    }
    // Asked again only after a pause that grows, so an operator (or a console) answering at
    // once cannot spin the engine on a database that stays broken.
    const int64_t delay = retryDelayMs_;
    retryDelayMs_ = std::min(retryDelayMs_ * 2, kLongestRetryDelayMs);
    std::weak_ptr<bool> alive = alive_;
    d_.engine.ScheduleAfter(delay, [this, alive] {
        if (alive.expired()) {
            return;
        }
        if (failing_) {
            AskToRetry(lastReason_);
        } else {
            asking_ = false;
        }
    });
}

}  // namespace miradel
