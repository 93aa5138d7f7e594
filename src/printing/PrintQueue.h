#pragma once
// The print queue of the fiscal register, shared by the producers (engine and window threads)
// and the one fiscal worker.
//
// Producers push whole documents under the queue's lock, so a worker never sees half of one.
// The worker takes records only through ReportAndTake, the one call that reports the register
// state to the status line and pops the next record; ReportStatus is the report-only form.
// The status line and the operator log are called outside the queue's lock, so a producer is
// never held up by them, and they are called on the worker's thread: the window side of
// ProgramStatusSink must hand the text over to its own thread without waiting.
//
// A document the worker gives up waits, whole and in order, in the set-aside list until the
// operator sends it back to the front of the queue or drops it. PrintJobEvents tells the
// office's print-job journal what happens to journaled documents.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "common/OperatorLogSink.h"
#include "common/ProgramStatus.h"
#include "printing/DataCheck.h"

namespace miradel {

inline constexpr const char* kFiscalErrorPrefix = "Ошибка ККМ - ";
inline constexpr const char* kStateNormal = "Состояние программы - Норма";
inline constexpr const char* kStateAutonomousFiscal = "Состояние программы - Автоном!!!";

// Why a document was set aside, as the worker tells it.
struct SetAsideNote {
    int code = 0;        // the register's last result
    std::string error;   // e.g. "Ошибка ККМ - 10 (Ошибка закр. чека)"
    LocalDateTime when;  // when it was set aside
    std::vector<std::string> lines;  // the document as text, for showing
};

// A document in the set-aside list, as the operator sees it.
struct SetAsideEntry {
    int64_t id = 0;  // the list's own number, for a retry or a drop
    int64_t jobId = 0;
    int32_t receiptNumber = 0;  // that of the document's end record
    SetAsideNote note;
};

// What the office's print-job journal hears about journaled documents (jobId != 0).
// Started, Done and SetAside come on the worker's thread; Requeued and Dropped on the thread
// of the operator's command.
class PrintJobEvents {
  public:
    virtual ~PrintJobEvents() = default;
    // The worker is about to send the first record of the document; registerCount is the
    // register's document count before it, -1 when the register cannot tell.
    virtual void Started(int64_t jobId, int32_t registerCount) = 0;
    // The register confirmed the whole document: its end-of-document record is done, or a
    // resumed document was found already printed.
    virtual void Done(int64_t jobId) = 0;
    // The worker gave the document up (the register kept refusing it, or the operator
    // cancelled its failing operation); it waits, whole, in the set-aside list.
    virtual void SetAside(int64_t jobId, const std::string& error) = 0;
    // The operator sent a set-aside document back to the front of the queue.
    virtual void Requeued(int64_t jobId) = 0;
    // The operator dropped a set-aside document: it will not be printed.
    virtual void Dropped(int64_t jobId) = 0;
};

class PrintQueue {
  public:
    struct Dependencies {
        ProgramStatusSink& status;
        OperatorLogSink& operatorLog;
        // The main window's autonomous mark; may be empty (never autonomous).
        std::function<bool()> autonomous;
    };

    explicit PrintQueue(Dependencies deps);
    PrintQueue(const PrintQueue&) = delete;
    PrintQueue& operator=(const PrintQueue&) = delete;

    // The print-job journal: gives a document that has no job yet its job before it is
    // queued (0 when the journal refused it). Set once, before any producer pushes.
    using Journal = std::function<int64_t(const CheckQueue& document)>;
    void SetJournal(Journal journal) { journal_ = std::move(journal); }

    // Producers: one document, appended in one go.
    void Push(CheckQueue document);
    void Push(std::unique_ptr<DataCheck> record);

    // Worker, report-and-take: shows "Ошибка ККМ - N" and logs event 3 on every call while
    // lastResult is an error, or clears a shown error; then pops the next record (null when
    // the queue is empty).
    std::unique_ptr<DataCheck> ReportAndTake(int lastResult);
    // Worker, report-only: shows an error only when none is shown yet, logs nothing.
    // holdsRecord: the worker still holds a record it has not finished.
    void ReportStatus(int lastResult, bool holdsRecord);

    // Worker: the records queued after `taken` that belong to its document, up to and
    // including the one that ends it; none when `taken` ended its document.
    CheckQueue TakeRestOfDocument(const DataCheck& taken);

    // Worker, at its end: records taken but not finished go back before everything else.
    void GiveBack(CheckQueue records);

    // The print-job journal's listener; may stay null.
    void SetJobEvents(PrintJobEvents* events) { events_ = events; }
    // Worker: forwarded to the listener for journaled documents (jobId != 0).
    void JobStarted(int64_t jobId, int32_t registerCount);
    void JobDone(int64_t jobId);

    // Worker: a document the register kept refusing goes, whole and in order, to the
    // set-aside list; the error is logged (event 3) and stays on the status line until the
    // list is empty. Returns the document's id in the list.
    int64_t SetAside(CheckQueue document, SetAsideNote note);
    // Any thread: the list, oldest first.
    std::vector<SetAsideEntry> SetAsideList() const;
    std::size_t SetAsideCount() const;
    // The operator: the document goes back to the front of the queue and is printed afresh.
    // False when no document has that id.
    bool Retry(int64_t id);
    // The operator: the document is given up and will not be printed.
    bool Drop(int64_t id);

    bool Empty() const;
    std::size_t Size() const;  // records
    // Whole documents queued (records that end one: an end of document, a drawer pulse).
    std::size_t DocumentCount() const;
    bool ErrorShown() const;
    // Any thread: the worker's last report had an error (its last result, or a record it
    // could not finish): it is stuck on a document the register refuses, or waits for the
    // register to answer.
    bool WorkerFailing() const;
    // Drops every queued record (the office at exit, tests).
    void Clear();

  private:
    struct SetAsideDocument {
        SetAsideEntry entry;
        CheckQueue records;
    };

    void Report(int lastResult, bool holdsRecord, bool take);
    std::optional<int> StandingSetAsideCode() const;
    // Takes the document out of the list; an entry with id 0 when none has that id.
    SetAsideDocument Remove(int64_t id);

    Dependencies deps_;
    Journal journal_;
    std::atomic<PrintJobEvents*> events_{nullptr};
    mutable std::mutex queueMutex_;
    CheckQueue queue_;
    mutable std::mutex statusMutex_;  // serialises reports; producers never take it
    bool errorShown_ = false;
    std::atomic<bool> workerFailing_{false};
    mutable std::mutex asideMutex_;
    std::vector<SetAsideDocument> setAside_;
    int64_t nextAsideId_ = 1;
};

}  // namespace miradel
