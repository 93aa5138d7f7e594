#pragma once
// The "ЖКИ+DTMF" line: the booth terminals and lamps on one serial line (2400 baud 8N1), and
// in the other direction the digit packets of the DTMF detectors.
//
// Messages wait in one queue (`LcdQueue`). On each 32 ms turn of the controller exchange the
// frame builder takes the next message and builds its frame, unless a frame is still going
// out or the after-frame gap runs: after each frame four turns pass idle and the next frame
// starts on the fifth. The line tick, every 5 ms on a fixed grid from the opening, writes one
// byte of the frame when the port has no output pending (a byte takes about 4.2 ms at 2400
// baud), so the line is never flooded. The tick runs only while a frame is being written: a
// chain of deadlines on its grid, nothing while the line is idle.
//
// After the opening and after a reset of the terminal unit ("Сброс БУОТ": DTR off) the line is
// inactive for 3000 ticks; on the 3001st, about 15 s later, DTR goes on and the line becomes
// active. That count is one deadline. While inactive the booths post no texts and no frame is
// built; lamp commands wait in the queue. A frame the reset cut short goes again whole, since
// the unit lost its beginning. Once the unit is ready the booths post what their terminals and
// lamps should show (`unitReady`), so what they did meanwhile is not lost.
//
// Received bytes are read when the port tells of them (its receive notifier, or its descriptor
// in the scheduler's poll) while the line is active; while it is inactive they wait in the
// port. With "Вкл. DTMF" on they are cut into digit packets for the booths, otherwise dropped.
//
// A port that fails after the opening (a write or read error: the adapter is gone) ends the
// line: a status message says so, the queue is emptied and nothing more is posted; the booths
// go on without texts. So does a line tick the scheduler refuses ("Error Set Timer LCD!" when
// the program state is "Норма").
//
// Threads: Post, Active and SetTexts from any thread; everything else on the engine thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "controller/BoothEventSink.h"
#include "controller/SerialPort.h"
#include "peripherals/DtmfPackets.h"
#include "peripherals/LcdFrames.h"
#include "peripherals/LcdMessages.h"
#include "peripherals/LcdTexts.h"

namespace miradel {

inline constexpr int64_t kLcdTickMs = 5;
inline constexpr int kLcdReadyTicks = 3000;  // ticks of the inactive line before it is active
inline constexpr int kLcdGapTurns = 4;       // idle builder turns after each frame
// Posts beyond this many waiting messages are dropped (the line cannot keep up).
inline constexpr std::size_t kLcdQueueLimit = 4096;

inline constexpr const char* kLcdNoPort = "COM-порта для ЖКИ с таким номером НЕТ!";
inline constexpr const char* kLcdTimerError = "Error Set Timer LCD!";
inline constexpr const char* kLcdLineFailed = "Линия ЖКИ остановлена: ";

class LcdTerminal {
  public:
    struct Dependencies {
        Scheduler& scheduler;
        SerialPort& port;
        BoothEventSink& booths;
        ProgramStatusSink& status;
        OperatorPrompt& prompt;
        // The controller link stops with reason 5 when this line cannot be opened.
        std::function<void()> stopControllerLink;
        // Wakes the 32 ms turn after a push or when the builder has work again (any thread).
        std::function<void()> requestTurn;
        // "Вкл. DTMF"; empty: off.
        std::function<bool()> dtmfOn;
        // The program state is "Норма"; empty: always.
        std::function<bool()> programNormal;
        // The unit is ready (after the opening or a reset), on the engine thread: the booths
        // show their terminals' texts and lamps again, after the greeting. May be empty.
        std::function<void()> unitReady;
        // Ticks of the unit's wait; tests in real time shorten it.
        int readyTicks = kLcdReadyTicks;
    };

    explicit LcdTerminal(Dependencies deps);
    // Kills the tick, closes the port and empties the queue.
    ~LcdTerminal();
    LcdTerminal(const LcdTerminal&) = delete;
    LcdTerminal& operator=(const LcdTerminal&) = delete;

    // Opens the port (RTS off, DTR on), posts "Телефон выключен" to every terminal twice and
    // starts the tick. When the port cannot be opened, the controller link is stopped, the
    // operator told, and false returned.
    bool Open();
    // The builder's turn, after each 32 ms sender run: true while it wants the next turn too.
    bool BuilderTurn();
    // "Сброс БУОТ": the line inactive, DTR off; the count brings it back, and with it the
    // greeting of every terminal, as after the opening.
    void Reset();
    // Exit: the tick is killed; nothing more is built or written.
    void Stop();
    // Nothing more to send: the queue is empty and no frame is going out, or the line cannot
    // send (not open, stopped, ended, or still waiting for the unit).
    bool AllSent() const;

    // Any thread. A message for the terminal or lamp at `address`.
    void Post(uint8_t address, LcdMessage type, int32_t value);
    void SetTexts(LcdTexts texts);
    LcdTexts Texts() const;

    bool Active() const { return active_.load(); }
    bool IsOpen() const { return open_.load(); }
    // The line ended after a fault (or was never opened).
    bool Failed() const { return failed_.load(); }

    // The transmitter, for tests and the debug view.
    bool Busy() const { return busy_; }
    bool AfterFrame() const { return afterFrame_; }
    std::size_t Waiting() const { return queue_.Size(); }
    const DtmfReceiver& Receiver() const { return receiver_; }

  private:
    int64_t NextTickAfter(int64_t ms) const;
    bool WantsTurn() const;
    void ArmByteTick(int64_t dueMs);
    void ByteTick();
    void Greet();
    void ArmReady();
    void BecomeActive();
    void TickRefused();
    void OnArrival();
    void ReadAll();
    void WatchPort();
    void UnwatchPort();
    void Fail(const std::string& why);
    void Halt();

    Dependencies d_;
    LcdQueue queue_;
    mutable std::mutex textsMutex_;
    LcdTexts texts_;

    std::atomic<bool> open_{false};
    std::atomic<bool> active_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> stopped_{false};
    int64_t gridOriginMs_ = 0;

    // Transmitter (engine thread).
    std::vector<uint8_t> frame_;
    std::size_t written_ = 0;
    bool busy_ = false;
    bool afterFrame_ = false;
    int gapTurns_ = 0;
    Scheduler::TaskId byteTask_ = 0;
    Scheduler::TaskId readyTask_ = 0;

    // Receiver (engine thread).
    DtmfReceiver receiver_;
    bool portNotifies_ = false;
    Scheduler::WatchId watch_ = 0;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace miradel
