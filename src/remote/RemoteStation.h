#pragma once
// The office's side of the remote station, on the engine thread: the registered client, the
// commands it sends, the uploaded lists, the notices and the send rule, the "Remote" label and
// the status texts. The network thread (RemoteServer) reports each event here through the
// engine's scheduler and takes the notices to write; nothing here touches a socket.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ServiceShelf.h"
#include "remote/RemoteLabel.h"
#include "remote/ports/RemoteStationPorts.h"
#include "state/AppConfig.h"

namespace miradel {

using ConnectionId = uint64_t;

// Where the notices go: the first connection of the command channel, if there is one.
class RemoteLink {
  public:
    virtual ~RemoteLink() = default;
    virtual void SendToFirst(std::string message) = 0;
};

inline constexpr std::string_view kUploadFile = "tmp.dat";
inline constexpr std::string_view kStatusConnect = "Connect";
inline constexpr std::string_view kStatusDisconnect = "Disconnect";
inline constexpr std::string_view kStatusError = "Error Socket";
inline constexpr std::string_view kStatusUploadContacted = "Client Upgrade Contacted";
inline constexpr std::string_view kNoDialAroundBooth = "Кабина обзвона отсутствует в системе!";

struct RemoteStationParts {
    std::filesystem::path workDir;
    RemoteLink& link;
    const ServiceShelf& shelf;  // the dial-around's control, when it is there
    AppConfig& config;
    RemoteLabelModel& label;
    OperatorPrompt& prompt;
    OperatorLogSink& log;
};

class RemoteStation final : public RemoteNoticeSink {
  public:
    explicit RemoteStation(RemoteStationParts parts) : p_(parts) {}

    // The command channel.
    void Accepting(const std::string& address);
    void Connected(ConnectionId id);
    void Disconnected(ConnectionId id);
    void Failed(ConnectionId id);
    // One read from a connection; `overlong` when it belongs to something longer than any
    // message (see RemoteServer).
    void Received(ConnectionId id, std::string_view read, bool overlong = false);
    // A peer that is not the remote station of the options, closed on either channel.
    void Refused(const std::string& channel, const std::string& address);

    // The stream channel: a client came, an upload ended whole, one was dropped.
    void UploadContacted(const std::string& address);
    void UploadProgress(std::size_t bytes);
    void Uploaded(const std::vector<uint8_t>& bytes);
    void UploadDropped(const std::string& why);

    // A notice from the dial-around, by the send rule.
    void Notice(std::string_view message) override;

    std::optional<ConnectionId> Registered() const { return registered_; }
    // Bytes read from the command channel so far, taken or not (a client can tell from it
    // that the office has seen what it sent).
    uint64_t BytesRead() const { return bytesRead_; }

  private:
    DialAroundRemoteControl* Control() const;
    bool RemoteMode() const;
    bool RunGoing() const;
    void Status(std::string_view text);
    void StopRunIfGoing();

    RemoteStationParts p_;
    std::optional<ConnectionId> registered_;
    uint64_t bytesRead_ = 0;
};

}  // namespace miradel
