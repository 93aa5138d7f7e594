#pragma once
// The remote station's side of the office's two channels: the command channel, where each
// message is written whole in one write and each read is one or more notices, and the stream
// channel, where a list of numbers is sent and the sending side closed.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace miradel::remote {

class CommandChannel {
  public:
    // Connects to host:port; nullopt with `error` set when it cannot.
    static std::optional<CommandChannel> Connect(const std::string& host, uint16_t port,
                                                 std::string& error);
    CommandChannel(CommandChannel&& other) noexcept;
    CommandChannel& operator=(CommandChannel&&) = delete;
    ~CommandChannel();

    // One message, one write.
    bool Send(std::string_view message);
    // What one read gives within `timeout`: nullopt when nothing came; empty when the office
    // closed the channel.
    std::optional<std::string> Read(std::chrono::milliseconds timeout);
    bool Closed() const { return closed_; }
    int Descriptor() const { return fd_; }
    // Closes the channel now (the office sees the client go).
    void Abandon();

  private:
    explicit CommandChannel(int fd) : fd_(fd) {}
    int fd_ = -1;
    bool closed_ = false;
};

// Sends `bytes` as an upload and waits (within `timeout`) until the office has taken them and
// closed the stream. Empty on success, otherwise what failed.
std::string Upload(const std::string& host, uint16_t port, const std::vector<uint8_t>& bytes,
                   std::chrono::milliseconds timeout);

// A notice as a line: printable ASCII as it is, anything else as \xNN.
std::string Printable(std::string_view notice);

}  // namespace miradel::remote
