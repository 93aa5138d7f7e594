#pragma once
// The fiscal register's documents through the print-job journal. A document printed for a
// money movement is journalled in the movement's transaction and queued once the database has
// it; any other document (reports, registrations, collection printouts) is journalled on its
// own before it is queued. The worker tells when it starts a document, when the register
// confirmed it, and when it set it aside; at the next start the unfinished ones are offered
// again, those that may have printed marked so that the worker asks the register first.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/LedgerPort.h"
#include "printing/PrintQueue.h"
#include "store/TDMInfo.h"

namespace miradel {

class FiscalJobs final : public PrintJobEvents {
  public:
    // `note` tells the engineer what could not be journalled (any thread; may be empty);
    // `changed` hears each state the worker records (its thread; may be empty).
    FiscalJobs(TDMInfo& dm, PrintQueue& queue, std::function<void(const std::string&)> note,
               std::function<void(int64_t jobId, int state)> changed = {});

    // Engine thread, during a money movement.
    void QueueWithMovement(LedgerPort& ledger, CheckQueue document);
    // Any thread, for the print queue: journals a document queued on its own (reports,
    // registrations, collection printouts) in its own transaction and gives its job; 0 when
    // the journal refused it (the document is still printed, a report is better printed than
    // lost, and the refusal noted).
    int64_t Journal(const CheckQueue& document);

    // Start-up, before anything is queued: the highest id of the documents an earlier run left
    // in money.pending. They reach the journal with the first commit, so their ids are taken,
    // and they count as the earlier run's: OfferUnfinished offers them again.
    void TakeIdsUpTo(int64_t highest);

    // Start-up, after the worker was started: what an earlier run left unfinished. Returns how
    // many documents were offered again.
    std::size_t OfferUnfinished();

    // PrintJobEvents, on the worker's thread.
    void Started(int64_t jobId, int32_t registerCount) override;
    void Done(int64_t jobId) override;
    void SetAside(int64_t jobId, const std::string& error) override;
    void Requeued(int64_t jobId) override;
    void Dropped(int64_t jobId) override;

  private:
    int64_t NextId();
    void Mark(int64_t jobId, int state, int32_t registerCount, const std::string& error);

    TDMInfo& dm_;
    PrintQueue& queue_;
    std::function<void(const std::string&)> note_;
    std::function<void(int64_t, int)> changed_;
    std::mutex idMutex_;  // the engine and the window thread both queue documents
    int64_t lastId_ = 0;
    bool idsKnown_ = false;
    int64_t lastOfEarlierRuns_ = 0;
    int64_t pendingIds_ = 0;  // the highest id money.pending held at start-up
};

}  // namespace miradel
