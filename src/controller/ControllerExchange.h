#pragma once
// The exchange with the booth controller: the periodic tasks that move bytes in and out, the
// transmit and receive queues, one frame at a time with acknowledgement, repeats, keep-alive,
// the detection of a lost link, autonomous mode and the return from it.
//
// The engine wakes for events, not every millisecond: the transmitter runs only while bytes
// of a frame wait to go out (one byte a millisecond), the receiver reads when the port tells
// that bytes came in, and the 5 ms step runs on its grid only when it has something to do
// (a received frame, the start, the acknowledgement wait or the silence reaching its limit);
// the steps in between only count, and are counted up when next needed. Every byte, event and
// state comes at the same millisecond as with a step every 5 ms (the order within one
// millisecond is kept too: sender, transmitter, receiver, step). A real port is watched by
// the scheduler (its descriptor in the engine's poll); a port that can neither tell of
// received bytes nor be watched is read every millisecond.
//
// Threads: everything runs on the scheduler's thread (the engine thread) except Send,
// QueueFrame, SetFiscalFailed, SetApplicationRunning, StopTimers and RequestStart, which any
// thread may call. The window thread posts the other operations (RestoreLink, Confirm ...) to
// the scheduler.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "common/ControllerCodes.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "controller/BoothEventSink.h"
#include "controller/ExchangeDebugView.h"
#include "controller/FrameCodec.h"
#include "controller/FrameReceiver.h"
#include "controller/MessageDispatch.h"
#include "controller/PeriodicTask.h"
#include "controller/SerialPort.h"

namespace miradel {

// Link stop reasons and the words the debug window shows for them.
enum LinkStopReason : int {
    kLinkStopController = 0,  // message 0xFC, "Stop programm!"
    kLinkStopTimeOut = 1,     // message 0xFD, "TimeOut!!!"
    kLinkStopLongDelay = 2,   // no acknowledgement after 30 repeats, "LongDelay!!!"
    kLinkStopFiscal = 4,      // the fiscal register failed (autonomous mode only)
    kLinkStopComPort = 5,     // the port cannot be opened, "Alarm COM-port"
};

// The periodic tasks, in the order they are started.
enum ExchangeTask : int {
    kTaskTransmitter = 0,
    kTaskReceiver = 1,
    kTaskSender = 2,
    kTaskAround = 3
};

inline constexpr int kAckWaitLimit = 100;  // 5 ms steps before a repeat
inline constexpr int kRepeatLimit = 30;    // repeats before the link stop
inline constexpr int kSilenceLimit = 500;  // 5 ms steps of silence before a keep-alive
inline constexpr std::size_t kReceiveQueueLimit = 1024;

class ControllerExchange final : private MessageTarget {
  public:
    struct Dependencies {
        Scheduler& scheduler;
        SerialPort& port;
        BoothEventSink& booths;
        ProgramStatusSink& status;
        OperatorLogSink& operatorLog;
        OperatorPrompt& prompt;
        ExchangeDebugView& debug;
        // The dial-around booth's panel (-1: none) and whether a run is on; may be empty.
        std::function<int()> aroundPanel;
        std::function<bool()> aroundRunning;
        // The LCD line's turn after each 32 ms sender run, while the LCD line is active; true
        // while it wants the next turn too (else the turn rests until RequestTurn). With it,
        // the 32 ms turn runs on while the controller link is stopped or autonomous.
        std::function<bool()> lcdTurn;
    };

    explicit ControllerExchange(Dependencies deps);
    ~ControllerExchange() override;  // kills the tasks, empties the queues, closes the port

    // Opens the port, starts the four periodic tasks. On failure runs the link stop with
    // reason 5, tells the operator the port is missing and returns false.
    bool StartExchange();
    // The exchange may start (after the operator's login, and on restart).
    void RequestStart();

    // Any thread. Dropped while the fiscal register is marked failed.
    void Send(const ControllerCommand& command);
    void QueueFrame(const Frame& frame);
    // Any thread. The 32 ms sender turn rests while it has nothing to do; these wake it (on its
    // old grid) for the LCD line's work, and the 100 ms dial-around tick when a run starts.
    void RequestTurn();
    void AroundRunStarted();

    // Starts the link again after autonomous mode. False when the port cannot be opened: the
    // exchange is then autonomous again.
    bool RestoreLink();
    // Entered directly by the main window when the fiscal register fails (reason 4).
    void EnterAutonomous(int reason);
    // Another line of the office (the LCD line) cannot be opened: the link stops with reason
    // 5 ("Alarm COM-port") and the exchange becomes autonomous at once.
    void StopForPortFault();
    void StopTimers();
    void RestartTimers();
    // The debug window's "Confirm": one more confirmation, sent like those of messages.
    void OweConfirmation();
    // "Clear Error" also restarts the send-delay count.
    void ClearSendDelay();

    void SetFiscalFailed(bool failed) { fiscalFailed_ = failed; }
    void SetApplicationRunning(bool running);

    // Engine state, for the debug window and tests.
    bool Running() const { return running_; }
    bool Stopped() const { return stopped_; }
    bool LinkLost() const { return linkLost_; }
    bool WaitingForAck() const { return waitingAck_; }
    // Engine thread: every queued frame has gone and been acknowledged (or the exchange is
    // not running, and nothing will go).
    bool AllSent() const;
    bool TimersEnabled() const { return timersEnabled_; }
    bool Abnormal() const { return abnormal_; }
    std::size_t QueueLength() const;
    int Repeats() const { return repeats_; }
    bool TaskActive(int index) const;

