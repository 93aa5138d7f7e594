/*
 * Keeps one-shot tasks in a reusable agenda and runs them one at a time, either on demand against
 * a virtual clock or on a dedicated thread that sleeps in ppoll(). TaskAgenda stores work in slots
 * that get reused, and keeps a min-heap of (deadline, sequence, id) entries; cancelling only frees
 * the slot, and the heap entry is discarded once it reaches the front. Both schedulers guard their
 * agenda with a mutex and release it while a task runs, so a task may schedule or cancel others.
 * RealScheduler also polls watched descriptors together with an eventfd that other threads write
 * to when they need the loop to look at its lists again.
 */
#include "common/Scheduler.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace miradel {

// An id is the slot's index (low 32 bits, plus one) and a generation (high 32 bits).
Scheduler::TaskId TaskAgenda::Add(int64_t dueMs, Scheduler::Work work) {
    // Freed slots are reused before the vector grows, so a steady load allocates nothing new.
    uint32_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    // The generation gives a reused slot a new id, so old ids and heap entries no longer match it;
    // slot 2 at generation 5 gives (5 << 32) | 3.
    const Scheduler::TaskId id = (static_cast<uint64_t>(++generation_) << 32) | (slot + 1ULL);
    slots_[slot].id = id;
    slots_[slot].work = std::move(work);
    // The sequence breaks ties between equal deadlines, so tasks due together run in the order
    // they were added; Later turns std's max-heap into earliest-first.
    heap_.push_back(Entry{dueMs, sequence_++, id});
    std::push_heap(heap_.begin(), heap_.end(), Later);
    ++live_;
    return id;
}

bool TaskAgenda::Stale(const Entry& entry) const {
    // An entry is stale once its slot was freed (id 0) or reused under a newer id.
    return slots_[(entry.id & 0xFFFF'FFFFULL) - 1].id != entry.id;
}

bool TaskAgenda::Remove(Scheduler::TaskId id) {
    const uint64_t index = id & 0xFFFF'FFFFULL;
    // Index 0 covers id 0. An id that no longer matches its slot has already run or been
    // cancelled, so it returns false.
    if (index == 0 || index > slots_.size() || slots_[index - 1].id != id) {
        return false;
    }
    Slot& slot = slots_[index - 1];
    // The heap entry stays behind and is now stale.
    slot.id = 0;
    slot.work = nullptr;
    freeSlots_.push_back(static_cast<uint32_t>(index - 1));
    --live_;
    // Keeps the heap front live, so the front always matches the earliest task still waiting.
    DropStaleTop();
    return true;
}

void TaskAgenda::DropStaleTop() {
    while (!heap_.empty() && Stale(heap_.front())) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        heap_.pop_back();
    }
}

int64_t TaskAgenda::NextDue() {
    DropStaleTop();
    return heap_.front().dueMs;
}

Scheduler::Work TaskAgenda::TakeNext() {
    DropStaleTop();
    // The slot index is read before pop_heap moves the front entry to the back.
    const uint64_t index = (heap_.front().id & 0xFFFF'FFFFULL) - 1;
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    heap_.pop_back();
    Slot& slot = slots_[index];
    Scheduler::Work work = std::move(slot.work);
    slot.work = nullptr;
    slot.id = 0;
    freeSlots_.push_back(static_cast<uint32_t>(index));
    --live_;
    DropStaleTop();
    return work;
}

void TaskAgenda::Clear() {
    heap_.clear();
    slots_.clear();
    freeSlots_.clear();
    live_ = 0;
}

Scheduler::TaskId VirtualScheduler::ScheduleAt(int64_t dueMs, Work work) {
    std::lock_guard lock(mutex_);
    // Each refused attempt uses up one refusal and returns 0, as a stopped scheduler would.
    if (refusals_ > 0) {
        --refusals_;
        return 0;
    }
    return agenda_.Add(dueMs, std::move(work));
}

bool VirtualScheduler::Cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    return agenda_.Remove(id);
}

std::size_t VirtualScheduler::Waiting() const {
    std::lock_guard lock(mutex_);
    return agenda_.Size();
}

void VirtualScheduler::RunFor(int64_t ms) {
    // A negative span counts as zero. The end is fixed once, so work scheduled by a running task
    // still runs if it falls inside the window: at 100, RunFor(50) runs a task due at 120 and one
    // it adds for 140, but not one for 160.
    const int64_t until = clock_.MonotonicMs() + (ms > 0 ? ms : 0);
    for (;;) {
        Work work;
        {
            std::lock_guard lock(mutex_);
            if (agenda_.Empty() || agenda_.NextDue() > until) {
                break;
            }
            const int64_t due = agenda_.NextDue();
            // The clock never goes back; an overdue task runs at the current time.
            if (due > clock_.MonotonicMs()) {
                clock_.AdvanceMs(due - clock_.MonotonicMs());
            }
            work = agenda_.TakeNext();
        }
        // Runs outside the lock, so the task can call ScheduleAt or Cancel without deadlocking.
        work();
    }
    if (until > clock_.MonotonicMs()) {
        clock_.AdvanceMs(until - clock_.MonotonicMs());
    }
}

// If eventfd fails the descriptor is -1; Signal then does nothing and WatchReadable refuses.
RealScheduler::RealScheduler() : eventFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

RealScheduler::~RealScheduler() {
    Stop();
    if (eventFd_ >= 0) {
        ::close(eventFd_);
    }
}

int64_t RealScheduler::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void RealScheduler::Signal() {
    // The scheduler thread checks the agenda again before it sleeps, so it needs no wake-up.
    if (eventFd_ >= 0 && !OnSchedulerThread()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(eventFd_, &one, sizeof one);
    }
}

Scheduler::TaskId RealScheduler::ScheduleAt(int64_t dueMs, Work work) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return 0;
    }
    // Checked before Add. Only a new earliest deadline needs to shorten the loop's current sleep.
    const bool first = agenda_.Empty() || dueMs < agenda_.NextDue();
    const TaskId id = agenda_.Add(dueMs, std::move(work));
    if (first) {
        Signal();
    }
    return id;
}

