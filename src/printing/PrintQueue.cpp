/*
 * Keeps the register's print queue and the set-aside list behind three separate locks: queueMutex_
 * for queued records, statusMutex_ for status reports and asideMutex_ for given-up documents. A
 * producer's document is journalled first, then appended in one go; the worker reports the
 * register state and then pops through ReportAndTake, and gathers the rest of a document with
 * TakeRestOfDocument. A given-up document moves whole into the set-aside list, where Retry puts it
 * back at the front of the queue and Drop discards it; the job-event listener hears of each step
 * when the document has a job.
 */
#include "printing/PrintQueue.h"

#include <algorithm>
#include <string>
#include <utility>

#include "printing/DocumentText.h"

namespace miradel {

namespace {

// Scans every record and keeps the first nonzero jobId, so jobs 0, 7, 9 give 7; 0 when no record
// has one.
int64_t JobOf(const CheckQueue& document) {
    int64_t job = 0;
    document.ForEach([&](const DataCheck& record) { job = job != 0 ? job : record.jobId; });
    return job;
}

}  // namespace

PrintQueue::PrintQueue(Dependencies deps) : deps_(std::move(deps)) {}

void PrintQueue::Push(CheckQueue document) {
    const DataCheck* first = document.Front();
    // Only a non-empty document whose first record has no job yet is journalled, and only while a
    // journal is set; a journal answer of 0 leaves every record at jobId 0.
    if (journal_ && first != nullptr && first->jobId == 0) {
        // Journalled outside the queue's lock: the worker keeps taking records meanwhile.
        if (const int64_t job = journal_(document); job != 0) {
            // Every record gets the same job, which is what lets TakeRestOfDocument stop exactly
            // at the next job's records.
            document.ForEachMutable([job](DataCheck& r) { r.jobId = job; });
        }
    }
    std::lock_guard lock(queueMutex_);
    queue_.Append(std::move(document));
}

void PrintQueue::Push(std::unique_ptr<DataCheck> record) {
    std::lock_guard lock(queueMutex_);
    queue_.Push(std::move(record));
}

std::unique_ptr<DataCheck> PrintQueue::ReportAndTake(int lastResult) {
    // The report runs before the queue's lock is taken, so a producer is not held up by the status
    // line or the log.
    Report(lastResult, false, true);
    std::lock_guard lock(queueMutex_);
    return queue_.Pop();
}

void PrintQueue::ReportStatus(int lastResult, bool holdsRecord) {
    Report(lastResult, holdsRecord, false);
}

void PrintQueue::Report(int lastResult, bool holdsRecord, bool take) {
    std::lock_guard lock(statusMutex_);
    const bool autonomous = deps_.autonomous && deps_.autonomous();
    // A held record counts as an error even when lastResult is 0 or -1; -1 is treated as no error,
    // like 0, so 5 is an error and -1 is not.
    const bool error = (lastResult != 0 && lastResult != -1) || holdsRecord;
    workerFailing_ = error;
    if (error) {
        // A take shows and logs the error on every call; a report-only call shows it just once,
        // until it is cleared.
        if (take || !errorShown_) {
            const std::string text = kFiscalErrorPrefix + std::to_string(lastResult);
            deps_.status.ShowProgramState(text, StateColour::Red, autonomous);
            errorShown_ = true;
            if (take) {
                deps_.operatorLog.LogEvent(OperatorLogEvent::kError, {text});
            }
        }
        return;
    }
    // A set-aside document is an error that stands until the operator deals with it; it was
    // logged when it was set aside.
    if (const auto standing = StandingSetAsideCode()) {
        if (!errorShown_) {
            const std::string text = kFiscalErrorPrefix + std::to_string(*standing);
            deps_.status.ShowProgramState(text, StateColour::Red, autonomous);
            errorShown_ = true;
        }
        return;
    }
    // Nothing is shown, so nothing needs clearing; otherwise the line is reset once, to the
    // autonomous state (red and logged) or to normal.
    if (!errorShown_) {
        return;
    }
    errorShown_ = false;
    if (autonomous) {
        deps_.status.ShowProgramState(kStateAutonomousFiscal, StateColour::Red, true);
        deps_.operatorLog.LogEvent(OperatorLogEvent::kError, {kStateAutonomousFiscal});
    } else {
        deps_.status.ShowProgramState(kStateNormal, StateColour::Black, false);
    }
}

CheckQueue PrintQueue::TakeRestOfDocument(const DataCheck& taken) {
    CheckQueue rest;
    // Checked before the lock is taken: an ended record has no rest.
    if (EndsDocument(taken)) {
        return rest;
    }
    std::lock_guard lock(queueMutex_);
    // A journaled document never runs into the next job, even one that lacks its end.
    for (const DataCheck* head = queue_.Front(); head && head->jobId == taken.jobId;
         head = queue_.Front()) {
        // Stops at an empty queue or the first record of another job; a taken record with jobId 0
        // gathers the following unjournalled records until one ends a document.
        std::unique_ptr<DataCheck> next = queue_.Pop();
        const bool ended = EndsDocument(*next);
        rest.Push(std::move(next));
        if (ended) {
            break;
        }
    }
    return rest;
}

void PrintQueue::GiveBack(CheckQueue records) {
    std::lock_guard lock(queueMutex_);
    // The records go ahead of everything queued, so the worker takes them before any later
    // document.
    queue_.Prepend(std::move(records));
}

void PrintQueue::JobStarted(int64_t jobId, int32_t registerCount) {
    if (PrintJobEvents* events = events_; events && jobId != 0) {
        events->Started(jobId, registerCount);
    }
}

void PrintQueue::JobDone(int64_t jobId) {
    if (PrintJobEvents* events = events_; events && jobId != 0) {
        events->Done(jobId);
    }
}

int64_t PrintQueue::SetAside(CheckQueue document, SetAsideNote note) {
    SetAsideDocument aside;
    aside.entry.jobId = JobOf(document);
    aside.entry.receiptNumber = DocumentReceipt(document);
    aside.entry.note = std::move(note);
    // Whatever the worker found out at start-up about a resumed document is settled now: a
    // retry prints it as a new document.
    CheckQueue records;
    while (auto record = document.Pop()) {
        record->resumed = false;
        record->registerCountBefore = -1;
        records.Push(std::move(record));
    }
    aside.records = std::move(records);
    const std::string logged = aside.entry.note.error + ", документ № " +
                               std::to_string(aside.entry.receiptNumber) + " отложен";
    // Copied before the move, because aside is moved into setAside_.
    const int64_t jobId = aside.entry.jobId;
    const std::string error = aside.entry.note.error;
    int64_t id = 0;
    {
        std::lock_guard lock(asideMutex_);
        // Ids start at 1 and only grow, so 0 never names an entry and Remove can use it to mean
        // not found.
        id = aside.entry.id = nextAsideId_++;
        setAside_.push_back(std::move(aside));
    }
    // The log and the event are called outside asideMutex_.
    deps_.operatorLog.LogEvent(OperatorLogEvent::kError, {logged});
    if (PrintJobEvents* events = events_; events && jobId != 0) {
        events->SetAside(jobId, error);
    }
    return id;
}

std::vector<SetAsideEntry> PrintQueue::SetAsideList() const {
    std::lock_guard lock(asideMutex_);
    std::vector<SetAsideEntry> list;
    for (const SetAsideDocument& aside : setAside_) {
        list.push_back(aside.entry);
    }
    return list;
}

std::size_t PrintQueue::SetAsideCount() const {
    std::lock_guard lock(asideMutex_);
    return setAside_.size();
}

std::optional<int> PrintQueue::StandingSetAsideCode() const {
    std::lock_guard lock(asideMutex_);
    if (setAside_.empty()) {
        return std::nullopt;
    }
    // Only the newest entry's code counts: with codes 10 then 3 in the list, 3 is shown.
    return setAside_.back().entry.note.code;
}

PrintQueue::SetAsideDocument PrintQueue::Remove(int64_t id) {
    std::lock_guard lock(asideMutex_);
    const auto found = std::find_if(setAside_.begin(), setAside_.end(),
                                    [id](const SetAsideDocument& d) { return d.entry.id == id; });
    if (found == setAside_.end()) {
        return {};
    }
    SetAsideDocument taken = std::move(*found);
    setAside_.erase(found);
    return taken;
}

bool PrintQueue::Retry(int64_t id) {
    SetAsideDocument aside = Remove(id);
    // An id of 0 is Remove's empty entry, meaning no document had that id.
    if (aside.entry.id == 0) {
        return false;
    }
    // The journal hears of it before the worker can take it.
    if (PrintJobEvents* events = events_; events && aside.entry.jobId != 0) {
        events->Requeued(aside.entry.jobId);
    }
    std::lock_guard lock(queueMutex_);
    // Put in front of everything queued, so the retried document prints before anything pushed
    // meanwhile.
    queue_.Prepend(std::move(aside.records));
    return true;
}

bool PrintQueue::Drop(int64_t id) {
    SetAsideDocument aside = Remove(id);
    if (aside.entry.id == 0) {
        return false;
    }
    if (PrintJobEvents* events = events_; events && aside.entry.jobId != 0) {
        events->Dropped(aside.entry.jobId);
    }
    return true;
}

bool PrintQueue::Empty() const {
    std::lock_guard lock(queueMutex_);
    return queue_.Empty();
}

std::size_t PrintQueue::DocumentCount() const {
    std::lock_guard lock(queueMutex_);
    std::size_t documents = 0;
    // Only records that end a document are counted, so a record pushed alone without an end adds
    // nothing.
    queue_.ForEach([&documents](const DataCheck& r) { documents += EndsDocument(r) ? 1 : 0; });
    return documents;
}

std::size_t PrintQueue::Size() const {
    std::lock_guard lock(queueMutex_);
    return queue_.Size();
}

bool PrintQueue::ErrorShown() const {
    std::lock_guard lock(statusMutex_);
    return errorShown_;
}

bool PrintQueue::WorkerFailing() const {
    // Read without statusMutex_, as workerFailing_ is atomic; it may trail a report still in
    // progress.
    return workerFailing_;
}

void PrintQueue::Clear() {
    std::lock_guard lock(queueMutex_);
    queue_.Clear();
}

}  // namespace miradel
