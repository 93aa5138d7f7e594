#pragma once
// The office's control socket (`--control PATH`): a Unix stream socket that takes operator
// command lines from any number of connections. Each line goes on the command queue and its
// result lines go back on the same connection. A line longer than kMaxLine is answered with
// an error and dropped; a client that goes away loses only its own answers and the lines it
// still had waiting.
//
// One event loop thread owns every descriptor: it accepts, reads and writes with poll, and
// closes a connection as soon as its client goes. The office's thread never waits for a
// client: answers are buffered per connection (ControlConnection) and written by the loop.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/channel/CommandQueue.h"

namespace miradel {

class ControlSocket {
  public:
    static constexpr std::size_t kMaxLine = 4096;
    // More clients wait to be accepted until one leaves, so that the office keeps
    // descriptors for its own files.
    static constexpr std::size_t kMaxConnections = 256;

    explicit ControlSocket(CommandQueue& queue, std::size_t maxConnections = kMaxConnections);
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    // Creates the socket at `path` (a stale socket file there is replaced; any other file is
    // left alone and refused) and starts serving. Empty on success, else the reason.
    std::string Listen(const std::filesystem::path& path);
    // Stops accepting, writes the answers already given, closes every connection and removes
    // the socket file.
    void Close();

  private:
    struct Client;

    void Run();
    // Writes pending answers and queues buffered lines; false when the client is to go.
    bool Service(Client& client);
    // Reads what the client sent; false when it has gone.
    bool Receive(Client& client);
    void AcceptClients();
    void Drop(Client& client);

    CommandQueue& queue_;
    const std::size_t maxConnections_;
    std::filesystem::path path_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> closing_{false};
    std::thread loop_;
    // Loop thread only.
    std::vector<Client> clients_;
    // Out of descriptors: accepting waits until a client leaves or this time has come.
    std::optional<std::chrono::steady_clock::time_point> acceptRetry_;
};

}  // namespace miradel
