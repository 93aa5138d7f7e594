#include "controller/ControllerExchange.h"

#include "common/EngineThread.h"

#include <algorithm>
#include <limits>

#include "controller/ControllerFrames.h"
#include "controller/FrameDescription.h"
#include "controller/PortFault.h"

namespace miradel {

namespace {

constexpr const char* kStateNormal = "Состояние программы - Норма";
constexpr const char* kStateStop = "Состояние программы - СТОП!!!";
constexpr const char* kStateAutonomous = "Состояние программы - Автоном !!!";
constexpr const char* kStateFiscalAlarm = "Состояние программы - Авария ККМ!";
constexpr const char* kNoComPort = "COM-порта для блока АПП с таким номером НЕТ!";
constexpr const char* kErrorSetTimer = "Error Set Timer!";

const char* ReasonWord(int reason) {
    switch (reason) {
        case kLinkStopController:
            return "Stop programm!";
        case kLinkStopTimeOut:
            return "TimeOut!!!";
        case kLinkStopLongDelay:
            return "LongDelay!!!";
        case kLinkStopComPort:
            return "Alarm COM-port";
        default:
            return "";
    }
}

uint8_t CodeOf(const Frame& frame) {
    return frame.At(2);
}

bool IsServiceFrame(const Frame& frame) {
    return CodeOf(frame) == static_cast<uint8_t>(CommandCode::kKeepAlive);
}

}  // namespace

ControllerExchange::ControllerExchange(Dependencies deps) : d_(std::move(deps)) {
    auto rearm = [this] { return MayRearm(); };
    tasks_[kTaskSender] = std::make_unique<PeriodicTask>(
        d_.scheduler, 32, "Ошибка 32 миллисек. таймера ЖКИ",
        [this] {
            Settle(d_.scheduler.NowMs());
            if (MayRearm()) {
                FrameSender();
            }
            lcdWantsTurn_ = d_.lcdTurn && d_.lcdTurn();
            Plan();
        },
        [this] { return SenderMayRearm(); }, d_.status);
    tasks_[kTaskSender]->SetIdleWhen([this] { return SenderIdle(); });
    tasks_[kTaskAround] = std::make_unique<PeriodicTask>(
        d_.scheduler, 100, "Ошибка 100 миллисек. таймера обзвона", [this] { AroundTick(); }, rearm,
        d_.status);
    tasks_[kTaskAround]->SetIdleWhen([this] { return !d_.aroundRunning || !d_.aroundRunning(); });

    // The port tells of received bytes on its own thread: note the time and wake the engine
    // then. The exchange may be gone by the time the wake-up runs.
    Scheduler& scheduler = d_.scheduler;
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<std::atomic<int64_t>> notified = notifiedMs_;
    portNotifies_ = d_.port.SetReceiveNotifier([this, &scheduler, alive, notified](int64_t atMs) {
        if (const auto latest = notified.lock()) {
            int64_t seen = latest->load();
            while (seen < atMs && !latest->compare_exchange_weak(seen, atMs)) {
            }
        }
        scheduler.ScheduleAt(atMs, [this, alive] {
            if (!alive.expired()) {
                OnArrival();
            }
        });
    });
    pollEveryTick_ = !portNotifies_;
}

void ControllerExchange::WatchPort() {
    const int fd = d_.port.ReceiveDescriptor();
    if (portNotifies_ || watch_ != 0 || fd < 0) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    watch_ = d_.scheduler.WatchReadable(fd, [this, alive] {
        if (alive.expired()) {
            return;
        }
        if (!running_) {
            UnwatchPort();  // the bytes wait in the port until the exchange runs
        }
        OnArrival();
    });
    pollEveryTick_ = watch_ == 0;
}

void ControllerExchange::UnwatchPort() {
    if (watch_ != 0) {
        d_.scheduler.Unwatch(watch_);
        watch_ = 0;
    }
}

void ControllerExchange::ClosePort() {
    UnwatchPort();
    d_.port.Close();
}

ControllerExchange::~ControllerExchange() {
    d_.port.SetReceiveNotifier(nullptr);
    CancelWake();
    for (auto& task : tasks_) {
        if (task) {
            task->Kill();
        }
    }
    EmptyQueues();
    ClosePort();
}

bool ControllerExchange::TaskActive(int index) const {
    switch (index) {
        case kTaskTransmitter:
            return transmitterAlive_;
        case kTaskReceiver:
            return receiverAlive_;
        default:
            return tasks_[index]->Active();
    }
}

void ControllerExchange::RequestStart() {
    std::weak_ptr<bool> alive = alive_;
    d_.scheduler.Post([this, alive] {
        if (alive.expired()) {
            return;
        }
        Settle(d_.scheduler.NowMs());
        startRequested_ = true;
        Plan();
    });
}

void ControllerExchange::StopTimers() {
    timersEnabled_ = false;
    std::weak_ptr<bool> alive = alive_;
    d_.scheduler.Post([this, alive] {
        if (!alive.expired()) {
            RunDownIfStopped();
        }
    });
}

void ControllerExchange::SetApplicationRunning(bool running) {
    applicationRunning_ = running;
    if (!running) {
        std::weak_ptr<bool> alive = alive_;
        d_.scheduler.Post([this, alive] {
            if (!alive.expired()) {
                RunDownIfStopped();
            }
        });
    }
}

// The transmitter and the receiver stop as their periodic runs did once the timers were no
// longer allowed to re-arm.
void ControllerExchange::RunDownIfStopped() {
    if (MayRearm()) {
        return;
    }
    const int64_t now = d_.scheduler.NowMs();
    Settle(now);
    if (receiverAlive_) {
        ReceiverDies(std::max(now, receiverFirstMs_ - 1));
    }
    transmitterAlive_ = false;
    CancelWake();
    EndRests();
}

// Timers no longer re-arm: a resting turn would have stopped at its next run. The sender's
// turn goes on for the LCD line while the program runs.
void ControllerExchange::EndRests() {
    if (!SenderMayRearm()) {
        tasks_[kTaskSender]->EndRestAtNextDeadline();
    }
    tasks_[kTaskAround]->EndRestAtNextDeadline();
}

// The LCD line is a device on its own port: its turn outlives a stop of the controller link
// (the booths' texts and lamps after a settlement in autonomous mode go out), and ends only
// with the program.
bool ControllerExchange::SenderMayRearm() const {
    return MayRearm() || (applicationRunning_ && d_.lcdTurn);
}

// The sender's turn has nothing to do while no frame waits to be sent (or the sent one awaits
// its acknowledgement), no frame is going out, no confirmation is owed and the LCD line wants
// no turn; it then rests until something of that changes.
bool ControllerExchange::AllSent() const {
    return !running_ || (QueueLength() == 0 && remaining_ == 0 && !waitingAck_);
}

bool ControllerExchange::SenderIdle() const {
    if (lcdWantsTurn_) {
        return false;
    }
    if (!running_ || !MayRearm()) {
        return true;
    }
    if (remaining_ > 0 || repeatRequested_ || dueConfirmations_ > 0 || owedConfirmations_ > 0) {
        return false;
    }
    return waitingAck_ || QueueLength() == 0;
}

void ControllerExchange::RequestTurn() {
    WakeTask(kTaskSender, senderWakePosted_);
}

void ControllerExchange::AroundRunStarted() {
    WakeTask(kTaskAround, aroundWakePosted_);
}

void ControllerExchange::WakeTask(int index, std::atomic<bool>& posted) {
    if (d_.scheduler.OnSchedulerThread()) {
        tasks_[index]->Resume();
        return;
    }
    if (posted.exchange(true)) {
        return;  // a wake-up is on its way
    }
    std::weak_ptr<bool> alive = alive_;
    d_.scheduler.Post([this, alive, index, &posted] {
        if (alive.expired()) {
            return;
        }
        posted = false;
        tasks_[index]->Resume();
    });
}

void ControllerExchange::ClearSendDelay() {
    Settle(d_.scheduler.NowMs());
    sendDelay_ = 0;
}

// --- The clockwork ---------------------------------------------------------------------
//
// The receiver's ticks are the milliseconds from receiverFirstMs_ on while it is alive; the
// step runs on every fifth tick, counted across restarts as the periodic receiver did.

bool ControllerExchange::IsStepMs(int64_t ms) const {
    return receiverAlive_ && ms >= receiverFirstMs_ &&
           (receiverRuns_ + (ms - receiverFirstMs_) + 1) % 5 == 0;
}

int64_t ControllerExchange::NextStepMs(int64_t fromMs) const {
    const int64_t first = std::max(fromMs, receiverFirstMs_);
    const int64_t run = receiverRuns_ + (first - receiverFirstMs_) + 1;
    return first + (5 - run % 5) % 5;
}

int64_t ControllerExchange::StepsBetween(int64_t afterMs, int64_t beforeMs) const {
    const int64_t lo = std::max(afterMs + 1, receiverFirstMs_);
    const int64_t hi = beforeMs - 1;
    if (!receiverAlive_ || hi < lo) {
        return 0;
    }
    const int64_t runLo = receiverRuns_ + (lo - receiverFirstMs_) + 1;
    const int64_t runHi = receiverRuns_ + (hi - receiverFirstMs_) + 1;
    return runHi / 5 - (runLo - 1) / 5;
}

void ControllerExchange::ReceiverDies(int64_t lastTickMs) {
    if (!receiverAlive_) {
        return;
    }
    if (lastTickMs >= receiverFirstMs_) {
        receiverRuns_ += lastTickMs - receiverFirstMs_ + 1;
    }
    receiverAlive_ = false;
}

// Steps without work only advance the counters; they are applied in one go before anything
// reads or changes what they count.
void ControllerExchange::Settle(int64_t nowMs) {
    const int64_t steps = StepsBetween(lastCountedStepMs_, nowMs);
    if (steps == 0) {
        return;
    }
    lastCountedStepMs_ = NextStepMs(nowMs) - 5;
    if (linkLost_ || stopped_) {
        return;
    }
    const auto wrap = [](uint16_t value, int64_t add) {
        return static_cast<uint16_t>((value + add) & 0xFFFF);
    };
    if (startRequested_ || running_) {
        silence_ = wrap(silence_, steps);
        sendDelay_ = wrap(sendDelay_, steps);
    }
    if (startRequested_ && waitingAck_) {
        ackWait_ = wrap(ackWait_, steps);
    }
}

bool ControllerExchange::StepHasWork() const {
    if (linkLost_ || stopped_) {
        return false;
    }
    if (startRequested_ && !running_ && !waitingAck_) {
        return true;
    }
    if (!running_) {
        return false;
    }
    return !receiveQueue_.empty() || ackWait_ > kAckWaitLimit || silence_ > kSilenceLimit;
}

void ControllerExchange::Plan() {
    if (inWake_) {
        return;
    }
    const int64_t now = d_.scheduler.NowMs();
    const int64_t next = lastTickMs_ >= now ? now + 1 : now;  // the first tick still to come
    constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    int64_t due = kNever;
    bool forTransmitter = false;
    if (transmitterAlive_ && running_ && remaining_ > 0) {
        due = std::max(transmitNextMs_, next);
        forTransmitter = true;
    }
    if (receiverAlive_) {
        const int64_t first = std::max(next, receiverFirstMs_);
        if (pollEveryTick_ || arrivalDue_ || (unread_ && running_)) {
            if (first < due) {
                due = first;
                forTransmitter = false;
            }
        }
        if (!linkLost_ && !stopped_) {
            const int64_t firstStep = NextStepMs(first);
            const int64_t pending = StepsBetween(lastCountedStepMs_, firstStep);
            int64_t steps = kNever;  // steps after firstStep until one with work
            if (startRequested_ && !running_ && !waitingAck_) {
                steps = 0;
            } else if (running_) {
                if (!receiveQueue_.empty()) {
                    steps = 0;
                }
                if (startRequested_ && waitingAck_) {
                    steps = std::min<int64_t>(
                        steps, std::max<int64_t>(0, kAckWaitLimit + 1 - ackWait_ - pending));
                }
                steps = std::min<int64_t>(
                    steps, std::max<int64_t>(0, kSilenceLimit + 1 - silence_ - pending));
            }
            if (steps != kNever && firstStep + 5 * steps < due) {
                due = firstStep + 5 * steps;
                forTransmitter = false;
            }
        }
    }
    if (due == kNever) {
        CancelWake();
        return;
    }
    ArmWake(due, forTransmitter);
}

void ControllerExchange::ArmWake(int64_t dueMs, bool forTransmitter) {
    if (wakeTask_ != 0 && wakeMs_ == dueMs) {
        return;
    }
    CancelWake();
    for (int attempt = 0; attempt <= 10; ++attempt) {
        const Scheduler::TaskId id = d_.scheduler.ScheduleAt(dueMs, [this] { Wake(false); });
        if (id != 0) {
            wakeTask_ = id;
            wakeMs_ = dueMs;
            return;
        }
    }
    if (forTransmitter) {
        d_.status.RaiseError("Ошибка 1 миллисек. таймера передатчика");
        transmitterAlive_ = false;
    } else {
        d_.status.RaiseError("Ошибка 1 миллисек. таймера приемника");
        ReceiverDies(std::max(d_.scheduler.NowMs(), receiverFirstMs_ - 1));
    }
    Plan();
}

void ControllerExchange::CancelWake() {
    if (wakeTask_ != 0) {
        d_.scheduler.Cancel(wakeTask_);
        wakeTask_ = 0;
    }
}

void ControllerExchange::OnArrival() {
    arrivalDue_ = true;
    Plan();
}

// One millisecond of the exchange: the transmitter's byte, then the receiver's reading and,
// on the step grid, the step and its counters. A wake-up first lets everything else due in
// the same millisecond run (the sender above all), as the periodic tasks were ordered.
void ControllerExchange::Wake(bool yielded) {
    AssertEngineThread(&d_.scheduler, "ControllerExchange::Wake");
    const int64_t now = d_.scheduler.NowMs();
    if (!yielded) {
        const Scheduler::TaskId id = d_.scheduler.ScheduleAt(now, [this] { Wake(true); });
        if (id != 0) {
            wakeTask_ = id;
            wakeMs_ = now;
            return;
        }
    }
    wakeTask_ = 0;
    inWake_ = true;
    Settle(now);
    if (transmitterAlive_ && lastTickMs_ < now) {
        if (running_ && remaining_ > 0 && transmitNextMs_ <= now) {
            TransmitterRun();
            transmitNextMs_ = now + 1;
        }
        if (!MayRearm()) {
            transmitterAlive_ = false;
        }
    }
    if (receiverAlive_ && now >= receiverFirstMs_ && lastTickMs_ < now) {
        const int64_t notified = notifiedMs_->load();
        if (pollEveryTick_ || arrivalDue_ || unread_ || IsStepMs(now) ||
            (notified >= readUpToMs_ && notified <= now)) {
            ReceiveBytes(now);
        }
        if (IsStepMs(now) && !stepBusy_) {
            if (StepHasWork()) {
                Step();
            }
            Counters();
            lastCountedStepMs_ = now;
        }
        if (!MayRearm()) {
            ReceiverDies(now);
        }
    }
    lastTickMs_ = now;
    inWake_ = false;
    Plan();
}

bool ControllerExchange::OpenPort() {
    if (!d_.port.Open(kControllerLineSettings)) {
        return false;
    }
    d_.port.SetRts(false);
    d_.port.SetDtr(true);
    WatchPort();
    return true;
}

bool ControllerExchange::StartTasks() {
    const int64_t now = d_.scheduler.NowMs();
    Settle(now);
    transmitterAlive_ = true;
    if (!receiverAlive_) {
        receiverAlive_ = true;
        receiverFirstMs_ = now + 1;
        lastCountedStepMs_ = std::max(lastCountedStepMs_, now);
    }
    // The sender's turn may rest from the LCD line's work through a stop: it is armed again
    // like a task that ran down.
    tasks_[kTaskSender]->Resume();
    for (const int index : {kTaskSender, kTaskAround}) {
        if (!tasks_[index]->Start()) {
            d_.status.RaiseError(kErrorSetTimer);
            return false;
        }
    }
    Plan();
    return true;
}

bool ControllerExchange::StartExchange() {
    AssertEngineThread(&d_.scheduler, "ControllerExchange::StartExchange");
    Settle(d_.scheduler.NowMs());
    bool ok = OpenPort();
    if (ok) {
        timersEnabled_ = true;
        ok = StartTasks();
    }
    if (ok) {
        return true;
    }
    LinkStop(kLinkStopComPort);
    d_.prompt.AskLater({kNoComPort, "Miradel", PromptButtons::Ok, PromptIcon::Error},
                       [](PromptAnswer) {});
    return false;
}

void ControllerExchange::Send(const ControllerCommand& command) {
    if (fiscalFailed_) {
        return;
    }
    QueueInternal(EncodeCommand(command));
}

void ControllerExchange::QueueFrame(const Frame& frame) {
    if (fiscalFailed_ || frame.Empty()) {
        return;
    }
    QueueInternal(frame);
}

void ControllerExchange::QueueInternal(const Frame& frame) {
    std::size_t length;
    {
        std::lock_guard lock(queueMutex_);
        transmitQueue_.push_back(frame);
        length = transmitQueue_.size();
    }
    d_.debug.SetQueueCount(length);
    RequestTurn();
}

std::size_t ControllerExchange::QueueLength() const {
    std::lock_guard lock(queueMutex_);
    return transmitQueue_.size();
}

void ControllerExchange::EmptyQueues() {
    {
        std::lock_guard lock(queueMutex_);
        transmitQueue_.clear();
    }
    receiveQueue_.clear();
    dueConfirmations_ = 0;
    d_.debug.SetQueueCount(0);
}

void ControllerExchange::OnAcknowledge() {
    waitingAck_ = false;
    d_.debug.SetFlagSend(false);
    d_.debug.ToggleLamp();
    ackWait_ = 0;
    repeats_ = 0;
    running_ = true;
    RequestTurn();  // the next frame, and confirmations owed while not running
}

void ControllerExchange::TransmitterRun() {
    if (!running_ || remaining_ == 0 || !d_.port.OutputEmpty()) {
        return;
    }
    sendDelay_ = 0;
    const uint8_t byte = current_.At(nextByte_);
    if (!d_.port.Write({&byte, 1})) {
        CheckLineErrors();
    }
    ++nextByte_;
    --remaining_;
    if (remaining_ == 0) {
        nextByte_ = 0;
        SendConfirmations();  // held back only while this frame was going out
    }
}

void ControllerExchange::OweConfirmation() {
    AssertEngineThread(&d_.scheduler, "ControllerExchange::OweConfirmation");
    Settle(d_.scheduler.NowMs());
    ++owedConfirmations_;
    SendConfirmations();
    Plan();
}

// A confirmation is never acknowledged, so nothing in the exchange holds it back: the
// controller repeats a message we do not confirm within its repeat time and would have the
// repeat taken for a new one. It goes out whole at once, only never inside a frame whose bytes
// are still going out one by one.
void ControllerExchange::SendConfirmations() {
    if (!running_ || remaining_ > 0) {
        return;
    }
    const Frame confirmation = ConfirmationFrame();
    while (dueConfirmations_ > 0 || owedConfirmations_ > 0) {
        // Confirmations of messages are listed; the debug window's owed ones are service lines.
        const bool owed = dueConfirmations_ == 0;
        if (owed) {
            --owedConfirmations_;
        } else {
            --dueConfirmations_;
        }
        sendDelay_ = 0;
        if (!d_.port.Write(confirmation.Bytes())) {
            CheckLineErrors();
        }
        d_.debug.AddLine(DescribeFrame(confirmation, FrameDirection::kSent), owed);
    }
}

void ControllerExchange::ReceiveBytes(int64_t nowMs) {
    if (running_ && d_.port.IsOpen()) {
        uint8_t buffer[64];
        std::size_t n;
        while ((n = d_.port.Read(buffer)) > 0) {
            for (std::size_t i = 0; i < n; ++i) {
                silence_ = 0;
                HandleReceived(receiver_.FeedByte(buffer[i]));
            }
            if (n < sizeof buffer) {
                break;
            }
        }
        readUpToMs_ = nowMs + 1;
        unread_ = false;
    } else if (arrivalDue_) {
        unread_ = true;  // read once the exchange runs
    }
    arrivalDue_ = false;
    if (d_.port.IsOpen()) {
        CheckLineErrors();
        // A watch ends when the device fails; it is not taken up again while reads fail.
        if (running_ && !lastReadFailed_) {
            WatchPort();
        }
    }
}

void ControllerExchange::HandleReceived(const ReceiveOutcome& outcome) {
    if (!outcome.inputError.empty()) {
        d_.debug.SetInputError(outcome.inputError);
    }
    switch (outcome.kind) {
        case ReceiveKind::kNothing:
            break;
        case ReceiveKind::kAcknowledgement:
            OnAcknowledge();
            d_.debug.AddLine(DescribeFrame(outcome.bytes, FrameDirection::kReceived), true);
            break;
        case ReceiveKind::kFrame:
            if (receiveQueue_.size() < kReceiveQueueLimit) {
                receiveQueue_.push_back(outcome.bytes);
            }
            d_.debug.AddLine(DescribeFrame(outcome.bytes, FrameDirection::kReceived), false);
            break;
        case ReceiveKind::kRejected:
            if (!outcome.bytes.Empty()) {
                d_.debug.AddLine(DescribeRejected(outcome.bytes.Bytes()), false);
            }
            break;
    }
}

void ControllerExchange::CheckLineErrors() {
    const uint16_t faults = d_.port.TakeLineErrors();
    lastReadFailed_ = (faults & kPortFaultIo) != 0;
    if (faults == 0) {
        return;
    }
    d_.port.Purge();
    const std::string_view word = PortFaultWord(faults);
    d_.debug.SetHardwareError(word);
    // A vanished device fails every read: log the fault once a second, not once a millisecond.
    const int64_t now = d_.scheduler.NowMs();
    if (word != lastFaultWord_ || now - lastFaultMs_ >= 1000) {
        d_.operatorLog.LogEvent(OperatorLogEvent::kPortHardwareError);
        lastFaultWord_ = word;
        lastFaultMs_ = now;
    }
}

void ControllerExchange::Step() {
    if (linkLost_) {
        return;
    }
    stepBusy_ = true;
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{stepBusy_};

    if (stopped_) {
        return;
    }
    if (startRequested_ && !running_ && !waitingAck_ && d_.port.OutputEmpty()) {
        SendFrameNow(StartFrame());
        running_ = true;
        waitingAck_ = true;
        d_.debug.SetFlagSend(true);
    }
    if (!running_) {
        return;
    }
    if (!receiveQueue_.empty()) {
        const Frame frame = receiveQueue_.front();
        receiveQueue_.pop_front();
        const bool confirm = processor_.Process(frame, *this);
        if (linkLost_ || stopped_ || !running_) {
            // The message stopped the link: its confirmation waits in the queue until the
            // exchange runs again.
            if (confirm) {
                QueueFrame(ConfirmationFrame());
            }
            return;
        }
        if (confirm) {
            ++dueConfirmations_;
            SendConfirmations();
        }
    }
    if (ackWait_ > kAckWaitLimit) {
        if (repeats_ >= kRepeatLimit) {
            LinkStop(kLinkStopLongDelay);
            return;
        }
        ++repeats_;
        waitingAck_ = false;
        ackWait_ = 0;
        repeatRequested_ = true;
        d_.debug.SetFlagSend(false);
        d_.debug.SetRepeat(repeats_);
        FrameSender();
    }
    if (silence_ > kSilenceLimit) {
        silence_ = 0;
        if (!keepAliveQueued_ && !fiscalFailed_) {
            QueueFrame(KeepAliveFrame());
            keepAliveQueued_ = true;
        }
    }
}

void ControllerExchange::Counters() {
    if (linkLost_ || stopped_) {
        return;
    }
    if (startRequested_ || running_) {
        ++silence_;
        ++sendDelay_;
    }
    if (startRequested_ && waitingAck_) {
        ++ackWait_;
    }
}

void ControllerExchange::SendFrameNow(const Frame& frame) {
    current_ = frame;
    remaining_ = 0;
    nextByte_ = 0;
    if (!d_.port.Write(frame.Bytes())) {
        CheckLineErrors();
    }
    d_.debug.AddLine(DescribeFrame(frame, FrameDirection::kSent), false);
}

void ControllerExchange::FrameSender() {
    AssertEngineThread(&d_.scheduler, "ControllerExchange::FrameSender");
    if (!running_) {
        return;
    }
    if (remaining_ == 0) {
        bool send = false;
        if (repeatRequested_) {
            repeatRequested_ = false;
            ackWait_ = 0;
            send = true;
        } else if (!waitingAck_) {
            std::size_t length = 0;
            {
                std::lock_guard lock(queueMutex_);
                if (!transmitQueue_.empty()) {
                    current_ = transmitQueue_.front();
                    transmitQueue_.pop_front();
                    length = transmitQueue_.size();
                    send = true;
                }
            }
            if (send) {
                d_.debug.SetQueueCount(length);
            }
        }
        if (send) {
            nextByte_ = 0;
            remaining_ = current_.Size();
            d_.debug.AddLine(DescribeFrame(current_, FrameDirection::kSent),
                             IsServiceFrame(current_));
            const uint8_t code = CodeOf(current_);
            if (code == static_cast<uint8_t>(CommandCode::kKeepAlive)) {
                keepAliveQueued_ = false;
            }
            if (code != static_cast<uint8_t>(CommandCode::kConfirmation)) {
                waitingAck_ = true;
                d_.debug.SetFlagSend(true);
            }
        }
    }
    SendConfirmations();  // any owed while the exchange was not running
}

void ControllerExchange::AroundTick() {
    AssertEngineThread(&d_.scheduler, "ControllerExchange::AroundTick");
    if (stepBusy_ || !d_.aroundPanel || !d_.aroundRunning || !d_.aroundRunning()) {
        return;
    }
    const int panel = d_.aroundPanel();
    if (panel >= 0 && panel < kBoothCount) {
        d_.booths.RaiseBoothEvent(panel, BoothEvent::kTenthTick, 0);
    }
}

void ControllerExchange::DeliverBoothEvent(int panel, BoothEvent event, int argument) {
    d_.booths.RaiseBoothEvent(panel, event, argument);
}

void ControllerExchange::NoteLinkCounters() {
    d_.debug.AppendLinkCounters(ackWait_, sendDelay_);
}

void ControllerExchange::StopLink(int reason) {
    if (reason == kLinkStopController) {
        d_.debug.SetReason("Stop from controller!");
    }
    LinkStop(reason);
}

void ControllerExchange::ShowState(std::string_view text, bool abnormal) {
    abnormal_ = abnormal;
    d_.status.ShowProgramState(text, abnormal ? StateColour::Red : StateColour::Black, abnormal);
    if (abnormal) {
        d_.operatorLog.LogEvent(OperatorLogEvent::kError, {std::string(text)});
    }
}

void ControllerExchange::LinkStop(int reason) {
    ackWait_ = 0;
    silence_ = 0;
    keepAliveQueued_ = false;
    repeats_ = 0;
    repeatRequested_ = false;
    linkLost_ = true;

    ShowState(kStateStop, true);

    timersEnabled_ = false;
    EndRests();
    ClosePort();

    d_.debug.SetReason(ReasonWord(reason));

    for (int panel = 0; panel < kBoothCount; ++panel) {
        d_.booths.RaiseBoothEvent(panel, BoothEvent::kHandsetDown, 0);
    }
    for (int panel = 0; panel < kBoothCount; ++panel) {
        d_.booths.RaiseBoothEvent(panel, BoothEvent::kError, 0);
    }

    // What was queued before the stop is dropped now; what the booths queue while the
    // operator reads the question goes after the restored start.
    EmptyQueues();
    if (reason == kLinkStopComPort) {
        BecomeAutonomous(reason);
        return;
    }
    // The engine goes on while the operator reads the question (every booth was just hung up
    // and blocked, so nothing meters meanwhile); the answer comes back on the engine's thread.
    // A restore of the link before the answer makes the answer stale.
    const uint64_t question = ++stopQuestion_;
    std::weak_ptr<bool> alive = alive_;
    d_.prompt.AskLater({"Автономный режим?", "Потеря связи с контроллером", PromptButtons::OkCancel,
                        PromptIcon::Error},
                       [this, alive, question, reason](PromptAnswer answer) {
                           d_.scheduler.Post([this, alive, question, reason, answer] {
                               if (alive.expired() || question != stopQuestion_ || !linkLost_) {
                                   return;
                               }
                               if (answer == PromptAnswer::Ok) {
                                   BecomeAutonomous(reason);
                               } else {
                                   AfterCancel();
                               }
                           });
                       });
}

void ControllerExchange::AfterCancel() {
    Settle(d_.scheduler.NowMs());
    silence_ = 0;
    running_ = false;
    waitingAck_ = false;
    d_.debug.SetFlagSend(false);
    linkLost_ = false;
    keepAliveQueued_ = false;
    repeatRequested_ = false;
    remaining_ = 0;
    receiver_.Reset();
    startRequested_ = true;
    ShowState(kStateNormal, false);
    timersEnabled_ = true;
    if (!OpenPort()) {
        // The device has gone for good: nothing to talk to, work on without it.
        LinkStop(kLinkStopComPort);
        return;
    }
    // The answer came after the tasks had stopped re-arming: they start again.
    StartTasks();
    Plan();
}

void ControllerExchange::EnterAutonomous(int reason) {
    AssertEngineThread(&d_.scheduler, "ControllerExchange::EnterAutonomous");
    Settle(d_.scheduler.NowMs());
    EmptyQueues();
    BecomeAutonomous(reason);
    Plan();
}

void ControllerExchange::StopForPortFault() {
    AssertEngineThread(&d_.scheduler, "ControllerExchange::StopForPortFault");
    Settle(d_.scheduler.NowMs());
    LinkStop(kLinkStopComPort);
    Plan();
}

void ControllerExchange::BecomeAutonomous(int reason) {
    ShowState(reason == kLinkStopFiscal ? kStateFiscalAlarm : kStateAutonomous, true);
    stopped_ = true;
    running_ = false;
    linkLost_ = false;
    waitingAck_ = false;
    d_.debug.SetFlagSend(false);
    silence_ = 0;
    ackWait_ = 0;
    keepAliveQueued_ = false;
    remaining_ = 0;
    receiver_.Reset();
    d_.status.DisableWindowTimer();
}

bool ControllerExchange::RestoreLink() {
    AssertEngineThread(&d_.scheduler, "ControllerExchange::RestoreLink");
    Settle(d_.scheduler.NowMs());
    ++stopQuestion_;  // a link stop's question still on screen no longer counts
    running_ = false;
    waitingAck_ = false;
    d_.debug.SetFlagSend(false);
    linkLost_ = false;
    stopped_ = false;
    keepAliveQueued_ = false;
    repeats_ = 0;
    ackWait_ = 0;
    receiver_.Reset();
    startRequested_ = true;
    if (!d_.port.IsOpen() && !OpenPort()) {
        LinkStop(kLinkStopComPort);
        d_.prompt.AskLater({kNoComPort, "Miradel", PromptButtons::Ok, PromptIcon::Error},
                           [](PromptAnswer) {});
        return false;
    }
    StartTasks();
    timersEnabled_ = true;
    ShowState(kStateNormal, false);
    Plan();
    return true;
}

void ControllerExchange::RestartTimers() {
    AssertEngineThread(&d_.scheduler, "ControllerExchange::RestartTimers");
    StartTasks();
    timersEnabled_ = true;
    Plan();
}

}  // namespace miradel
