/*
 * Runs the dial-around booth as a state machine on the engine thread. HandleEvent routes events to
 * handlers, and they move the booth through Enter, which sets the line, the money text and the
 * remote notice for each state. A call goes from between calls through connect, dial tone, each
 * digit with its echo and pause, the answer wait and the message, to the call's end and a pause.
 * With no run on, any event switches the booth off.
 */
#include "booths/around/KabinaAround.h"

#include <fmt/format.h>

#include "booths/around/DialAroundRun.h"
#include "common/EngineThread.h"
#include "state/AppConfigFields.h"

namespace miradel {

namespace {

using S = BoothState;

// A '0' is sent as code 10 and every other digit as its value. Digit compares the echo with this
// code.
constexpr uint8_t DigitCode(char digit) {
    return digit == '0' ? 10 : static_cast<uint8_t>(digit - '0');
}

}  // namespace

KabinaAround::KabinaAround(int panel, int16_t boothNumber, BoothEnvironment& env,
                           BoothServices& services)
    : Kabina(panel, boothNumber, env), services_(services) {
    SetUpAsKind(BoothKind::kAround);
}

// Null when no shelf is offered or the shelf holds no DialAroundRun, so every caller checks the
// result.
DialAroundRun* KabinaAround::Run() const {
    return services_.offered != nullptr ? services_.offered->Find<DialAroundRun>() : nullptr;
}

bool KabinaAround::NoDialControl() const {
    return Env().config.Get(appcfg::kAroundNoDialControl);
}

bool KabinaAround::ShortPolarity() const {
    return Env().config.Get(appcfg::kShortPolarity);
}

BoothSnapshot KabinaAround::GetInfo() {
    BoothSnapshot s;
    s.state = State();
    s.boothNumber = BoothNumber();
    s.panel = Panel();
    s.kind = Kind();
    return s;
}

int16_t KabinaAround::HandleEvent(BoothEvent event, int32_t argument) {
    AssertEngineThread(Env().engine, "KabinaAround::HandleEvent");
    DialAroundRun* run = Run();
    if (run == nullptr || !run->RunOn()) {
        if (State() != S::kSwitchedOff) {
            Enter(S::kSwitchedOff);
        }
        return 5;
    }
    switch (event) {
        case BoothEvent::kTenthTick:
            Tick();
            break;
        case BoothEvent::kSecondTick:
            Second();
            break;
        case BoothEvent::kDigit:
            Digit(argument);
            break;
        case BoothEvent::kPolarityReversal:
            Polarity();
            break;
        case BoothEvent::kHandsetUp:
            HandsetUp();
            break;
        case BoothEvent::kHandsetDown:
            HandsetDown();
            break;
        default:
            break;
    }
    return 0;
}

void KabinaAround::Enter(BoothState state) {
    DialAroundRun* run = Run();
    const auto notice = [run](std::string_view text) {
        if (run != nullptr) {
            run->Notice(text);
        }
    };
    ControllerLine& line = services_.line;
    switch (state) {
        case S::kSwitchedOff:
            SetMoneyText("");
            line.SetLine(Panel(), LineState::kOff);
            notice("F:");
            break;
        case S::kBetweenCalls:
            SetMoneyText("");
            notice("D:");
            break;
        case S::kBlocked:
            SetMoneyText("");
            line.SetLine(Panel(), LineState::kOff);
            notice("E:");
            break;
        case S::kAroundNextDigit:
            NextDigit();
            // This state is never set here. NextDigit sets the echo or answer-wait state itself
            // and repaints, so this case returns before SetState.
            return;  // passes at once into 25 or 26
        case S::kAroundMessage:
            line.SetLine(Panel(), LineState::kTalk);
            if (run != nullptr) {
                run->PlayMessage();
            }
            notice("S:");
            break;
        case S::kAroundCallEnded:
            // Resetting here means that a Record called after entering this state records zero
            // message seconds.
            messageSeconds_ = 0;
            SetMoneyText("00:00");
            line.SetLine(Panel(), LineState::kOff);
            notice("D:");
            break;
        case S::kAroundAskLine:
            line.AskLine(Panel());
            break;
        case S::kAroundConnect:
            line.SetLine(Panel(), LineState::kConnected);
            notice("U:");
            break;
        default:  // 18, 21, 24: a pause; 25, 26 are set by 17
            break;
    }
    SetState(state);
    RepaintNow();
}

void KabinaAround::NextDigit() {
    // The next digit is shown, noticed as "<digit>:" and sent to the controller, and then its echo
    // is awaited. After the last digit the index restarts and the booth waits for the answer.
    if (digitIndex_ < static_cast<int>(digits_.size())) {
        const char digit = digits_[static_cast<std::size_t>(digitIndex_)];
        SetMoneyText(View().moneyLabel.text + digit);
        if (DialAroundRun* run = Run()) {
            run->Notice(std::string(1, digit) + ":");
        }
        lastDigitCode_ = DigitCode(digit);
        ++digitIndex_;
        services_.line.DialDigit(Panel(), lastDigitCode_);
        SetState(S::kAroundDigitEcho);
    } else {
        digitIndex_ = 0;
        SetState(S::kAroundAnswerWait);
    }
    RepaintNow();
}

// One counter serves every timed wait and is reset only here. Example: a limit of 30 is reached on
// the 30th tick, about three seconds.
bool KabinaAround::TicksReached(int limit) {
    ++ticks_;
    if (ticks_ < limit) {
        return false;
    }
    ticks_ = 0;
    return true;
}

void KabinaAround::Tick() {
    const AppConfig& config = Env().config;
    switch (State()) {
        case S::kSwitchedOff:
            // The line's reply to this request arrives as a handset event. Up means the line is
            // busy (blocked) and down means it is free (between calls).
            Enter(S::kAroundAskLine);
            break;
        case S::kBetweenCalls: {
            const std::string hours = config.Get(appcfg::kAroundHours);
            const auto hour = static_cast<std::size_t>(Env().clock.Now().hour);
            // The hours string is indexed by the current hour. A '0' there, or an hour past its
            // end, means no calls are made now.
            if (hour >= hours.size() || hours[hour] == '0') {
                break;  // outside the working hours: wait
            }
            Enter(S::kAroundConnect);
            TakeNextNumber();
            break;
        }
        case S::kAroundDialTone:
            if (TicksReached(kAroundDialToneTicks)) {
                Enter(S::kAroundNextDigit);
            }
            break;
        case S::kAroundDigitPause:
            if (TicksReached(config.Get(appcfg::kAroundSeriesPause))) {
                Enter(S::kAroundNextDigit);
            }
            break;
        case S::kAroundAnswerWait:
            // The wait is configured in seconds and counted in ticks, e.g. 20 gives 200. With no
            // answer in time, the attempt is recorded with zero seconds and the number is stored
            // as last.
            if (TicksReached(config.Get(appcfg::kAroundAnswerWait) * 10)) {
                Enter(S::kAroundCallEnded);
                Record(true);
            }
            break;
        case S::kAroundMessage:
            // Record runs before Enter so it still sees the message seconds. Only a message of at
            // least a second stores the number as last.
            if (DialAroundRun* run = Run(); run != nullptr && run->TryPlaySilent()) {
                const int16_t seconds = messageSeconds_;
                Record(seconds > 0);
                Enter(S::kAroundCallEnded);
            }
            break;
        case S::kAroundPause:
            if (TicksReached(kAroundPauseTicks)) {
                Enter(S::kBetweenCalls);
            }
            break;
        default:
            break;
    }
}

void KabinaAround::Second() {
    switch (State()) {
        case S::kAroundDigitEcho:
            // The check reads the counter before it is incremented, so with a limit of 3 the call
            // ends on the fourth second without an echo.
            if (echoSeconds_++ >= kAroundEchoSeconds) {
                echoSeconds_ = 0;
                digitIndex_ = 0;
                Enter(S::kAroundCallEnded);
            }
            break;
        case S::kAroundMessage:
            ++messageSeconds_;
            // Example: 75 seconds shows "01 : 15".
            SetMoneyText(fmt::format("{:02} : {:02}", messageSeconds_ / 60, messageSeconds_ % 60));
            break;
        default:
            break;
    }
}

void KabinaAround::Digit(int32_t code) {
    // With dial control off, any digit event confirms. Otherwise only an echo matching the digit
    // sent does, in the echo state. Anything else ends the call.
    const bool confirmed =
        NoDialControl() || (State() == S::kAroundDigitEcho && code == lastDigitCode_);
    if (confirmed) {
        echoSeconds_ = 0;
        Enter(S::kAroundDigitPause);
    } else {
        digitIndex_ = 0;
        Enter(S::kAroundCallEnded);
    }
}

void KabinaAround::Polarity() {
    if (State() == S::kAroundAnswerWait) {
        Enter(S::kAroundMessage);
    } else if (!ShortPolarity()) {
        Enter(S::kAroundCallEnded);
    }
}

void KabinaAround::HandsetUp() {
    switch (State()) {
        case S::kAroundAskLine:
            Enter(S::kBlocked);  // the line is busy at the start of the run
            break;
        case S::kAroundConnect:
            Enter(S::kAroundDialTone);
            break;
        case S::kAroundMessage:
            // With short polarity set, a lift during the message is ignored. Otherwise the message
            // stops and the attempt is recorded with the seconds so far, bypassing Record and its
            // test-mode check.
            if (!ShortPolarity()) {
                if (DialAroundRun* run = Run()) {
                    run->StopMessage();
                    run->RecordAttempt(messageSeconds_);
                    run->SetLastRecorded(number_);  // in test mode too
                }
                Enter(S::kAroundCallEnded);
            }
            break;
        default:
            break;
    }
}

void KabinaAround::HandsetDown() {
    switch (State()) {
        case S::kAroundAskLine:
            Enter(S::kBetweenCalls);
            break;
        case S::kAroundAnswerWait:
            if (DialAroundRun* run = Run()) {
                // A hang-up before the answer records the attempt with no message time, then
                // pauses before the next call.
                run->RecordAttempt(0);
            }
            Enter(S::kAroundPause);
            break;
        case S::kAroundCallEnded:
            Enter(S::kAroundPause);
            break;
        default:
            break;
    }
}

void KabinaAround::TakeNextNumber() {
    DialAroundRun* run = Run();
    number_ = run != nullptr ? run->NextNumber() : 0;
    // A missing run or a NextNumber of 0 means the list has ended, and the booth switches off.
    if (number_ == 0) {
        Enter(S::kSwitchedOff);
        return;
    }
    digits_ = std::to_string(number_);
    digitIndex_ = 0;
}

void KabinaAround::Record(bool storeAsLast) {
    DialAroundRun* run = Run();
    // Without a run, or in test mode, nothing is recorded. storeAsLast decides whether the next
    // run continues from this number.
    if (run == nullptr || run->TestMode()) {
        return;
    }
    run->RecordAttempt(messageSeconds_);
    if (storeAsLast) {
        run->SetLastRecorded(number_);
    }
}

}  // namespace miradel
