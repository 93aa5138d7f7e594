#pragma once
// remote.cfg in the working folder: where the remote station's server listens and how much it
// takes. Each line "name = value"; '#' starts a comment; a missing file, an unknown name or a
// bad value leaves that setting at its default (and says so in `problems`).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace miradel {

inline constexpr std::string_view kRemoteSettingsFile = "remote.cfg";

struct RemoteSettings {
    bool enabled = true;
    std::string bindAddress = "0.0.0.0";
    uint16_t commandPort = 1957;  // 0: the system picks a free one
    uint16_t streamPort = 1966;
    std::size_t uploadLimitBytes = 8u << 20;
    int64_t uploadIdleMs = 9000;                  // an upload silent this long is dropped
    std::size_t sendQueueLimitBytes = 64u << 10;  // a client that reads nothing is let go
    std::vector<std::string> problems;
};

RemoteSettings ParseRemoteSettings(std::string_view text);
RemoteSettings LoadRemoteSettings(const std::filesystem::path& workDir);

}  // namespace miradel
