/*
 * Simulates the booth controller on a serial port. It reads bytes from the PC, turns them into
 * frames, acknowledges each command after a delay, and answers some commands, such as line-state
 * questions and commands on lines that have called parties. Its own messages go through the
 * sender, which repeats them until the PC confirms them. Poll drives the receive path: OnByte,
 * OnFrame, HandleCommand, the reply queue, SendReplies, then the sender. Polling runs on a fixed
 * period, or on demand when pollMs is 1 and SetReceiveNotifier reports support. Scripts run as
 * scheduler tasks, and the finished callback fires once the script has ended, the sender is idle
 * and no answer is still waiting.
 */
#include "KabSim.h"

#include <algorithm>
#include <utility>

#include "controller/ControllerFrames.h"

namespace miradel::kabsim {

namespace {

// Bytes are read 64 at a time; a read shorter than this means the port is drained for now.
constexpr std::size_t kReadChunk = 64;
// Bounds one poll's reading, so that a flooding line cannot hold the scheduler.
constexpr int kMaxReadsPerPoll = 64;

uint8_t Code(CommandCode code) {
    return static_cast<uint8_t>(code);
}
uint8_t Code(MessageCode code) {
    return static_cast<uint8_t>(code);
}

bool ValidLine(int line) {
    return line >= 0 && line < kBoothCount;
}

std::vector<uint8_t> BytesOf(const Frame& frame) {
    return {frame.Bytes().begin(), frame.Bytes().end()};
}

}  // namespace

// The first callback counts first attempts and repeats apart, writes the frame and records it. The
// second runs when the sender gives up on a message. Both may be what lets the script finish.
KabSim::KabSim(SerialPort& port, Scheduler& scheduler, KabSimOptions options)
    : port_(port),
      scheduler_(scheduler),
      options_(options),
      sender_(
          SenderOptions{options.repeatTimeoutMs, options.maxRepeats},
          [this](const Frame& frame, int attempt, bool corrupt) {
              if (attempt == 1) {
                  ++counters_.messagesSent;
              } else {
                  ++counters_.repeatsSent;
              }
              Write(frame.Bytes());
              Record({scheduler_.NowMs(), KabEventKind::kMessageOut, BytesOf(frame), attempt,
                      corrupt, 0});
              // The byte at index 2 is compared with the stop-exchange code; that message may be
              // the last one, so finishing is checked right after it goes out.
              if (frame.At(2) == Code(MessageCode::kStopExchange)) {
                  CheckFinished();
              }
          },
          [this](const Frame& frame, int attempts) {
              ++counters_.messagesGivenUp;
              Record(
                  {scheduler_.NowMs(), KabEventKind::kGaveUp, BytesOf(frame), attempts, false, 0});
              CheckFinished();
          }) {
    // pollMs is kept at 1 or more, and a value of exactly 1 selects event-driven polling in Start;
    // a negative acknowledgement delay becomes 0.
    options_.pollMs = std::max<int64_t>(options_.pollMs, 1);
    options_.ackDelayMs = std::max<int64_t>(options_.ackDelayMs, 0);
}

KabSim::~KabSim() {
    // The notifier goes first, so the port cannot queue new wake-ups for this object; wake-ups
    // already queued check the alive token before touching anything else.
    port_.SetReceiveNotifier(nullptr);
    Stop();
}

void KabSim::Start() {
    // A second Start does nothing.
    if (started_) {
        return;
    }
    started_ = true;
    nextPollMs_ = scheduler_.NowMs();
    if (options_.pollMs == 1) {
        Scheduler& scheduler = scheduler_;
        std::weak_ptr<bool> alive = alive_;
        // The notifier only schedules a task at the arrival time; that task arms a poll once it
        // runs. started_ is read only after the alive check passes.
        eventDriven_ = port_.SetReceiveNotifier([this, &scheduler, alive](int64_t atMs) {
            scheduler.ScheduleAt(atMs, [this, alive] {
                if (!alive.expired() && started_) {
                    ArmPoll(scheduler_.NowMs());
                }
            });
        });
    }
    ArmPoll(nextPollMs_);
}

// Queued replies and the sender's messages are kept; only scheduled tasks are cancelled.
void KabSim::Stop() {
    started_ = false;
    for (auto& [line, around] : aroundLines_) {
        if (around.answerPlanned) {
            scheduler_.Cancel(around.answerTask);
            around.answerPlanned = false;
        }
    }
    if (pollTask_ != 0) {
        scheduler_.Cancel(pollTask_);
        pollTask_ = 0;
    }
    if (scriptTask_ != 0) {
        scheduler_.Cancel(scriptTask_);
        scriptTask_ = 0;
    }
    scriptRunning_ = false;
    scriptArmed_ = false;
}

// Keeps the earliest pending poll. With a poll pending at 120, a request for 150 is ignored, while
// a request for 100 cancels it and schedules 100.
void KabSim::ArmPoll(int64_t dueMs) {
    if (pollTask_ != 0) {
        if (nextPollMs_ <= dueMs) {
            return;
        }
        scheduler_.Cancel(pollTask_);
    }
    nextPollMs_ = dueMs;
    pollTask_ = scheduler_.ScheduleAt(dueMs, [this] { OnPollWake(false); });
}

// A poll first lets everything else due in the same millisecond run (script steps above all),
// as the poll on the millisecond grid always came after them.
void KabSim::OnPollWake(bool yielded) {
    // In event-driven mode the first wake re-queues itself for the same millisecond, so other
    // tasks due then run first. If the scheduler hands back task id 0, the poll runs at once
    // instead.
    if (eventDriven_ && !yielded) {
        pollTask_ = scheduler_.ScheduleAt(scheduler_.NowMs(), [this] { OnPollWake(true); });
        if (pollTask_ != 0) {
            return;
        }
    }
    pollTask_ = 0;
    Poll();
}

void KabSim::PlanPoll() {
    // Inside a poll this returns early; Poll calls it again itself once it is done.
    if (!eventDriven_ || !started_ || inPoll_) {
        return;
    }
    const int64_t now = scheduler_.NowMs();
    std::optional<int64_t> due;
    if (!replies_.empty()) {
        due = replies_.front().dueMs;
    }
    if (const std::optional<int64_t> send = sender_.NextDueMs()) {
        due = due ? std::min(*due, *send) : *send;
    }
    if (due) {
        // Example: a reply due at 100, a repeat due at 130 and now at 100 arm the poll for 101.
        ArmPoll(std::max(*due, now + 1));  // what is due now was done by the caller
    }
}

void KabSim::Poll() {
    const int64_t now = scheduler_.NowMs();
    inPoll_ = true;
    CheckLineErrors();
    std::array<uint8_t, kReadChunk> buffer;
    // At most 64 reads of 64 bytes, 4096 bytes per poll; the rest waits for the next poll.
    for (int reads = 0; reads < kMaxReadsPerPoll; ++reads) {
        const std::size_t count = port_.Read(buffer);
        for (std::size_t i = 0; i < count; ++i) {
            OnByte(buffer[i]);
        }
        if (count < buffer.size()) {
            break;
        }
    }
    // Both use the time taken at the start of the poll, not a time read after the reading.
    SendReplies(now);
    sender_.Tick(now);
    inPoll_ = false;

    if (eventDriven_) {
        PlanPoll();
        return;
    }
    // Re-armed on the period grid; a late run does not bunch up the next ones.
    nextPollMs_ = std::max(nextPollMs_ + options_.pollMs, now);
    pollTask_ = scheduler_.ScheduleAt(nextPollMs_, [this] { Poll(); });
}

void KabSim::CheckLineErrors() {
    const uint16_t faults = port_.TakeLineErrors();
    if (faults != 0) {
        // The counter grows on every poll that sees a fault; the event is logged only when the
        // fault bits change.
        ++counters_.lineErrors;
        // A lasting fault (a vanished device) is logged when it starts, not on every poll.
        if (faults != lastFaults_) {
            Record({scheduler_.NowMs(), KabEventKind::kLineError, {}, 0, false, faults});
        }
    }
    // A clear poll resets this to 0, so the same fault coming back is logged again.
    lastFaults_ = faults;
}

void KabSim::OnByte(uint8_t byte) {
    const ReceiveOutcome outcome = receiver_.FeedByte(byte);
    switch (outcome.kind) {
        case ReceiveKind::kNothing:
            break;
        case ReceiveKind::kRejected:
            ++counters_.rejectedRuns;
            Record({scheduler_.NowMs(), KabEventKind::kRejectedIn, BytesOf(outcome.bytes), 0, false,
                    0});
            break;
        case ReceiveKind::kAcknowledgement:  // the PC never sends "@"; a frame like any other
        case ReceiveKind::kFrame:
            OnFrame(outcome.bytes);
            break;
    }
}

void KabSim::OnFrame(const Frame& frame) {
    const int64_t now = scheduler_.NowMs();
    // A frame with a bad checksum is neither acknowledged nor handled.
    if (!CheckFrame(frame)) {
        ++counters_.badChecksums;
        Record({now, KabEventKind::kBadFrameIn, BytesOf(frame), 0, false, 0});
        return;
    }
    ++counters_.framesIn;
    Record({now, KabEventKind::kFrameIn, BytesOf(frame), 0, false, 0});
    const std::span<const uint8_t> data = FrameData(frame);
    ++counters_.commands[data[0]];

    // Confirmations go to the sender and are never acknowledged themselves. A confirmation with
    // nothing waiting counts as stray.
    if (data[0] == Code(CommandCode::kConfirmation)) {
        ++counters_.confirmations;
        if (sender_.Confirm(now)) {
            ++counters_.messagesConfirmed;
            CheckFinished();
        } else {
            ++counters_.strayConfirmations;
        }
        return;
    }
    // The acknowledgement is due ackDelayMs from now and is dropped while noack or silent is on.
    // An answer is still queued, and the sender's own silence decides whether it goes out.
    Reply reply{now + options_.ackDelayMs, !noAck_ && !silent_, {}};
    HandleCommand(data, reply);
    if (reply.ack || !reply.answer.empty()) {
        replies_.push_back(std::move(reply));
        // With an ackDelayMs of 0 the reply goes out within this call.
        SendReplies(now);
    }
}

void KabSim::HandleCommand(std::span<const uint8_t> data, Reply& reply) {
    const uint8_t code = data[0];
    const int line = data.size() > 1 ? data[1] : -1;
    // The start command restarts the sender's timeout and starts a script that waits for the PC;
    // it needs no line.
    if (code == Code(CommandCode::kStart)) {
        sender_.RestartTimeout(scheduler_.NowMs());
        if (scriptArmed_) {
            BeginScript();
        }
        return;
    }
    if (!ValidLine(line)) {
        return;  // no line, or a line the controller does not have: acknowledged, no more
    }
    LineRecord& record = lines_[line];
    // Called-party handling comes first; the line record below is updated whether or not it acted.
    AroundCommand(line, code, data, reply);
    if (code == Code(CommandCode::kSetLineState) && data.size() > 2) {
        record.switchStates.push_back(data[2]);
    } else if (code == Code(CommandCode::kDialDigit) && data.size() > 2) {
        record.dialled.push_back(data[2]);
    } else if (code == Code(CommandCode::kShortWhistle)) {
        ++record.whistles;
    } else if (code == Code(CommandCode::kAskLineState)) {
        ++record.stateQuestions;
        reply.answer = {Code(MessageCode::kLineState), static_cast<uint8_t>(line),
                        static_cast<uint8_t>(record.condition)};
    }
}

void KabSim::SetCalledParties(int line, CalledParties parties) {
    if (ValidLine(line)) {
        aroundLines_[line].parties = std::move(parties);
    }
}

std::vector<std::string> KabSim::ReleasedCalls(int line) const {
    const auto it = aroundLines_.find(line);
    return it == aroundLines_.end() ? std::vector<std::string>{} : it->second.released;
}

// Acts only on lines given called parties, and only on commands with a state or digit byte.
// Connecting reports the handset up. Switching off files the dialled number as released and
// reports handset down once. A digit is echoed back and added to the number.
bool KabSim::AroundCommand(int line, uint8_t code, std::span<const uint8_t> data, Reply& reply) {
    const auto it = aroundLines_.find(line);
    if (it == aroundLines_.end() || data.size() < 3) {
        return false;
    }
    AroundLine& around = it->second;
    const auto cancelAnswer = [this, &around] {
        if (around.answerPlanned) {
            scheduler_.Cancel(around.answerTask);
            around.answerPlanned = false;
        }
    };
    if (code == Code(CommandCode::kSetLineState)) {
        const auto state = static_cast<LineState>(data[2]);
        if (state == LineState::kConnected) {
            cancelAnswer();
            around.number.clear();
            lines_[line].condition = LineCondition::kHandsetUp;
            reply.answer = {Code(MessageCode::kHandsetUp), static_cast<uint8_t>(line)};
        } else if (state == LineState::kOff) {
            cancelAnswer();
            if (!around.number.empty()) {
                around.released.push_back(std::move(around.number));
                around.number.clear();
            }
            if (lines_[line].condition != LineCondition::kHandsetDown) {
                lines_[line].condition = LineCondition::kHandsetDown;
                reply.answer = {Code(MessageCode::kHandsetDown), static_cast<uint8_t>(line)};
            }
        }
        return true;
    }
    if (code == Code(CommandCode::kDialDigit)) {
        const uint8_t digit = data[2];
        // Digit 10 becomes '0', and 1..9 become '1'..'9'; so 5, 5 and 10 build "550".
        around.number.push_back(digit == 10 ? '0' : static_cast<char>('0' + digit % 10));
        reply.answer = {Code(MessageCode::kDigit), static_cast<uint8_t>(line), digit};
        // Every new digit drops a planned answer, so only the number as it stands after the last
        // digit is answered.
        cancelAnswer();
        if (around.parties.answers && around.parties.answers(around.number)) {
            around.answerPlanned = true;
            around.answerTask = scheduler_.ScheduleAt(
                scheduler_.NowMs() + around.parties.answerAfterMs, [this, line] {
                    // The flag is cleared first because this task has already run and must not be
                    // cancelled later.
                    aroundLines_[line].answerPlanned = false;
                    Answer(line);
                });
        }
        return true;
    }
    return false;
}

void KabSim::SendReplies(int64_t nowMs) {
    // Replies go out in order and stop at the first one not yet due. With a fixed ackDelayMs, due
    // times never go down.
    while (!replies_.empty() && replies_.front().dueMs <= nowMs) {
        Reply reply = std::move(replies_.front());
        replies_.pop_front();
        // Acknowledgements go straight to the port, while answers pass through the sender and its
        // repeats.
        if (reply.ack) {
            ++counters_.acksSent;
            const Frame ack = AcknowledgementFrame();
            Write(ack.Bytes());
            Record({nowMs, KabEventKind::kAckOut, BytesOf(ack), 0, false, 0});
        }
        if (!reply.answer.empty()) {
            sender_.Queue(reply.answer);
            sender_.Tick(nowMs);
        }
    }
}

void KabSim::Write(std::span<const uint8_t> bytes) {
    // A failing port shows up as a line error on the next poll.
    port_.Write(bytes);
}

// The callback sees every event. The stored list keeps the newest eventLimit events, and a limit
// of 0 stores none.
void KabSim::Record(KabEvent event) {
    if (onEvent_) {
        onEvent_(event);
    }
    if (options_.eventLimit == 0) {
        return;
    }
    if (events_.size() >= options_.eventLimit) {
        events_.pop_front();
    }
    events_.push_back(std::move(event));
}

std::vector<KabEvent> KabSim::EventsOf(KabEventKind kind) const {
    std::vector<KabEvent> selected;
    for (const KabEvent& event : events_) {
        if (event.kind == kind) {
            selected.push_back(event);
        }
    }
    return selected;
}

const LineRecord& KabSim::Line(int line) const {
    // An invalid line gets an empty record shared by all callers.
    static const LineRecord kNoLine;
    return ValidLine(line) ? lines_[line] : kNoLine;
}

void KabSim::QueueLineMessage(MessageCode code, int line, LineCondition condition) {
    if (!ValidLine(line)) {
        return;
    }
    // The condition changes when the message is queued, not when it is sent or confirmed.
    lines_[line].condition = condition;
    const uint8_t data[] = {Code(code), static_cast<uint8_t>(line)};
    SendMessage(data);
}

void KabSim::Lift(int line) {
    QueueLineMessage(MessageCode::kHandsetUp, line, LineCondition::kHandsetUp);
}

void KabSim::HangUp(int line) {
    QueueLineMessage(MessageCode::kHandsetDown, line, LineCondition::kHandsetDown);
}

void KabSim::Answer(int line) {
    QueueLineMessage(MessageCode::kPolarityReversal, line, LineCondition::kReversed);
}

void KabSim::Clear(int line) {
    // The line keeps its handset state; only the polarity goes back.
    const LineCondition after = Line(line).condition == LineCondition::kReversed
                                    ? LineCondition::kHandsetUp
                                    : Line(line).condition;
    QueueLineMessage(MessageCode::kPolarityReversal, line, after);
}

void KabSim::Inductor(int line) {
    if (ValidLine(line)) {
        // Turning the inductor leaves the line's condition as it is.
        QueueLineMessage(MessageCode::kInductor, line, lines_[line].condition);
    }
}

void KabSim::Dial(int line, int digit) {
    if (!ValidLine(line)) {
        return;
    }
    // The digit goes out as given; scripts give 1..10.
    const uint8_t data[] = {Code(MessageCode::kDigit), static_cast<uint8_t>(line),
                            static_cast<uint8_t>(digit)};
    SendMessage(data);
}

void KabSim::SetCondition(int line, LineCondition condition) {
    if (ValidLine(line)) {
        lines_[line].condition = condition;
    }
}

void KabSim::SendMessage(std::span<const uint8_t> data) {
    sender_.Queue(data);
    // The tick lets an idle sender transmit at once, and PlanPoll arms a poll for its repeat
    // timeout.
    sender_.Tick(scheduler_.NowMs());
    PlanPoll();
}

void KabSim::SetSilent(bool on) {
    // Silence stops acknowledgements through OnFrame, and stops sending through the sender.
    silent_ = on;
    sender_.SetSilent(on);
    sender_.Tick(scheduler_.NowMs());
    PlanPoll();
}

void KabSim::SendGarbage(std::span<const uint8_t> bytes) {
    Write(bytes);
    Record(
        {scheduler_.NowMs(), KabEventKind::kGarbageOut, {bytes.begin(), bytes.end()}, 0, false, 0});
}

void KabSim::RunScript(KabScript script, ScriptStart start) {
    // Replacing a script cancels its pending step but keeps messages already queued.
    if (scriptTask_ != 0) {
        scheduler_.Cancel(scriptTask_);
        scriptTask_ = 0;
    }
    script_ = std::move(script);
    scriptDone_ = false;
    scriptRunning_ = false;
    finishedReported_ = false;
    // kOnPcStart waits for the PC's start command, handled in HandleCommand.
    scriptArmed_ = start == ScriptStart::kOnPcStart;
    if (!scriptArmed_) {
        BeginScript();
    }
}

void KabSim::BeginScript() {
    scriptArmed_ = false;
    scriptRunning_ = true;
    scriptStartMs_ = scheduler_.NowMs();
    nextAction_ = 0;
    ScheduleNextAction();
}

void KabSim::ScheduleNextAction() {
    // After the last action, one more task waits until durationMs to mark the script done.
    // Example: actions at 0 and 2000 with a duration of 6000 run at 0 and 2000, and the script is
    // done at 6000.
    const int64_t dueMs = nextAction_ < script_.actions.size() ? script_.actions[nextAction_].atMs
                                                               : script_.durationMs;
    scriptTask_ = scheduler_.ScheduleAt(scriptStartMs_ + dueMs, [this] {
        scriptTask_ = 0;
        if (nextAction_ >= script_.actions.size()) {
            scriptRunning_ = false;
            scriptDone_ = true;
            CheckFinished();
            return;
        }
        // Actions due at the same moment run together, in script order.
        const int64_t at = script_.actions[nextAction_].atMs;
        // Every action sharing this atMs runs in this one task.
        while (nextAction_ < script_.actions.size() && script_.actions[nextAction_].atMs == at) {
            RunAction(script_.actions[nextAction_++]);
        }
        ScheduleNextAction();
    });
}

void KabSim::RunAction(const ScriptAction& action) {
    switch (action.kind) {
        case ActionKind::kLift:
            Lift(action.line);
            break;
        case ActionKind::kHangUp:
            HangUp(action.line);
            break;
        case ActionKind::kDigit:
            Dial(action.line, action.value);
            break;
        case ActionKind::kAnswer:
            Answer(action.line);
            break;
        case ActionKind::kClear:
            Clear(action.line);
            break;
        case ActionKind::kInductor:
            Inductor(action.line);
            break;
        case ActionKind::kSetState:
            SetCondition(action.line, static_cast<LineCondition>(action.value));
            break;
        case ActionKind::kSend:
            SendMessage(action.bytes);
            break;
        case ActionKind::kNoAck:
            SetNoAck(action.value != 0);
            break;
        case ActionKind::kSilent:
            SetSilent(action.value != 0);
            break;
        case ActionKind::kCorrupt:
            CorruptNext(action.value);
            break;
        case ActionKind::kGarbage:
            SendGarbage(action.bytes);
            break;
    }
}

bool KabSim::Finished() const {
    // Replies that are only acknowledgements do not hold back the finish.
    const bool answerWaiting = std::any_of(
        replies_.begin(), replies_.end(), [](const Reply& reply) { return !reply.answer.empty(); });
    return scriptDone_ && sender_.Idle() && !answerWaiting;
}

void KabSim::CheckFinished() {
    // finishedReported_ is reset only by RunScript, so each script reports finishing once.
    if (Finished() && !finishedReported_) {
        finishedReported_ = true;
        if (onFinished_) {
            onFinished_();
        }
    }
}

}  // namespace miradel::kabsim
