#pragma once
// A connection to a running office's control socket (`miradel --headless --control PATH`):
// sends one command line and reads back the lines it answers, up to its result line, which
// begins with "ok" or "error" (a line printed before it never does).
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace miradel::ctl {

// The service's socket (RuntimeDirectory=miradel).
inline constexpr const char* kServiceSocket = "/run/miradel/control";

// "ok", "ok …", "error", "error …".
bool IsResultLine(std::string_view line);

struct Answer {
    std::vector<std::string> lines;  // every line, the result line last
    bool complete = false;           // the result line came
    bool ok = false;                 // it was an "ok" line
    std::string failure;             // why there is no result line (connection ended, time-out)
};

class OfficeLink {
  public:
    OfficeLink() = default;
    ~OfficeLink();
    OfficeLink(const OfficeLink&) = delete;
    OfficeLink& operator=(const OfficeLink&) = delete;

    // Empty on success, else why the office cannot be reached.
    std::string Connect(const std::filesystem::path& socket);
    // Sends `command` and waits for its answer; `timeout` zero waits as long as it takes
    // (`wait 60` takes a minute). Each line is also handed to `onLine` as it comes.
    Answer Exchange(std::string_view command, std::chrono::milliseconds timeout,
                    const std::function<void(const std::string&)>& onLine = {});

  private:
    std::string SendAll(std::string_view text);
    // The next whole line (without its LF) into `line`; else why none came.
    std::string ReadLine(std::chrono::steady_clock::time_point deadline, bool bounded,
                         std::string& line);

    int fd_ = -1;
    std::string buffer_;
};

}  // namespace miradel::ctl
