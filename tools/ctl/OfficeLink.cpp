#include "OfficeLink.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace miradel::ctl {

namespace {

bool StartsWithWord(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word &&
           (line.size() == word.size() || line[word.size()] == ' ');
}

}  // namespace

bool IsResultLine(std::string_view line) {
    return StartsWithWord(line, "ok") || StartsWithWord(line, "error");
}

OfficeLink::~OfficeLink() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string OfficeLink::Connect(const std::filesystem::path& socket) {
    sockaddr_un address{};
    const std::string path = socket.string();
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return "socket path too long or empty: " + path;
    }
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        return std::string("socket: ") + std::strerror(errno);
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        const int error = errno;
        std::string why = "cannot reach the office at " + path + ": " + std::strerror(error);
        if (error == ENOENT || error == ECONNREFUSED) {
            why += " (is it running with --control " + path + "?)";
        } else if (error == EACCES) {
            why += " (the socket is for root and the miradel group)";
        }
        return why;
    }
    return {};
}

Answer OfficeLink::Exchange(std::string_view command, std::chrono::milliseconds timeout,
                            const std::function<void(const std::string&)>& onLine) {
    Answer answer;
    if (std::string error = SendAll(std::string(command) + "\n"); !error.empty()) {
        answer.failure = std::move(error);
        return answer;
    }
    const bool bounded = timeout.count() > 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string line;
        if (std::string error = ReadLine(deadline, bounded, line); !error.empty()) {
            answer.failure = std::move(error);
            return answer;
        }
        if (onLine) {
            onLine(line);
        }
        answer.lines.push_back(line);
        if (IsResultLine(line)) {
            answer.complete = true;
            answer.ok = StartsWithWord(line, "ok");
            return answer;
        }
    }
}

std::string OfficeLink::SendAll(std::string_view text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::string("the office closed the connection: ") + std::strerror(errno);
        }
        sent += static_cast<std::size_t>(n);
    }
    return {};
}

std::string OfficeLink::ReadLine(std::chrono::steady_clock::time_point deadline, bool bounded,
                                 std::string& line) {
    for (;;) {
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return {};
        }
        int waitMs = -1;
        if (bounded) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return "no answer within the time allowed";
            }
            waitMs = static_cast<int>(left.count());
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            continue;  // the deadline is looked at above
        }
        char chunk[4096];
        const ssize_t n = ready < 0 ? -1 : ::recv(fd_, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return "the office closed the connection before its answer";
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace miradel::ctl
