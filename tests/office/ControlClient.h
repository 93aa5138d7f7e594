#pragma once
// A client of the control socket for tests, and a stand-in for the office's command thread.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/channel/CommandQueue.h"

namespace miradel::testing {

// A connection that reads whole lines. Every wait for the socket ends after a generous
// bound, so a fault fails the test instead of hanging it.
class ControlClient {
  public:
    ControlClient() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const timeval bound{20, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof(bound));
    }
    explicit ControlClient(const std::filesystem::path& path) : ControlClient() {
        EXPECT_TRUE(Connect(path));
    }
    ~ControlClient() { Close(); }
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    bool Connect(const std::filesystem::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }

    bool Send(const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += std::size_t(n);
        }
        return true;
    }

    // The next line without its LF; empty when the connection ends or the bound passes.
    std::string ReadLine() {
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
            if (n <= 0) {
                return {};
            }
            buffer_.append(chunk, std::size_t(n));
        }
    }

    // True once the office has closed its end.
    bool Hungup() const {
        pollfd p{fd_, 0, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
    }

    int fd() const { return fd_; }

    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
    std::string buffer_;
};

// Stands in for the office's command thread: runs `answer` for every line until the input
// ends (by default it answers "ok" and the line).
class FakeOffice {
  public:
    using Answer = std::function<void(const CommandLine&)>;

    explicit FakeOffice(CommandQueue& queue, Answer answer = EchoOk)
        : queue_(queue), thread_([this, answer = std::move(answer)] {
              while (auto line = queue_.Pop()) {
                  answer(*line);
              }
          }) {}
    ~FakeOffice() {
        queue_.InputEnded();
        thread_.join();
    }

    static void EchoOk(const CommandLine& line) { line.reply("ok " + line.text); }

  private:
    CommandQueue& queue_;
    std::thread thread_;
};

inline int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Checks `condition` until it holds or a generous bound has passed.
inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > bound) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace miradel::testing
