#pragma once
// The remote station's two listening sockets on one network thread (standalone Asio): the
// command channel (text messages both ways) and the stream channel (a list of numbers
// uploaded as a file). Every event goes to the engine thread through `deliver`, to be handled
// by the RemoteStation there; this thread keeps only sockets and bytes.
//
// A message from the client is what one read gives: the client writes each message whole
// and at once, so a read is a message (see ParseClientCommand). A read that fills the buffer
// is the start of something overlong; it and the read after it are passed on as garbage.
// An upload is the stream's bytes up to the client's end of sending; one that grows past the
// limit, breaks, or stays silent past the idle time (on the `timers` scheduler) is dropped.
// Notices go to the oldest open command connection; one whose unsent notices pass the queue
// limit (a client that does not read) is closed and reported as gone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/Scheduler.h"
#include "remote/RemoteSettings.h"
#include "remote/RemoteStation.h"

namespace miradel {

class RemoteServer final : public RemoteLink {
  public:
    // Hands an event to the station on the engine thread (the office posts it there).
    using Deliver = std::function<void(std::function<void(RemoteStation&)>)>;
    // The address the remote station must connect from (app.cfg's, read at each accept);
    // empty: any.
    using AllowedPeer = std::function<std::string()>;

    RemoteServer(RemoteSettings settings, Scheduler& timers, AllowedPeer allowedPeer,
                 Deliver deliver);
    ~RemoteServer() override;  // stops

    // Binds both ports and starts the network thread; what could not be bound, one line each.
    std::vector<std::string> Start();
    // Closes everything and joins the thread; no event is delivered after it returns.
    void Stop();

    // The bound ports (the system's choice when the settings say 0); 0 when not listening.
    uint16_t CommandPort() const { return commandPort_.load(); }
    uint16_t StreamPort() const { return streamPort_.load(); }

    // Any thread: queued for the oldest command connection, dropped when there is none.
    void SendToFirst(std::string message) override;

  private:
    struct Core;
    std::shared_ptr<Core> core_;
    std::thread thread_;
    std::atomic<uint16_t> commandPort_{0};
    std::atomic<uint16_t> streamPort_{0};
};

// The peer's address as the options write it: an IPv4 client of a dual-stack socket as IPv4.
std::string PeerAddressText(const std::string& address);
// Whether a peer may connect: the options' address empty, or equal to the peer's. A value that
// is not an address lets nobody in.
bool PeerAllowed(const std::string& allowed, const std::string& peer);

}  // namespace miradel
