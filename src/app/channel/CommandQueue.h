#pragma once
// Operator command lines from several sources (standard input, control socket connections)
// in the order they arrive, each with the way back to whoever sent it. The office takes them
// one at a time on its own thread, so the commands never run side by side.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace miradel {

// A sender that wants to know when its lines leave the queue (to pace its reading), and
// whose lines are not run once it has gone.
class LineSource {
  public:
    virtual ~LineSource() = default;
    // One of its lines leaves the queue; false when the line must be dropped unrun.
    virtual bool Take() = 0;
};

struct CommandLine {
    std::string text;
    // Receives each result line of the command (may be called from the office's thread).
    std::function<void(const std::string&)> reply;
    // Null for a sender whose lines always run (standard input).
    std::shared_ptr<LineSource> source = nullptr;
};

class CommandQueue {
  public:
    void Push(CommandLine line);
    // Standard input has ended: once the queue is empty, Pop returns nothing.
    void InputEnded();
    // A signal asks the office to close: Pop returns nothing from now on, queued or not.
    void Interrupt();
    bool Interrupted() const;
    // Waits for the next line that is still wanted; nothing once the input has ended and the
    // queue is empty, or once the queue was interrupted.
    std::optional<CommandLine> Pop();

  private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<CommandLine> lines_;
    bool ended_ = false;
    bool interrupted_ = false;
};

}  // namespace miradel
