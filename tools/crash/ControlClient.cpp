/*
 * A line-based client for a Unix stream socket. Connect retries until its deadline. Ask sends one
 * line and collects answer lines until one starts with "ok" or "error". SendAndForget sends a line
 * and discards whatever arrives within the settle time. ReadLine keeps unread bytes in buffer_
 * between calls, so text after a newline waits for the next read. Close drops both the descriptor
 * and that buffer, and any failed send or read in Ask closes the connection, so Connected() then
 * reports false.
 */
#include "ControlClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace miradel::crash {

ControlClient::~ControlClient() {
    Close();
}

// Clearing buffer_ here keeps a partial line from an old connection from being glued onto the
// first line of the next one.
void ControlClient::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
}

bool ControlClient::Connect(const std::string& path, std::chrono::milliseconds patience) {
    Close();
    // Fixed once before the loop, so the time spent in failed connects and sleeps counts against
    // the same patience.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, which the memcpy below copies, so a
    // path of sizeof sun_path bytes or more cannot fit. That cannot change between tries, so it
    // fails at once.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    while (std::chrono::steady_clock::now() < deadline) {
        // A new socket on each try, because the one whose connect failed is closed below.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
        // The office is still starting: its socket is not there yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A complete line already in buffer_ is returned without touching the socket. Otherwise it waits
// with poll for whatever time remains before the deadline, recomputed on each pass, and appends
// what recv gives. A timeout, a poll error, or a peer that closed (recv returns 0) all give
// nothing, and a partial line stays buffered.
std::optional<std::string> ControlClient::ReadLine(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        // A signal interrupting poll is not a failure: the loop goes round again with the time
        // that remains.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool ControlClient::SendAndForget(const std::string& line, std::chrono::milliseconds settle) {
    if (fd_ < 0) {
        return false;
    }
    const std::string out = line + "\n";
    // MSG_NOSIGNAL makes a closed peer give an error rather than SIGPIPE. A short send also counts
    // as failure, and the connection is closed.
    if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
        Close();
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + settle;
    // Drains every line that comes within settle. The clear below also drops a trailing partial
    // line, so the next Ask starts from an empty buffer.
    while (ReadLine(deadline)) {
    }
    buffer_.clear();
    return true;
}

std::optional<std::vector<std::string>> ControlClient::Ask(const std::string& line,
                                                           std::chrono::milliseconds patience) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    const std::string out = line + "\n";
    if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
        Close();
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::vector<std::string> lines;
    for (;;) {
        auto got = ReadLine(deadline);
        if (!got) {
            // Closing on timeout keeps a late answer to this command from being read as the answer
            // to the next one.
            Close();
            return std::nullopt;
        }
        lines.push_back(*got);
        // A prefix test: the first line that begins with "ok" or "error" ends the answer and is
        // kept as its last element.
        if (got->rfind("ok", 0) == 0 || got->rfind("error", 0) == 0) {
            return lines;
        }
    }
}

}  // namespace miradel::crash