bool RealScheduler::Cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    return agenda_.Remove(id);
}

bool RealScheduler::OnSchedulerThread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

Scheduler::WatchId RealScheduler::WatchReadable(int fd, Work ready) {
    std::lock_guard lock(mutex_);
    if (stopping_ || fd < 0 || eventFd_ < 0) {
        return 0;
    }
    const WatchId id = nextWatch_++;
    // A shared pointer lets the loop's snapshot keep the callback alive even if Unwatch erases the
    // watch while it runs.
    watches_.push_back({id, fd, std::make_shared<Work>(std::move(ready))});
    // Wakes the loop so it rebuilds its descriptor list.
    Signal();
    return id;
}

void RealScheduler::Unwatch(WatchId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(watches_, [id](const Watch& watch) { return watch.id == id; });
    Signal();
}

void RealScheduler::Start() {
    std::lock_guard lock(mutex_);
    if (started_ || stopping_) {
        return;
    }
    started_ = true;
    thread_ = std::thread([this] { Loop(); });
}

void RealScheduler::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        agenda_.Clear();
        watches_.clear();
        if (eventFd_ >= 0) {
            const uint64_t one = 1;
            // Writes even from the scheduler thread, so a sleeping ppoll always returns and sees
            // stopping_.
            [[maybe_unused]] const ssize_t n = ::write(eventFd_, &one, sizeof one);
        }
    }
    // Never started means not joinable; a Stop from inside a task cannot join its own thread.
    if (thread_.joinable() && !OnSchedulerThread()) {
        thread_.join();
    }
}

void RealScheduler::Loop() {
    std::vector<pollfd> fds;
    std::vector<Watch> watched;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Every task that is due runs before the thread sleeps again.
        if (!agenda_.Empty() && agenda_.NextDue() <= NowMs()) {
            Work work = agenda_.TakeNext();
            lock.unlock();
            work();
            work = nullptr;  // release captures outside the lock
            lock.lock();
            continue;
        }
        timespec timeout{};
        timespec* wait = nullptr;  // no deadline: until a descriptor or a post
        if (!agenda_.Empty()) {
            const auto due =
                std::chrono::steady_clock::time_point(std::chrono::milliseconds(agenda_.NextDue()));
            // Clamped at zero so a deadline already past polls without blocking.
            const auto left = std::max(due - std::chrono::steady_clock::now(),
                                       std::chrono::steady_clock::duration::zero());
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
            timeout.tv_sec = seconds.count();
            timeout.tv_nsec =
                std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count();
            wait = &timeout;
        }
        // The snapshot lets ppoll run unlocked; fds[i] matches watched[i - 1], and fds[0] is the
        // eventfd.
        watched = watches_;
        fds.assign(1, pollfd{eventFd_, POLLIN, 0});
        for (const Watch& watch : watched) {
            fds.push_back(pollfd{watch.fd, POLLIN, 0});
        }
        lock.unlock();
        const int ready = ::ppoll(fds.data(), fds.size(), wait, nullptr);
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
            uint64_t count = 0;
            // One read resets the eventfd counter, however many signals added to it.
            [[maybe_unused]] const ssize_t n = ::read(eventFd_, &count, sizeof count);
        }
        for (std::size_t i = 1; ready > 0 && i < fds.size(); ++i) {
            const short events = fds[i].revents;
            if (events == 0) {
                continue;
            }
            bool present = false;
            {
                // Checks the watch again under the lock, because it may have been unwatched during
                // ppoll or by an earlier callback.
                std::lock_guard check(mutex_);
                const WatchId id = watched[i - 1].id;
                present = !stopping_ && std::any_of(watches_.begin(), watches_.end(),
                                                    [id](const Watch& w) { return w.id == id; });
                if (present && (events & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                    // Told once; the owner finds the fault when it reads.
                    std::erase_if(watches_, [id](const Watch& w) { return w.id == id; });
                }
            }
            if (present) {
                (*watched[i - 1].ready)();
            }
        }
        // Drops the snapshot's callback references before the next round.
        watched.clear();
        lock.lock();
    }
}

}  // namespace miradel
