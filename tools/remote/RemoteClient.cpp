/*
 * Connects to the office over TCP for two kinds of exchange. CommandChannel owns one connected
 * socket: Send writes a whole message, and Read returns what one receive gives within a timeout.
 * It closes the socket on destruction unless it was moved from. Upload opens its own connection,
 * writes a byte list, half-closes, and counts as done only once the office closes the stream.
 * Printable turns notice text into a one-line printable form.
 */
#include "RemoteClient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace miradel::remote {

namespace {

// Tries each resolved address in turn and keeps the first that connects. On failure it returns -1
// and sets error from the lookup or the last failed connect.
int ConnectTo(const std::string& host, uint16_t port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
        error = host + ": " + gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            break;
        }
        error = host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // each message at once
    }
    return fd;
}

// An interrupted poll is retried with the whole timeout again. A hangup or error also counts as
// readable, so the following recv reports it.
bool WaitReadable(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
        rc = poll(&p, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// Loops over partial sends. MSG_NOSIGNAL makes a closed peer an error return instead of SIGPIPE,
// and a zero-byte send counts as failure.
bool WriteAll(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<CommandChannel> CommandChannel::Connect(const std::string& host, uint16_t port,
                                                      std::string& error) {
    const int fd = ConnectTo(host, port, error);
    if (fd < 0) {
        return std::nullopt;
    }
    return CommandChannel(fd);
}

// The source's descriptor is set to -1 so only one object closes it.
CommandChannel::CommandChannel(CommandChannel&& other) noexcept
    : fd_(other.fd_), closed_(other.closed_) {
    other.fd_ = -1;
}

CommandChannel::~CommandChannel() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

// Afterwards Read returns an empty string at once, and Send on the -1 descriptor fails.
void CommandChannel::Abandon() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    closed_ = true;
}

bool CommandChannel::Send(std::string_view message) {
    return WriteAll(fd_, reinterpret_cast<const uint8_t*>(message.data()), message.size());
}

// nullopt means nothing arrived within the timeout, and an empty string means the stream is
// closed, now or earlier. Otherwise it returns up to 4096 bytes as one recv gave them, not split
// by message.
std::optional<std::string> CommandChannel::Read(std::chrono::milliseconds timeout) {
    if (closed_ || !WaitReadable(fd_, timeout)) {
        return closed_ ? std::optional<std::string>(std::string()) : std::nullopt;
    }
    std::array<char, 4096> buffer;
    ssize_t n;
    do {
        n = recv(fd_, buffer.data(), buffer.size(), 0);
    } while (n < 0 && errno == EINTR);
    // A recv error is treated like the peer closing.
    if (n <= 0) {
        closed_ = true;
        return std::string();
    }
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// Returns an empty string on success, else the error text.
std::string Upload(const std::string& host, uint16_t port, const std::vector<uint8_t>& bytes,
                   std::chrono::milliseconds timeout) {
    std::string error;
    const int fd = ConnectTo(host, port, error);
    if (fd < 0) {
        return error;
    }
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        error = std::string("upload: ") + std::strerror(errno);
    } else {
        // Half-closing marks the end of the list while the socket can still see the office close.
        shutdown(fd, SHUT_WR);
        // The office closes the stream once it has taken the whole list.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // One deadline covers the whole drain: with a 5000 ms timeout and 1200 ms spent, the
            // next wait is 3800 ms. Received bytes are discarded.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !WaitReadable(fd, left)) {
                error = "upload: the office did not close the stream in time";
                break;
            }
            char sink[256];
            const ssize_t n = recv(fd, sink, sizeof sink, 0);
            // Zero is the office closing, the successful end; an interrupted recv loops again.
            if (n == 0 || (n < 0 && errno != EINTR)) {
                break;
            }
        }
    }
    close(fd);
    return error;
}

// Printable ASCII other than backslash is kept. Every other byte, backslash included, becomes \xHH
// in upper-case hex: a newline gives \x0A and a backslash gives \x5C, so escapes cannot be
// confused with text.
std::string Printable(std::string_view notice) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : notice) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

}  // namespace miradel::remote
