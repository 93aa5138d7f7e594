#pragma once
// The messages of the LCD and DTMF line: one `MLCD` per text for a booth terminal or command
// for a lamp, queued first in, first out until the frame builder takes it.
//
// The queue takes pushes from the engine thread (the booths) and the window thread (the
// settings window's service frame); push, pop and clear share one lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/TPQueue.h"

namespace miradel {

// Message types: a booth text carries the code of the state the booth entered; the others
// are the digit append, the lamp commands and the service frame.
enum LcdMessageType : int16_t {
    kLcdTypeSwitchedOff = 1,  // "Телефон выключен"
    kLcdTypeSwitchedOn = 2,   // "Телефон включен"; value: the advance in hundredths
    kLcdTypeHandsetUp = 3,    // "Набор номера", second line empty
    kLcdTypeFirstDigit = 4,   // "Набор номера" and the first digit; value: the digit
    kLcdTypeTalk = 6,         // "Разговор" with the talk counter; value: seconds
    kLcdTypeError = 9,        // "Ошибка набора"
    kLcdTypeAdvanceUsedUp = 10,  // "Кончились деньги"
    kLcdTypeDigit = 27,          // one more dialled digit; value: the digit
    kLcdTypeLampOff = 28,
    kLcdTypeLampOn = 29,
    kLcdTypeService = 30,  // the settings window's "©": to every terminal
};

// The address of a message to every terminal.
inline constexpr uint8_t kLcdBroadcast = 255;

struct MLCD {
    uint8_t address = 0;  // the booth's panel 0..15, a lamp cell, or kLcdBroadcast
    int16_t type = 0;
    int32_t value = 0;
    QueueLink<MLCD> next;
};

class LcdQueue {
  public:
    void Push(uint8_t address, int16_t type, int32_t value) {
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
