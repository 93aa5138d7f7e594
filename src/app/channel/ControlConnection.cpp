/*
 * One client's state is shared under one mutex between the command thread and the socket loop. The
 * loop counts each queued line with Queued, and the queue's Take counts it down and says whether
 * the connection is still open. Answer appends result lines that WriteAnswers later sends. Each
 * change the loop must act on is signalled through the wake eventfd.
 */
#include "app/channel/ControlConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace miradel {

bool ControlConnection::Take() {
    std::lock_guard lock(mutex_);
    if (!open_) {
        return false;
    }
    // The post-decrement compares the old count. Only the take that brings the count down from
    // kMaxWaiting wakes the loop, since only then does MayQueue turn true again.
    if (waiting_-- == kMaxWaiting) {
        Wake();  // the loop reads this client again
    }
    return true;
}

void ControlConnection::Answer(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (!open_) {
        return;
    }
    // The + 1 counts the newline appended below.
    if (answers_.size() + line.size() + 1 > kMaxAnswerBytes) {
        // It reads no answers: it loses its connection rather than hold up the office.
        open_ = false;
        answers_.clear();
        Wake();
        return;
    }
    const bool wasEmpty = answers_.empty();
    answers_ += line;
    answers_ += '\n';
    if (wasEmpty) {
        Wake();  // otherwise the loop is already about to write
    }
}

bool ControlConnection::Open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool ControlConnection::MayQueue() const {
    std::lock_guard lock(mutex_);
    return open_ && waiting_ < kMaxWaiting;
}

void ControlConnection::Queued() {
    std::lock_guard lock(mutex_);
    ++waiting_;
}

ControlConnection::Flush ControlConnection::WriteAnswers(int fd) {
    std::lock_guard lock(mutex_);
    std::size_t sent = 0;
    Flush result = Flush::kDone;
    while (sent < answers_.size()) {
        const ssize_t n =
            ::send(fd, answers_.data() + sent, answers_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            result = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Flush::kBlocked
                                                                        : Flush::kFailed;
            break;
        }
    }
    // Only the bytes sent are removed, so after a blocked or failed send the rest stays for the
    // next call.
    answers_.erase(0, sent);
    return result;
}

void ControlConnection::End() {
    std::lock_guard lock(mutex_);
    open_ = false;
    answers_.clear();
    answers_.shrink_to_fit();
}

void ControlConnection::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof(one));
}

}  // namespace miradel
