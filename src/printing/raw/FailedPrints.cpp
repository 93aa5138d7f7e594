/*
 * Keeps failed raw print jobs in a bounded, mutex-guarded deque in the order they failed, each
 * under an increasing id, and prints them again through a PrintJobQueue. Keep appends a job and
 * evicts the oldest one when the list is full. FailedAgain and Printed find a job by id, so a
 * reprint run can work from a List() snapshot and report back by id rather than by position.
 * ReprintFailedPrints submits one job at a time, waits for each outcome and stops at the first
 * failure.
 */
#include "printing/raw/FailedPrints.h"

#include <algorithm>
#include <chrono>

#include "common/DateText.h"
#include "printing/raw/PrintJobQueue.h"

namespace miradel {

// A bound of 0 becomes 1, so the list always holds at least the latest failure.
FailedPrints::FailedPrints(std::size_t bound) : bound_(std::max<std::size_t>(bound, 1)) {}

std::optional<FailedPrint> FailedPrints::Keep(RawJob job, std::string error,
                                              LocalDateTime failedAt) {
    std::lock_guard lock(mutex_);
    std::optional<FailedPrint> dropped;
    // With bound 50 and 50 kept, the 51st Keep drops the front job, returns it to the caller, and
    // the size stays 50.
    if (kept_.size() >= bound_) {
        dropped = std::move(kept_.front());
        kept_.pop_front();
    }
    // The id is incremented first, so the first id is 1, and ids keep rising even after drops.
    kept_.push_back({++lastId_, std::move(job), std::move(error), failedAt});
    return dropped;
}

void FailedPrints::FailedAgain(uint64_t id, std::string error) {
    std::lock_guard lock(mutex_);
    for (FailedPrint& f : kept_) {
        // An id that was already printed or dropped matches nothing and is ignored.
        if (f.id == id) {
            f.error = std::move(error);
            return;
        }
    }
}

void FailedPrints::Printed(uint64_t id) {
    std::lock_guard lock(mutex_);
    // Ids are unique, so at most one entry goes; an unknown id changes nothing.
    std::erase_if(kept_, [id](const FailedPrint& f) { return f.id == id; });
}

std::vector<FailedPrint> FailedPrints::List() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can iterate while other threads call Keep or Printed.
    return {kept_.begin(), kept_.end()};
}

std::size_t FailedPrints::Size() const {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

std::string DescribeRawJob(const RawJobOrigin& origin) {
    // For booth 1 and receipt 3 this gives "чек расчета, кабина 1, квитанция 3".
    const auto receipt = [&origin](const char* what) {
        return std::string(what) + ", кабина " + std::to_string(origin.boothNumber) +
               ", квитанция " + std::to_string(origin.receiptNumber);
    };
    switch (origin.kind) {
        case RawJobKind::kAdvanceReceipt:
            return receipt("чек аванса");
        case RawJobKind::kSettlementReceipt:
            return receipt("чек расчета");
        case RawJobKind::kCollection:
            return "инкассация";
        case RawJobKind::kPrintout:
            break;
    }
    return "печать";
}

std::string DescribeFailedPrint(const FailedPrint& failed) {
    return DateText(failed.failedAt) + " " + TimeText(failed.failedAt) + " " +
           DescribeRawJob(failed.job.origin) + ": " + failed.error;
}

ReprintOutcome ReprintFailedPrints(FailedPrints& kept, PrintJobQueue& printer,
                                   const std::function<void()>& whileWaiting) {
    ReprintOutcome outcome;
    // Walks a snapshot, so jobs kept after it was taken wait for the next run.
    for (const FailedPrint& failed : kept.List()) {
        RawJob job = failed.job;
        job.origin.keptAs = failed.id;
        std::future<PrintOutcome> printed = printer.Submit(std::move(job));
        // With an empty callback, get() simply blocks; otherwise the future is polled every 20 ms
        // and the callback runs between polls.
        if (whileWaiting) {
            while (printed.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
                whileWaiting();
            }
        }
        const PrintOutcome result = printed.get();
        if (!result.ok) {
            kept.FailedAgain(failed.id, result.error);
            // Set to 1 rather than incremented, because the loop ends here.
            outcome.failedAgain = 1;
            outcome.error = result.error;
            break;
        }
        kept.Printed(failed.id);
        ++outcome.printed;
    }
    // Read after the run, so it also counts jobs that other threads kept meanwhile.
    outcome.stillKept = kept.Size();
    return outcome;
}

}  // namespace miradel
