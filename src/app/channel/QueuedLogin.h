#pragma once
// The login dialog of the headless office fed from the command queue: it takes the password
// of a `login PASSWORD` line (`quit` or the end of the input cancels, anything else is told to
// log in first), and each attempt's result goes back to whoever typed that password.
#include <functional>
#include <optional>
#include <string>

#include "app/channel/CommandQueue.h"

namespace miradel {

class QueuedLogin {
  public:
    using Reply = std::function<void(const std::string&)>;

    // `console` answers once the input has ended, when nobody typed the last attempt.
    QueuedLogin(CommandQueue& queue, Reply console)
        : queue_(queue), console_(std::move(console)), answer_(console_) {}

    // Waits for the next password; nothing when cancelled.
    std::optional<std::string> Ask();
    // The result of the attempt that Ask has just given the password for.
    void Answer(const std::string& line) const { answer_(line); }
    bool InputEnded() const { return inputEnded_; }

  private:
    CommandQueue& queue_;
    Reply console_;
    Reply answer_;  // where the last attempt came from
    bool inputEnded_ = false;
};

}  // namespace miradel
