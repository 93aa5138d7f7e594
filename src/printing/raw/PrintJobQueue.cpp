/*
 * Prints raw jobs one at a time on one worker thread that the constructor starts. Submit appends a
 * job to a mutex-guarded deque and returns a future that is set when the job has ended. busy_
 * marks a job that has left the queue but is not finished, so Pending and Drain still count it. A
 * failed job goes to the optional failure handler before its future is set. The destructor raises
 * stopping_ and joins the worker, which first prints everything still queued.
 */
#include "printing/raw/PrintJobQueue.h"

#include <exception>

namespace miradel {

PrintJobQueue::PrintJobQueue(std::unique_ptr<RawPrinterBackend> backend, FailureHandler onFailure)
    : backend_(std::move(backend)), onFailure_(std::move(onFailure)), worker_([this] { Run(); }) {}

PrintJobQueue::~PrintJobQueue() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the worker cannot test its wait predicate and then miss the
        // notify.
        stopping_ = true;
    }
    wake_.notify_all();
    // Blocks until the worker has printed every job still queued, because Run returns only once
    // the queue is empty.
    worker_.join();
}

std::future<PrintOutcome> PrintJobQueue::Submit(RawJob job) {
    Entry entry{std::move(job), {}};
    std::future<PrintOutcome> outcome = entry.done.get_future();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(entry));
    }
    wake_.notify_one();
    return outcome;
}

void PrintJobQueue::Drain() {
    std::unique_lock lock(mutex_);
    // Waits until nothing is queued or printing; jobs submitted by other threads meanwhile
    // lengthen the wait.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::size_t PrintJobQueue::Pending() const {
    std::lock_guard lock(mutex_);
    // For example, two queued jobs and one printing give 3.
    return queue_.size() + (busy_ ? 1 : 0);
}

void PrintJobQueue::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping with jobs still queued keeps printing them; the worker returns only when the
        // queue is empty.
        if (queue_.empty()) {
            return;  // stopping, and nothing left to print
        }
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // The lock is released while printing, so Submit, Pending and Drain do not wait on the
        // printer.
        lock.unlock();

        PrintOutcome outcome;
        // Nothing a job does may end the printing thread: the next receipt still prints.
        try {
            if (backend_) {
                outcome = RunPrintJob(*backend_, entry.job);
            } else {
                // Without a backend, each job gets this message instead of printing.
                outcome.error = "Принтер для чеков не настроен";
            }
        } catch (const std::exception& e) {
            outcome.ok = false;
            outcome.error = e.what();
        }
        // The handler runs before the future is set, so whoever waits on the future sees the
        // result only after the handler has finished.
        if (!outcome.ok && onFailure_) {
            try {
                onFailure_(entry.job, outcome.error);
            } catch (...) {
                // the handler's own trouble is not the printer's
            }
        }
        entry.done.set_value(std::move(outcome));

        // busy_ is cleared under the lock, together with the empty-queue test that Drain's
        // predicate depends on.
        lock.lock();
        busy_ = false;
        if (queue_.empty()) {
            idle_.notify_all();
        }
    }
}

}  // namespace miradel
