/*
 * Lines live in a mutex-guarded deque with one condition variable. Push and the two end signals
 * change state under the lock and then wake waiters. Pop blocks until there is a line, the end of
 * input or an interrupt.
 */
#include "app/channel/CommandQueue.h"

namespace miradel {

void CommandQueue::Push(CommandLine line) {
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    ready_.notify_one();
}

void CommandQueue::InputEnded() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    ready_.notify_all();
}

void CommandQueue::Interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    ready_.notify_all();
}

bool CommandQueue::Interrupted() const {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

std::optional<CommandLine> CommandQueue::Pop() {
    for (;;) {
        CommandLine line;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !lines_.empty() || ended_ || interrupted_; });
            // An interrupt wins over queued lines. Ended input only stops Pop once the queue is
            // empty, so lines pushed before the end still come out.
            if (interrupted_ || lines_.empty()) {
                return std::nullopt;
            }
            line = std::move(lines_.front());
            lines_.pop_front();
        }
        // The source is asked outside the queue's lock: it takes its own lock, and it pushes
        // lines while holding none.
        if (!line.source || line.source->Take()) {
            return line;
        }
    }
}

}  // namespace miradel
