#pragma once
// One control socket client as the office's command thread and the socket's event loop share
// it: how many of its lines wait on the command queue, and the answers not yet written to it.
// The command thread only ever appends to memory; the loop owns the descriptor and writes.
#include <cstddef>
#include <mutex>
#include <string>

#include "app/channel/CommandQueue.h"

namespace miradel {

class ControlConnection final : public LineSource {
  public:
    // The loop stops reading a client that has this many lines waiting.
    static constexpr int kMaxWaiting = 8;
    // A client whose unwritten answers would grow beyond this loses its connection.
    static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

    enum class Flush { kDone, kBlocked, kFailed };

    // `wakeFd` is the loop's eventfd, written when the loop has something new to do.
    explicit ControlConnection(int wakeFd) : wakeFd_(wakeFd) {}

    // Command queue side.
    bool Take() override;
    // A result line for the client; dropped once the connection has ended.
    void Answer(const std::string& line);

    // Event loop side.
    bool Open() const;
    bool MayQueue() const;  // fewer than kMaxWaiting lines wait
    void Queued();          // one more of its lines is on the queue
    // Writes as much of the answers as the socket takes without waiting.
    Flush WriteAnswers(int fd);
    // The client has gone or is dropped: its waiting lines will not run and its answers go
    // nowhere. After this the connection never touches the wake descriptor again.
    void End();

  private:
    void Wake();  // with mutex_ held and the connection open

    mutable std::mutex mutex_;
    const int wakeFd_;
    bool open_ = true;
    int waiting_ = 0;
    std::string answers_;
};

}  // namespace miradel
