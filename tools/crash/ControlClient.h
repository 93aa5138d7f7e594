#pragma once
// A client of the office's control socket: sends one command line and reads its answer up to
// the closing "ok …" or "error …" line.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace miradel::crash {

class ControlClient {
  public:
    ~ControlClient();
    // Connects, trying until `patience` has passed; false when the socket never answered.
    bool Connect(const std::string& path, std::chrono::milliseconds patience);
    void Close();
    bool Connected() const { return fd_ >= 0; }

    // The answer's lines, the last being the "ok"/"error" line; nothing when the office went
    // away (or took longer than `patience`).
    std::optional<std::vector<std::string>> Ask(const std::string& line,
                                                std::chrono::milliseconds patience);
    // Sends a line whose answer may come here or not at all (the start-up login), and
    // forgets whatever comes within `settle`.
    bool SendAndForget(const std::string& line, std::chrono::milliseconds settle);

  private:
    std::optional<std::string> ReadLine(std::chrono::steady_clock::time_point deadline);
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace miradel::crash
