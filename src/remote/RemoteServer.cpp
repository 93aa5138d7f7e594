/*
 * Runs the remote station's two TCP listeners on an asio io_context driven by a thread of their
 * own. Reads on the command channel are handed on as received text, and the first command
 * connection gets the outgoing notices. The stream channel collects one upload per connection
 * until the client closes it. All connection state lives in Core, which only the network thread
 * touches once Start ran; every event for the station leaves through the deliver callback, and
 * Scheduler timers get back onto the network thread by posting to io. Stop posts CloseAll, joins
 * the thread and drains what was left queued.
 */
#include "remote/RemoteServer.h"

#include <array>
#include <asio.hpp>
#include <deque>
#include <map>
#include <optional>

#include "common/TextTrim.h"

namespace miradel {

namespace {

using asio::ip::tcp;

constexpr std::size_t kReadBuffer = 512;
constexpr std::size_t kUploadReadBuffer = 64 * 1024;
// Past 16 command connections or 4 uploads, a new connection is admitted and then closed at once,
// with no event.
constexpr std::size_t kMaxCommandConnections = 16;
constexpr std::size_t kMaxUploads = 4;
constexpr int kSendBufferBytes = 16 * 1024;  // notices are a few bytes: a stalled client shows soon
constexpr int64_t kAcceptRetryMs = 100;      // after the system refused an accept (no descriptors)

// Returns nullopt for text that is not an address; an IPv4-mapped IPv6 address becomes its plain
// IPv4 form, so a peer reached through a dual-stack socket compares equal to an IPv4 setting.
std::optional<asio::ip::address> AddressOf(const std::string& text) {
    std::error_code error;
    asio::ip::address address = asio::ip::make_address(text, error);
    if (error) {
        return std::nullopt;
    }
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::address(asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()));
    }
    return address;
}

}  // namespace

std::string PeerAddressText(const std::string& address) {
    const auto parsed = AddressOf(address);
    // Text that is not an address comes back as it was.
    return parsed ? parsed->to_string() : address;
}

bool PeerAllowed(const std::string& allowed, const std::string& peer) {
    const std::string_view wanted = TrimBlanks(allowed);
    // A blank allowed address lets every peer in; otherwise both addresses must parse and be
    // equal, so a setting that does not parse admits nobody.
    if (wanted.empty()) {
        return true;
    }
    const auto a = AddressOf(std::string(wanted));
    const auto p = AddressOf(peer);
    return a && p && *a == *p;
}

// Core is held by shared_ptr, so handlers that capture shared_from_this keep it alive while
// operations are pending; timer callbacks hold only a weak pointer.
struct RemoteServer::Core : std::enable_shared_from_this<Core> {
    enum class Gone { kQuietly, kDisconnected, kFailed };

    struct Connection {
        ConnectionId id = 0;
        tcp::socket socket;
        std::array<char, kReadBuffer> buffer{};
        bool overlong = false;  // the last read filled the buffer
        std::deque<std::string> queue;
        // Sum of the sizes of the strings waiting in queue, the one being written included,
        // checked against the send queue limit.
        std::size_t queued = 0;
        // True while an async_write is pending, so only one write runs at a time and messages go
        // out in order.
        bool writing = false;
        // Cleared on close; handlers that finish later see it and do nothing.
        bool open = true;
        explicit Connection(tcp::socket s) : socket(std::move(s)) {}
    };

    struct Upload {
        tcp::socket socket;
        std::vector<char> buffer = std::vector<char>(kUploadReadBuffer);
        std::vector<uint8_t> bytes;
        // Scheduler time of the contact or of the last read, from which the idle limit is
        // measured.
        int64_t lastMs = 0;
        Scheduler::TaskId idleTask = 0;
        bool open = true;
        explicit Upload(tcp::socket s) : socket(std::move(s)) {}
    };

    Core(RemoteSettings s, Scheduler& t, AllowedPeer a, Deliver d)
        : settings(std::move(s)),
          timers(t),
          allowedPeer(std::move(a)),
          deliver(std::move(d)),
          commandAcceptor(io),
          streamAcceptor(io) {}

