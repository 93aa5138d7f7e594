/*
 * Drives the LCD serial line on the engine thread. Post queues messages from any thread,
 * BuilderTurn turns the next one into a frame, and a chain of byte ticks writes that frame one
 * byte at a time on a 5 ms grid counted from Open. A ready deadline keeps the line inactive after
 * Open and after Reset; BecomeActive then raises DTR and lets frames and received bytes flow.
 * Scheduled callbacks hold a weak_ptr to alive_, so any that fire after destruction do nothing.
 */
#include "peripherals/LcdTerminal.h"

#include "common/EngineThread.h"
#include "controller/PortFault.h"

namespace miradel {

LcdTerminal::LcdTerminal(Dependencies deps) : d_(std::move(deps)) {}

LcdTerminal::~LcdTerminal() {
    // Stop comes first so that no pending tick runs during teardown. The notifier is cleared
    // before Close so the port's thread no longer calls into this object.
    Stop();
    UnwatchPort();
    if (portNotifies_) {
        d_.port.SetReceiveNotifier(nullptr);
    }
    if (open_) {
        d_.port.Close();
        open_ = false;
    }
    queue_.Clear();
}

bool LcdTerminal::Open() {
    AssertEngineThread(&d_.scheduler, "LcdTerminal::Open");
    // A second call, or a call after a failure, changes nothing and just reports whether the port
    // is open.
    if (open_ || failed_) {
        return open_;
    }
    if (!d_.port.Open(kLcdLineSettings)) {
        failed_ = true;
        queue_.Clear();
        if (d_.stopControllerLink) {
            d_.stopControllerLink();
        }
        d_.prompt.AskLater({kLcdNoPort, "Miradel", PromptButtons::Ok, PromptIcon::Error},
                           [](PromptAnswer) {});
        return false;
    }
    d_.port.SetRts(false);
    d_.port.SetDtr(true);
    open_ = true;
    gridOriginMs_ = d_.scheduler.NowMs();

    // The port tells of received bytes on its own thread: the engine reads them at the
    // moment they can be read. The terminal may be gone by then.
    Scheduler& scheduler = d_.scheduler;
    std::weak_ptr<bool> alive = alive_;
    portNotifies_ = d_.port.SetReceiveNotifier([this, &scheduler, alive](int64_t atMs) {
        scheduler.ScheduleAt(atMs, [this, alive] {
            if (!alive.expired()) {
                OnArrival();
            }
        });
    });

    // The greeting waits in the queue until the line is active, since BuilderTurn requires
    // active_.
    Greet();
    ArmReady();
    return open_;
}

// Every terminal shows "Телефон выключен", twice over for a unit that may miss the first.
void LcdTerminal::Greet() {
    Post(kLcdBroadcast, LcdMessage::kSwitchedOff, 0);
    Post(kLcdBroadcast, LcdMessage::kSwitchedOff, 0);
}

void LcdTerminal::Post(uint8_t address, LcdMessage type, int32_t value) {
    // Posts are accepted while the line is inactive; they wait in the queue.
    if (failed_ || stopped_ || queue_.Size() >= kLcdQueueLimit) {
        return;
    }
    queue_.Push(address, type, value);
    if (d_.requestTurn) {
        d_.requestTurn();
    }
}

void LcdTerminal::SetTexts(LcdTexts texts) {
    for (std::string& line : texts.lines) {
        line = line.substr(0, line.find('\0')).substr(0, kLcdTextMaxBytes);
    }
    std::lock_guard lock(textsMutex_);
    texts_ = std::move(texts);
}

LcdTexts LcdTerminal::Texts() const {
    std::lock_guard lock(textsMutex_);
    return texts_;
}

int64_t LcdTerminal::NextTickAfter(int64_t ms) const {
    // Always strictly after ms: with origin 1000, ms 1012 gives 1015, ms 1015 gives 1020, and any
    // ms before the origin gives the origin.
    const int64_t passed = ms < gridOriginMs_ ? -1 : (ms - gridOriginMs_) / kLcdTickMs;
    return gridOriginMs_ + (passed + 1) * kLcdTickMs;
}

bool LcdTerminal::WantsTurn() const {
    if (!active_ || failed_ || stopped_) {
        return false;
    }
    return afterFrame_ || (!busy_ && !queue_.Empty());
}

// --- The builder -----------------------------------------------------------------------

bool LcdTerminal::BuilderTurn() {
    if (!open_ || !active_ || failed_ || stopped_) {
        return false;
    }
    if (afterFrame_) {
        // Turns with gapTurns_ at 0 to 3 return true without building, giving four idle turns; the
        // fifth, at 4, builds.
        if (gapTurns_++ != kLcdGapTurns) {
            return true;
        }
        afterFrame_ = false;
        gapTurns_ = 0;
    }
    if (busy_) {
        return false;  // the end of the frame wakes the turn again
    }
    std::unique_ptr<MLCD> message = queue_.Pop();
    if (!message) {
        return false;
    }
    // Texts() copies the texts under their lock, so a SetTexts from the window thread cannot
    // change them mid-build.
    frame_ = BuildLcdFrame(*message, Texts());
    written_ = 0;
    busy_ = true;
    ArmByteTick(NextTickAfter(d_.scheduler.NowMs()));
    return WantsTurn();
}

// --- The line tick ---------------------------------------------------------------------

void LcdTerminal::ArmByteTick(int64_t dueMs) {
    // Only one byte task runs at a time; arming again while one is pending keeps the earlier
    // deadline.
    if (byteTask_ != 0 || stopped_ || failed_) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    byteTask_ = d_.scheduler.ScheduleAt(dueMs, [this, alive] {
        if (!alive.expired()) {
            byteTask_ = 0;
            ByteTick();
        }
    });
    // A task id of 0 means the scheduler refused the task, and the line ends.
    if (byteTask_ == 0) {
        TickRefused();
    }
}

void LcdTerminal::ByteTick() {
    if (stopped_ || failed_ || !active_ || !busy_) {
        return;
    }
    // While output is still pending nothing is written, and the same byte is tried again a tick
    // later.
    if (d_.port.OutputEmpty()) {
        const uint8_t byte = frame_[written_];
        if (!d_.port.Write({&byte, 1})) {
            Fail(d_.port.LastError());
            return;
        }
        // The last byte starts the after-frame gap, and the turn is woken so that the gap turns
        // get counted.
        if (++written_ >= frame_.size()) {
            busy_ = false;
            afterFrame_ = true;
            if (d_.requestTurn) {
                d_.requestTurn();
            }
            return;
        }
    }
    ArmByteTick(d_.scheduler.NowMs() + kLcdTickMs);
}

void LcdTerminal::ArmReady() {
    if (readyTask_ != 0 || stopped_ || failed_) {
        return;
    }
    // With readyTicks at 3000, the line becomes active 15000 ms after the next grid tick.
    const int64_t due = NextTickAfter(d_.scheduler.NowMs()) + int64_t{d_.readyTicks} * kLcdTickMs;
    std::weak_ptr<bool> alive = alive_;
    readyTask_ = d_.scheduler.ScheduleAt(due, [this, alive] {
        if (!alive.expired()) {
            readyTask_ = 0;
            BecomeActive();
        }
    });
    if (readyTask_ == 0) {
        TickRefused();
    }
}

void LcdTerminal::BecomeActive() {
    if (stopped_ || failed_ || !open_) {
        return;
    }
    d_.port.SetDtr(true);
    active_ = true;
    WatchPort();
    ReadAll();
    if (failed_) {
        return;
    }
    // A frame cut short by Reset starts again from byte 0, because Reset zeroed written_.
    if (busy_) {
        ArmByteTick(NextTickAfter(d_.scheduler.NowMs()));
    }
    if (d_.unitReady) {
        d_.unitReady();
    }
    if (d_.requestTurn) {
        d_.requestTurn();
    }
}

void LcdTerminal::Reset() {
    AssertEngineThread(&d_.scheduler, "LcdTerminal::Reset");
    if (!open_ || failed_ || stopped_) {
        return;
    }
    active_ = false;
    d_.port.SetDtr(false);
    written_ = 0;  // the unit forgets a frame cut short: it goes again whole
    if (byteTask_ != 0) {
        d_.scheduler.Cancel(byteTask_);
        byteTask_ = 0;
    }
    UnwatchPort();
    Greet();
    // If the earlier ready deadline is still pending, ArmReady keeps it rather than starting a new
    // count.
    ArmReady();
}

void LcdTerminal::TickRefused() {
    // The error is shown only when programNormal is empty or returns true; the line halts either
    // way.
    if (!d_.programNormal || d_.programNormal()) {
        d_.status.RaiseError(kLcdTimerError);
    }
    Halt();
}

void LcdTerminal::Halt() {
    // The port stays open after Halt; only Fail and the destructor close it.
    failed_ = true;
    active_ = false;
    busy_ = false;
    afterFrame_ = false;
    for (Scheduler::TaskId* task : {&byteTask_, &readyTask_}) {
        if (*task != 0) {
            d_.scheduler.Cancel(*task);
            *task = 0;
        }
    }
    UnwatchPort();
    queue_.Clear();
}

void LcdTerminal::Fail(const std::string& why) {
    Halt();
    if (portNotifies_) {
        d_.port.SetReceiveNotifier(nullptr);
        portNotifies_ = false;
    }
    d_.port.Close();
    open_ = false;
    d_.status.RaiseError(std::string(kLcdLineFailed) + (why.empty() ? "ошибка порта" : why));
}

bool LcdTerminal::AllSent() const {
    if (!open_ || !active_ || failed_ || stopped_) {
        return true;
    }
    return !busy_ && queue_.Empty();
}

void LcdTerminal::Stop() {
    stopped_ = true;
    // The queue and the port are left as they are; the destructor clears and closes them.
    for (Scheduler::TaskId* task : {&byteTask_, &readyTask_}) {
        if (*task != 0) {
            d_.scheduler.Cancel(*task);
            *task = 0;
        }
    }
}

// --- The receiver ----------------------------------------------------------------------

void LcdTerminal::WatchPort() {
    const int fd = d_.port.ReceiveDescriptor();
    // The port is polled only when it has no notifier of its own and has a descriptor, and it is
    // never watched twice.
    if (portNotifies_ || watch_ != 0 || fd < 0) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    watch_ = d_.scheduler.WatchReadable(fd, [this, alive] {
        if (!alive.expired()) {
            OnArrival();
        }
    });
}

void LcdTerminal::UnwatchPort() {
    if (watch_ != 0) {
        d_.scheduler.Unwatch(watch_);
        watch_ = 0;
    }
}

void LcdTerminal::OnArrival() {
    if (!open_ || failed_ || stopped_) {
        UnwatchPort();
        return;
    }
    if (!active_) {
        UnwatchPort();  // the bytes wait in the port until the line is active
        return;
    }
    ReadAll();
}

void LcdTerminal::ReadAll() {
    // The setting is read once per call, so the bytes of one call are either all kept or all
    // dropped.
    const bool dtmf = d_.dtmfOn && d_.dtmfOn();
    uint8_t buffer[64];
    for (;;) {
        const std::size_t n = d_.port.Read(buffer);
        if (n == 0) {
            break;
        }
        if (!dtmf) {
            continue;  // no detectors to listen to: dropped
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Bytes go to receiver_ one by one, and each completed packet is delivered to the
            // booths at once.
            if (const std::optional<DtmfPacket> packet = receiver_.Feed(buffer[i])) {
                DeliverDtmf(*packet, d_.booths);
            }
        }
    }
    if ((d_.port.TakeLineErrors() & kPortFaultIo) != 0) {
        Fail(d_.port.LastError());
    }
}

}  // namespace miradel
