#include "app/channel/ControlSocket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/channel/ControlConnection.h"
#include "app/channel/LineBuffer.h"

namespace miradel {
namespace {

// How long accepting rests after the process ran out of descriptors, in case they are
// freed elsewhere in the office rather than by a client leaving.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
// At most this many new clients per turn of the loop, so the connected ones keep their turn.
constexpr int kAcceptsPerTurn = 16;
constexpr std::size_t kReadChunk = 4096;
constexpr int kLinesPerTurn = ControlConnection::kMaxWaiting;

}  // namespace

struct ControlSocket::Client {
    int fd = -1;
    std::shared_ptr<ControlConnection> connection;
    LineBuffer input{kMaxLine};
    bool readEnded = false;   // the client has shut down its sending side
    bool turnUsedUp = false;  // it has lines left that its last turn did not take
    short events = 0;         // what the loop waits for on it this turn
};

ControlSocket::ControlSocket(CommandQueue& queue, std::size_t maxConnections)
    : queue_(queue), maxConnections_(maxConnections) {}

ControlSocket::~ControlSocket() {
    Close();
}

std::string ControlSocket::Listen(const std::filesystem::path& path) {
    if (loop_.joinable()) {
        return "control socket already listening on " + path_.string();
    }
    sockaddr_un address{};
    const std::string name = path.string();
    if (name.empty() || name.size() >= sizeof(address.sun_path)) {
        return "control socket path too long or empty: " + name;
    }
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            return "control socket path exists and is not a socket: " + name;
        }
        ::unlink(name.c_str());
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        return std::string("control socket: ") + std::strerror(errno);
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const bool bound =
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (!bound || ::listen(listenFd_, SOMAXCONN) != 0 ||
        (wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0) {
        const std::string error = std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        if (bound) {
            ::unlink(name.c_str());
        }
        return "control socket " + name + ": " + error;
    }
    path_ = path;
    closing_ = false;
    loop_ = std::thread([this] { Run(); });
    return {};
}

void ControlSocket::Close() {
    if (!loop_.joinable()) {
        return;
    }
    closing_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof(one));
    loop_.join();
    // The loop has ended every connection, so none writes to the wake descriptor any more.
    ::close(wakeFd_);
    ::close(listenFd_);
    wakeFd_ = listenFd_ = -1;
    ::unlink(path_.c_str());
}

void ControlSocket::Run() {
    std::vector<pollfd> fds;
    while (!closing_) {
        std::erase_if(clients_, [this](Client& c) {
            if (Service(c)) {
                return false;
            }
            Drop(c);
            return true;
        });

        // A client with lines left after its turn has its next turn at once.
        const bool more = std::any_of(clients_.begin(), clients_.end(),
                                      [](const Client& c) { return c.turnUsedUp; });
        int timeout = more ? 0 : -1;
        bool accepting = clients_.size() < maxConnections_;
        if (accepting && acceptRetry_) {
            const auto left = *acceptRetry_ - std::chrono::steady_clock::now();
            if (left > left.zero()) {
                accepting = false;
                if (!more) {
                    timeout = int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
                }
            } else {
                acceptRetry_.reset();
            }
        }
        fds.clear();
        fds.push_back({wakeFd_, POLLIN, 0});
        fds.push_back({accepting ? listenFd_ : -1, POLLIN, 0});  // poll skips a negative fd
        for (const Client& c : clients_) {
            fds.push_back({c.fd, c.events, 0});
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            continue;  // EINTR; nothing else can fail with valid arguments
        }
        if (fds[0].revents != 0) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof(count));
        }
        // Clients first: accepting appends to clients_, whose indexes match fds from 2 on.
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            const short revents = fds[i + 2].revents;
            Client& c = clients_[i];
            if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                c.connection->End();  // it has gone: what it left unread or waiting is dropped
            } else if ((revents & POLLIN) != 0 && !Receive(c)) {
                c.connection->End();
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            AcceptClients();
        }
    }
    // The office closes: the answers it gave before (the "ok exit" of a quit among them) still
    // go to each client, as far as its socket takes them without waiting.
    for (Client& c : clients_) {
        c.connection->WriteAnswers(c.fd);
        Drop(c);
    }
    clients_.clear();
}

bool ControlSocket::Service(Client& client) {
    ControlConnection& connection = *client.connection;
    const ControlConnection::Flush flushed = connection.WriteAnswers(client.fd);
    if (flushed == ControlConnection::Flush::kFailed || !connection.Open()) {
        return false;
    }
    // A turn takes a bounded number of lines even while the office keeps taking them, so
    // one busy client cannot keep the loop from the others.
    bool drained = false;
    client.turnUsedUp = false;
    for (int turn = 0; connection.MayQueue(); ++turn) {
        if (turn == kLinesPerTurn) {
            client.turnUsedUp = true;
            break;
        }
        auto line = client.input.Next();
        if (!line) {
            drained = true;
            break;
        }
        if (line->kind == LineBuffer::Kind::kTooLong) {
            connection.Answer("error line longer than " + std::to_string(kMaxLine));
        } else if (!line->text.empty()) {
            connection.Queued();
            queue_.Push({std::move(line->text),
                         [c = client.connection](const std::string& out) { c->Answer(out); },
                         client.connection});
        }
    }
    // Back-pressure: a client is read only once every line it sent is on the queue, and it
    // has few enough waiting there; the kernel stops its sender meanwhile.
    const bool reading = drained && !client.readEnded;
    client.events = short((reading ? POLLIN : 0) |
                          (flushed == ControlConnection::Flush::kBlocked ? POLLOUT : 0));
    return true;
}

bool ControlSocket::Receive(Client& client) {
    char buffer[kReadChunk];
    const ssize_t n = ::recv(client.fd, buffer, sizeof(buffer), 0);
    if (n > 0) {
        client.input.Append(buffer, std::size_t(n));
        return true;
    }
    if (n == 0) {
        client.readEnded = true;  // it may still be reading its answers
        return true;
    }
    return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
}

void ControlSocket::AcceptClients() {
    for (int i = 0; i < kAcceptsPerTurn && clients_.size() < maxConnections_; ++i) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            Client client;
            client.fd = fd;
            client.connection = std::make_shared<ControlConnection>(wakeFd_);
            clients_.push_back(std::move(client));
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) {
            continue;
        }
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // The client stays in the backlog; polling the listener now would only spin.
            acceptRetry_ = std::chrono::steady_clock::now() + kAcceptRetry;
        }
        return;  // EAGAIN: nobody else is waiting
    }
}

void ControlSocket::Drop(Client& client) {
    client.connection->End();
    ::close(client.fd);
    client.fd = -1;
    acceptRetry_.reset();  // a descriptor is free again
}

}  // namespace miradel