  private:
    // MessageTarget: what a processed controller message does.
    void Acknowledge() override { OnAcknowledge(); }
    void DeliverBoothEvent(int panel, BoothEvent event, int argument) override;
    void NoteLinkCounters() override;
    void StopLink(int reason) override;

    void OnAcknowledge();
    void TransmitterRun();
    void ReceiveBytes(int64_t nowMs);
    void Step();
    void Counters();

    // The engine's wake-ups.
    void Wake(bool yielded);
    // Applies the counters of the steps on the grid before `nowMs` that ran without work.
    void Settle(int64_t nowMs);
    // Arms the next wake-up for the earliest work: a byte to send, bytes to read, a step.
    void Plan();
    void ArmWake(int64_t dueMs, bool forTransmitter);
    void CancelWake();
    bool StepHasWork() const;
    bool IsStepMs(int64_t ms) const;
    int64_t StepsBetween(int64_t afterMs, int64_t beforeMs) const;  // grid points in (a, b)
    int64_t NextStepMs(int64_t fromMs) const;                       // first grid point >= from
    void ReceiverDies(int64_t lastTickMs);
    void OnArrival();
    void RunDownIfStopped();
    void WatchPort();  // a port with a descriptor, on a scheduler that watches descriptors
    void UnwatchPort();
    void ClosePort();
    void FrameSender();
    void AroundTick();
    void HandleReceived(const ReceiveOutcome& outcome);
    void CheckLineErrors();
    void LinkStop(int reason);
    void AfterCancel();
    // Autonomous mode without emptying the queues (the stop emptied them).
    void BecomeAutonomous(int reason);
    bool OpenPort();
    bool StartTasks();
    void ShowState(std::string_view text, bool abnormal);
    void EmptyQueues();
    void QueueInternal(const Frame& frame);
    void SendFrameNow(const Frame& frame);  // writes all bytes at once (the start frame)
    void SendConfirmations();
    bool MayRearm() const { return applicationRunning_ && timersEnabled_; }
    bool SenderMayRearm() const;
    bool SenderIdle() const;
    void EndRests();
    void WakeTask(int index, std::atomic<bool>& posted);

    Dependencies d_;

    mutable std::mutex queueMutex_;  // around append, take and empty of the transmit queue
    std::deque<Frame> transmitQueue_;
    std::deque<Frame> receiveQueue_;

    Frame current_;
    std::size_t remaining_ = 0;  // bytes of the current frame still to send
    std::size_t nextByte_ = 0;
    uint16_t dueConfirmations_ = 0;   // of processed messages
    uint16_t owedConfirmations_ = 0;  // added by hand in the debug window

    std::atomic<bool> startRequested_{false};
    bool running_ = false;
    bool waitingAck_ = false;
    bool repeatRequested_ = false;
    bool keepAliveQueued_ = false;
    bool linkLost_ = false;
    bool stopped_ = false;
    std::atomic<bool> abnormal_{false};
    std::string lastFaultWord_;
    int64_t lastFaultMs_ = 0;
    uint16_t ackWait_ = 0;
    uint16_t repeats_ = 0;
    uint16_t silence_ = 0;
    uint16_t sendDelay_ = 0;
    bool stepBusy_ = false;

    // The engine's clockwork (engine thread only).
    bool transmitterAlive_ = false;  // the transmitter may run (timers let it re-arm)
    bool receiverAlive_ = false;     // the receiver ticks every millisecond (steps included)
    int64_t receiverFirstMs_ = 0;    // its first tick since it was started
    int64_t receiverRuns_ = 0;       // ticks before receiverFirstMs_
    int64_t lastCountedStepMs_ = 0;  // the last step whose counters are applied
    int64_t lastTickMs_ = -1;        // the millisecond whose transmitter and receiver ran
    int64_t transmitNextMs_ = 0;     // the next byte goes no earlier
    int64_t readUpToMs_ = 0;         // the last read of the port
    bool pollEveryTick_ = true;      // the port cannot tell of received bytes
    bool portNotifies_ = false;      // the port calls the receive notifier
    Scheduler::WatchId watch_ = 0;   // the port's descriptor in the scheduler's poll
    bool lastReadFailed_ = false;    // the last read met an I/O fault (the device is gone)
    bool inWake_ = false;
    bool arrivalDue_ = false;  // the port told of bytes or line errors not yet looked at
    bool unread_ = false;      // bytes were left in the port while the exchange was not running
    Scheduler::TaskId wakeTask_ = 0;
    int64_t wakeMs_ = 0;
    bool wakeForTransmitter_ = false;
    // The latest millisecond a received byte or line error was announced for (any thread).
    std::shared_ptr<std::atomic<int64_t>> notifiedMs_ = std::make_shared<std::atomic<int64_t>>(-1);
    std::atomic<bool> applicationRunning_{true};
    std::atomic<bool> timersEnabled_{false};
    std::atomic<bool> fiscalFailed_{false};

    uint64_t stopQuestion_ = 0;  // the link stop's question now waiting for its answer
    bool lcdWantsTurn_ = false;
    std::atomic<bool> senderWakePosted_{false};
    std::atomic<bool> aroundWakePosted_{false};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    FrameReceiver receiver_;
    FrameProcessor processor_;
    // The sender and the dial-around tick; the transmitter and receiver are the wake-ups above.
    std::array<std::unique_ptr<PeriodicTask>, 4> tasks_;
};

}  // namespace miradel