    RemoteSettings settings;
    Scheduler& timers;
    AllowedPeer allowedPeer;
    Deliver deliver;
    asio::io_context io;
    // The guard keeps io.run from returning while nothing is pending; CloseAll resets it so the
    // thread can finish.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{
        asio::make_work_guard(io)};
    tcp::acceptor commandAcceptor;
    tcp::acceptor streamAcceptor;
    // Ids rise from 1, so the first entry is the oldest connection still open, and Send writes
    // only to it.
    std::map<ConnectionId, std::shared_ptr<Connection>> connections;  // oldest first
    std::vector<std::shared_ptr<Upload>> uploads;
    ConnectionId nextId = 1;
    bool stopped = false;

    // Returns empty text and sets bound on success; on the first failing step it returns a message
    // with the acceptor closed again. Port 0 lets the system choose a port, and bound then tells
    // which one.
    std::string Bind(tcp::acceptor& acceptor, uint16_t port, uint16_t& bound) {
        std::error_code error;
        const asio::ip::address address = asio::ip::make_address(settings.bindAddress, error);
        if (error) {
            return "адрес " + settings.bindAddress + ": " + error.message();
        }
        const tcp::endpoint endpoint(address, port);
        acceptor.open(endpoint.protocol(), error);
        if (!error) {
            // reuse_address lets a restart bind while old connections on the port linger in
            // TIME_WAIT.
            acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        }
        if (!error) {
            acceptor.bind(endpoint, error);
        }
        if (!error) {
            acceptor.listen(asio::socket_base::max_listen_connections, error);
        }
        if (error) {
            std::error_code ignored;
            acceptor.close(ignored);
            return "порт " + std::to_string(port) + ": " + error.message();
        }
        bound = acceptor.local_endpoint(error).port();
        return {};
    }

    // Network thread from here on.
    std::optional<std::string> Admit(tcp::socket& socket, const char* channel) {
        std::error_code error;
        // A peer already gone has no remote endpoint; its socket is closed without any event.
        const tcp::endpoint peer = socket.remote_endpoint(error);
        if (error) {
            socket.close(error);
            return std::nullopt;
        }
        const std::string address = PeerAddressText(peer.address().to_string());
        // With no allowedPeer callback, the blank text lets every peer in.
        if (!PeerAllowed(allowedPeer ? allowedPeer() : std::string(), address)) {
            socket.close(error);
            const std::string channelName = channel;
            // Only the channel name and the address are copied into the event, which runs later on
            // the engine thread.
            deliver([channelName, address](RemoteStation& s) { s.Refused(channelName, address); });
            return std::nullopt;
        }
        return address;
    }

    // After a failed accept the acceptor is tried again 100 ms later from the scheduler; the call
    // is posted back to io so that it runs on the network thread, and a core stopped or freed
    // meanwhile is left alone.
    void RetryAccept(void (Core::*accept)()) {
        std::weak_ptr<Core> weak = weak_from_this();
        timers.ScheduleAfter(kAcceptRetryMs, [weak, accept] {
            if (auto core = weak.lock()) {
                asio::post(core->io, [weak, accept] {
                    auto live = weak.lock();
                    if (live && !live->stopped) {
                        ((*live).*accept)();
                    }
                });
            }
        });
    }

    void AcceptCommand() {
        commandAcceptor.async_accept(
            [self = shared_from_this()](std::error_code error, tcp::socket socket) {
                // operation_aborted comes from CloseAll closing the acceptor; no new accept is
                // started.
                if (self->stopped || error == asio::error::operation_aborted) {
                    return;
                }
                if (error) {
                    self->RetryAccept(&Core::AcceptCommand);
                    return;
                }
                // The next accept starts only after this one was taken, so each acceptor has one
                // accept pending at a time.
                self->TakeCommand(std::move(socket));
                self->AcceptCommand();
            });
    }

    void TakeCommand(tcp::socket socket) {
        const auto address = Admit(socket, "канал команд");
        if (!address) {
            return;
        }
        std::error_code error;
        // The limit is checked after admission, so a surplus connection from an allowed peer is
        // closed with no event, while one from a peer not allowed is still reported as refused.
        if (connections.size() >= kMaxCommandConnections) {
            socket.close(error);
            return;
        }
        // Option errors are ignored; the small send buffer makes a client that stops reading fill
        // it soon, so the queue limit in Send catches it, and no_delay sends each short notice at
        // once.
        socket.set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), error);
        socket.set_option(tcp::no_delay(true), error);
        auto connection = std::make_shared<Connection>(std::move(socket));
        // Accepting and Connected travel in one event, so the station sees them together and in
        // this order.
        connection->id = nextId++;
        connections[connection->id] = connection;
        const ConnectionId id = connection->id;
        deliver([id, address = *address](RemoteStation& s) {
            s.Accepting(address);
            s.Connected(id);
        });
        Read(connection);
    }

    void Read(const std::shared_ptr<Connection>& c) {
        c->socket.async_read_some(
            asio::buffer(c->buffer),
            [self = shared_from_this(), c](std::error_code error, std::size_t n) {
                // open is false once Close or CloseAll ran for this connection, and then nothing
                // more is reported.
                if (!c->open || error == asio::error::operation_aborted) {
                    return;
                }
                if (error) {
                    // eof means the client closed its end and is reported as a disconnect; any
                    // other error is reported as a failure.
                    self->Close(c, error == asio::error::eof ? Gone::kDisconnected : Gone::kFailed);
                    return;
                }
                // A full buffer is part of something too long for a message: it and what
                // follows it in the next read are passed on as overlong, no command.
                const bool full = n == c->buffer.size();
                // If a 600-byte message arrives as reads of 512 and 88, the first read is full and
                // the second inherits the flag, so both are overlong; a later 5-byte read is
                // normal again.
                const bool overlong = full || c->overlong;
                c->overlong = full;
                const ConnectionId id = c->id;
                // The bytes are copied into the event because the buffer is reused by the read
                // started right after.
                self->deliver([id, overlong, read = std::string(c->buffer.data(), n)](
                                  RemoteStation& s) { s.Received(id, read, overlong); });
                self->Read(c);
            });
    }

    // open makes a repeated call do nothing; erasing the connection from the map makes the next
    // oldest the one Send writes to, and kQuietly reports nothing.
    void Close(const std::shared_ptr<Connection>& c, Gone how) {
        if (!c->open) {
            return;
        }
        c->open = false;
        std::error_code error;
        c->socket.shutdown(tcp::socket::shutdown_both, error);
        c->socket.close(error);
        connections.erase(c->id);
        const ConnectionId id = c->id;
        if (how == Gone::kDisconnected) {
            deliver([id](RemoteStation& s) { s.Disconnected(id); });
        } else if (how == Gone::kFailed) {
            deliver([id](RemoteStation& s) { s.Failed(id); });
        }
    }

    void Send(std::string message) {
        // Messages sent before any connection exists, or after stopping, are dropped.
        if (stopped || connections.empty()) {
            return;
        }
        const std::shared_ptr<Connection> c = connections.begin()->second;
        // With a limit of 1000 and 990 bytes still queued, a 20-byte message closes the connection
        // instead of being queued, and the message is lost.
        if (c->queued + message.size() > settings.sendQueueLimitBytes) {
            // It has not read what it was sent for a long while: it cannot hold the office.
            Close(c, Gone::kDisconnected);
            return;
        }
        c->queued += message.size();
        c->queue.push_back(std::move(message));
        if (!c->writing) {
            Write(c);
        }
    }

    void Write(const std::shared_ptr<Connection>& c) {
        c->writing = true;
        // The front string stays in the deque until its write completes, and push_back on a
        // std::deque leaves existing elements in place, so the buffer stays valid.
        asio::async_write(c->socket, asio::buffer(c->queue.front()),
                          [self = shared_from_this(), c](std::error_code error, std::size_t) {
                              if (!c->open || error == asio::error::operation_aborted) {
                                  return;
                              }
                              if (error) {
                                  self->Close(c, Gone::kFailed);
                                  return;
                              }
                              // The finished message is removed only now, and the next one is
                              // started from here, which keeps writes in order.
                              c->queued -= c->queue.front().size();
                              c->queue.pop_front();
                              c->writing = false;
                              if (!c->queue.empty()) {
                                  self->Write(c);
                              }
                          });
    }

    void AcceptStream() {
        streamAcceptor.async_accept(
            [self = shared_from_this()](std::error_code error, tcp::socket socket) {
                if (self->stopped || error == asio::error::operation_aborted) {
                    return;
                }
                if (error) {
                    self->RetryAccept(&Core::AcceptStream);
                    return;
                }
                self->TakeStream(std::move(socket));
                self->AcceptStream();
            });
    }

    void TakeStream(tcp::socket socket) {
        const auto address = Admit(socket, "канал списка");
        if (!address) {
            return;
        }
        // Same rule as for commands: admitted first, then closed silently when four uploads are
        // already running.
        if (uploads.size() >= kMaxUploads) {
            std::error_code error;
            socket.close(error);
            return;
        }
        auto upload = std::make_shared<Upload>(std::move(socket));
        upload->lastMs = timers.NowMs();
        uploads.push_back(upload);
        ArmIdle(upload);  // its time runs from here, before anyone hears of it
        deliver([address = *address](RemoteStation& s) { s.UploadContacted(address); });
        ReadUpload(upload);
    }

    void ArmIdle(const std::shared_ptr<Upload>& u) {
        std::weak_ptr<Core> weakCore = weak_from_this();
        std::weak_ptr<Upload> weakUpload = u;
        // The check fires at lastMs plus the idle limit; reads only move lastMs, so the handler
        // compares again. With a 30000 ms limit, contact at 0 and a read at 20000, the check at
        // 30000 finds 10000 idle and re-arms for 50000.
        u->idleTask = timers.ScheduleAt(u->lastMs + settings.uploadIdleMs, [weakCore, weakUpload] {
            auto core = weakCore.lock();
            if (!core) {
                return;
            }
            asio::post(core->io, [weakCore, weakUpload] {
                auto core = weakCore.lock();
                auto upload = weakUpload.lock();
                // An upload that has already ended, or a core that is gone, needs no timeout.
                if (!core || !upload || !upload->open) {
                    return;
                }
                if (core->timers.NowMs() - upload->lastMs >= core->settings.uploadIdleMs) {
                    core->EndUpload(upload, "Client Upgrade Timeout");
                } else {
                    core->ArmIdle(upload);
                }
            });
        });
    }

    void ReadUpload(const std::shared_ptr<Upload>& u) {
        u->socket.async_read_some(asio::buffer(u->buffer), [self = shared_from_this(), u](
                                                               std::error_code error,
                                                               std::size_t n) {
            if (!u->open || error == asio::error::operation_aborted) {
                return;
            }
            if (error == asio::error::eof) {
                // Handed on before the stream closes: a client that saw the close knows
                // the office has its list.
                std::vector<uint8_t> bytes = std::move(u->bytes);
                self->deliver([bytes = std::move(bytes)](RemoteStation& s) { s.Uploaded(bytes); });
                // An empty reason sends no UploadDropped, because the station already got
                // Uploaded.
                self->EndUpload(u, {});
                return;
            }
            if (error) {
                self->EndUpload(u, "Client Upgrade Error: " + error.message());
                return;
            }
            // The limit counts all bytes so far plus this read; once it would be exceeded the
            // upload is dropped, and nothing received is handed on.
            if (u->bytes.size() + n > self->settings.uploadLimitBytes) {
                self->EndUpload(u, "Client Upgrade Too Large");
                return;
            }
            u->bytes.insert(u->bytes.end(), u->buffer.begin(), u->buffer.begin() + n);
            // Each read refreshes the idle time, and the progress event carries the total so far.
            u->lastMs = self->timers.NowMs();
            const std::size_t size = u->bytes.size();
            self->deliver([size](RemoteStation& s) { s.UploadProgress(size); });
            self->ReadUpload(u);
        });
    }

    // Ends an upload; `why` empty when it came whole.
    void EndUpload(const std::shared_ptr<Upload>& u, const std::string& why) {
        // open goes false first so that pending read and timer handlers return; erasing the upload
        // from the list leaves the caller's reference as its owner.
        u->open = false;
        timers.Cancel(u->idleTask);
        std::error_code error;
        u->socket.close(error);
        std::erase(uploads, u);
        if (!why.empty()) {
            deliver([why](RemoteStation& s) { s.UploadDropped(why); });
        }
    }

    void CloseAll() {
        // stopped makes accept handlers and Send do nothing; closing the sockets aborts their
        // pending operations, whose handlers then see open false.
        stopped = true;
        std::error_code error;
        commandAcceptor.close(error);
        streamAcceptor.close(error);
        for (auto& [id, c] : connections) {
            c->open = false;
            c->socket.close(error);
        }
        connections.clear();
        for (auto& u : uploads) {
            u->open = false;
            timers.Cancel(u->idleTask);
            u->socket.close(error);
        }
        uploads.clear();
        // With the guard gone and every socket and acceptor closed, io.run returns once the
        // aborted handlers have run, and the thread ends.
        work.reset();
    }
};

