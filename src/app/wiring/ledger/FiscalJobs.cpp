/*
 * Ties fiscal documents to the print-job journal. Each document gets an id from one counter under
 * idMutex_, and its row is either staged with a ledger movement or written directly. The printer's
 * progress is then written back as job states. The counter starts from the journal's highest id;
 * if that read fails, it is taken again lazily. lastOfEarlierRuns_ separates jobs left by earlier
 * runs, which OfferUnfinished puts back on the queue, from jobs this run queued itself.
 */
#include "app/wiring/ledger/FiscalJobs.h"

#include <algorithm>

#include "printing/DocumentCodec.h"
#include "printing/DocumentText.h"
#include "store/PrintJournal.h"
#include "store/StoreError.h"

namespace miradel {

namespace {

void MarkRecords(CheckQueue& document, int64_t jobId) {
    // Every record carries the job id, so states reported for the records can reach their journal
    // row.
    document.ForEachMutable([jobId](DataCheck& r) { r.jobId = jobId; });
}

}  // namespace

FiscalJobs::FiscalJobs(TDMInfo& dm, PrintQueue& queue, std::function<void(const std::string&)> note,
                       std::function<void(int64_t, int)> changed)
    : dm_(dm), queue_(queue), note_(std::move(note)), changed_(std::move(changed)) {
    try {
        lastId_ = LastPrintJobId(dm_.APPD_MAIN());
        idsKnown_ = true;
    } catch (const StoreError&) {
        // Asked again at the first document; the earlier run's jobs then count as unknown.
    }
    // When the read failed, this copies lastId_'s starting value; NextId overwrites both once the
    // journal answers.
    lastOfEarlierRuns_ = lastId_;
}

void FiscalJobs::TakeIdsUpTo(int64_t highest) {
    std::lock_guard lock(idMutex_);
    // Each value only rises, so an id lower than those already known changes nothing.
    pendingIds_ = std::max(pendingIds_, highest);
    lastId_ = std::max(lastId_, pendingIds_);
    lastOfEarlierRuns_ = std::max(lastOfEarlierRuns_, pendingIds_);
}

int64_t FiscalJobs::NextId() {
    std::lock_guard lock(idMutex_);
    if (!idsKnown_) {
        // Ids reserved through TakeIdsUpTo outrank a lower journal maximum: a journal maximum of
        // 40 and a reservation of 45 make the next id 46. A store error here reaches the caller.
        lastId_ = std::max(LastPrintJobId(dm_.APPD_MAIN()), pendingIds_);
        lastOfEarlierRuns_ = lastId_;
        idsKnown_ = true;
    }
    return ++lastId_;
}

void FiscalJobs::QueueWithMovement(LedgerPort& ledger, CheckQueue document) {
    int64_t id = 0;
    try {
        id = NextId();
    } catch (const StoreError& error) {
        if (note_) {
            note_(std::string("Документ ККМ поставлен в очередь без записи в журнале: ") +
                  error.what());
        }
    }
    // Id 0 means the counter failed. The document is still queued, but it has no journal row and
    // no job marks.
    if (id != 0) {
        MarkRecords(document, id);
        ledger.Stage(
            RecordOf(PrintJobRow{id, DocumentReceipt(document), EncodeDocument(document)}));
    }
    auto held = std::make_shared<CheckQueue>(std::move(document));
    // The document reaches the printer only from the ledger's after-commit callback, and the
    // callback holds it in shared storage until then.
    ledger.AfterCommitted([this, held] { queue_.Push(std::move(*held)); });
}

int64_t FiscalJobs::Journal(const CheckQueue& document) {
    try {
        const int64_t id = NextId();
        AddPrintJob(dm_.APPD_MAIN(),
                    PrintJobRow{id, DocumentReceipt(document), EncodeDocument(document)});
        return id;
    } catch (const StoreError& error) {
        if (note_) {
            note_(std::string("Документ ККМ поставлен в очередь без записи в журнале: ") +
                  error.what());
        }
        // 0 tells the caller that no journal row exists; Mark ignores that id.
        return 0;
    }
}

std::size_t FiscalJobs::OfferUnfinished() {
    std::vector<PrintJob> jobs;
    try {
        jobs = UnfinishedPrintJobs(dm_.APPD_MAIN());
    } catch (const StoreError& error) {
        if (note_) {
            note_(std::string("Ошибка чтения ненапечатанных документов ККМ: ") + error.what());
        }
        return 0;
    }
    std::size_t offered = 0;
    for (PrintJob& job : jobs) {
        if (job.id > lastOfEarlierRuns_) {
            continue;  // queued by this run, and so in the queue already
        }
        std::optional<CheckQueue> document = DecodeDocument(job.document);
        if (!document || document->Empty()) {
            if (note_) {
                note_("Документ ККМ " + std::to_string(job.id) +
                      " в журнале не читается; он оставлен в журнале");
            }
            continue;
        }
        MarkRecords(*document, job.id);
        // Set-aside jobs go back to the queue's set-aside list with their error and their
        // non-empty texts, and are not counted as offered.
        if (job.state == PrintJobState::kSetAside) {
            SetAsideNote note;
            note.error = job.error;
            document->ForEach([&note](const DataCheck& r) {
                if (!r.text.empty()) {
                    note.lines.push_back(r.text);
                }
            });
            queue_.SetAside(std::move(*document), std::move(note));
            continue;
        }
        // A job that had started printing is flagged as resumed and given the register count
        // stored when it started.
        if (job.state == PrintJobState::kStarted) {
            const int32_t before = job.registerCount;
            document->ForEachMutable([before](DataCheck& r) {
                r.resumed = true;
                r.registerCountBefore = before;
            });
        }
        queue_.Push(std::move(*document));
        ++offered;
    }
    return offered;
}

void FiscalJobs::Mark(int64_t jobId, int state, int32_t registerCount, const std::string& error) {
    // Documents that never got a journal row carry id 0 and have nothing to mark.
    if (jobId == 0) {
        return;
    }
    try {
        // State writes use the worker connection, and changed_ hears of a state only after its
        // write succeeded.
        SetPrintJobState(dm_.APPD_THREAD(), jobId, static_cast<PrintJobState>(state), registerCount,
                         error);
        if (changed_) {
            changed_(jobId, state);
        }
    } catch (const StoreError& e) {
        if (note_) {
            note_("Документ ККМ " + std::to_string(jobId) +
                  ": ошибка записи его состояния: " + e.what());
        }
    }
}

void FiscalJobs::Started(int64_t jobId, int32_t registerCount) {
    Mark(jobId, static_cast<int>(PrintJobState::kStarted), registerCount, {});
}

void FiscalJobs::Done(int64_t jobId) {
    // Only Started stores a register count; the other states pass -1.
    Mark(jobId, static_cast<int>(PrintJobState::kDone), -1, {});
}

void FiscalJobs::SetAside(int64_t jobId, const std::string& error) {
    Mark(jobId, static_cast<int>(PrintJobState::kSetAside), -1, error);
}

void FiscalJobs::Requeued(int64_t jobId) {
    Mark(jobId, static_cast<int>(PrintJobState::kQueued), -1, {});
}

void FiscalJobs::Dropped(int64_t jobId) {
    Mark(jobId, static_cast<int>(PrintJobState::kDropped), -1, {});
}

}  // namespace miradel
