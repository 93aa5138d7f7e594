#pragma once
// The messages of the LCD and DTMF line: one `MLCD` per text for a booth terminal or command
// for a lamp (its type an LcdMessage), queued first in, first out until the frame builder
// takes it.
//
// The queue takes pushes from the engine thread (the booths) and the window thread (the
// settings window's service frame); push, pop and clear share one lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/LcdCodes.h"
#include "common/TPQueue.h"

namespace miradel {

// The address of a message to every terminal.
inline constexpr uint8_t kLcdBroadcast = 255;

struct MLCD {
    uint8_t address = 0;  // the booth's panel 0..15, a lamp cell, or kLcdBroadcast
    LcdMessage type{};    // 0 names no message: the frame builder's default text
    int32_t value = 0;
    QueueLink<MLCD> next;
};

class LcdQueue {
  public:
    void Push(uint8_t address, LcdMessage type, int32_t value) {
        auto message = std::make_unique<MLCD>();
        message->address = address;
        message->type = type;
        message->value = value;
        std::lock_guard lock(mutex_);
        queue_.Push(std::move(message));
    }
    std::unique_ptr<MLCD> Pop() {
        std::lock_guard lock(mutex_);
        return queue_.Pop();
    }
    bool Empty() const {
        std::lock_guard lock(mutex_);
        return queue_.Empty();
    }
    std::size_t Size() const {
        std::lock_guard lock(mutex_);
        return queue_.Size();
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        queue_.Clear();
    }

  private:
    mutable std::mutex mutex_;
    TPQueue<MLCD> queue_;
};

}  // namespace miradel