RemoteServer::RemoteServer(RemoteSettings settings, Scheduler& timers, AllowedPeer allowedPeer,
                           Deliver deliver)
    : core_(std::make_shared<Core>(std::move(settings), timers, std::move(allowedPeer),
                                   std::move(deliver))) {}

RemoteServer::~RemoteServer() {
    Stop();
}

// Each channel binds on its own, so a failure of one is returned as a problem while the other
// still listens; the thread starts in any case, which gives Stop something to join.
std::vector<std::string> RemoteServer::Start() {
    std::vector<std::string> problems;
    uint16_t bound = 0;
    if (std::string problem =
            core_->Bind(core_->commandAcceptor, core_->settings.commandPort, bound);
        !problem.empty()) {
        problems.push_back("Удаленная станция, канал команд: " + problem);
    } else {
        // A port is stored only on success and stays 0 for a channel that failed.
        commandPort_ = bound;
        core_->AcceptCommand();
    }
    bound = 0;
    if (std::string problem = core_->Bind(core_->streamAcceptor, core_->settings.streamPort, bound);
        !problem.empty()) {
        problems.push_back("Удаленная станция, канал списка: " + problem);
    } else {
        streamPort_ = bound;
        core_->AcceptStream();
    }
    // The accepts started above wait in io and are picked up once run starts on the new thread.
    thread_ = std::thread([core = core_] { core->io.run(); });
    return problems;
}

void RemoteServer::Stop() {
    // Without a running thread, never started or already stopped, nothing is done, so the
    // destructor's call after an explicit Stop does nothing again.
    if (!thread_.joinable()) {
        return;
    }
    // CloseAll is posted so that it runs on the network thread, the only thread that touches Core.
    asio::post(core_->io, [core = core_] { core->CloseAll(); });
    thread_.join();
    // What was posted after the last run is let go (it holds the core).
    core_->io.restart();
    core_->io.poll();
    commandPort_ = 0;
    streamPort_ = 0;
}

void RemoteServer::SendToFirst(std::string message) {
    std::weak_ptr<Core> weak = core_;
    // A weak pointer is captured so that a message posted after the core is gone is dropped; Send
    // itself runs on the network thread.
    asio::post(core_->io, [weak, message = std::move(message)]() mutable {
        if (auto core = weak.lock()) {
            core->Send(std::move(message));
        }
    });
}

}  // namespace miradel
