/*
 * Drives a dial-around booth through word scripts and checks what it leaves behind. ScriptedRun
 * stands in for the run: it hands out numbers from a queue and records attempts, last-recorded
 * numbers and notices. AroundRig offers that run on a service shelf, sets working hours, the
 * series pause and the answer wait, and its Play method turns each script word into a booth event.
 * The table test compares the state, attempts, last numbers and notices after each script. The
 * other tests check the controller commands of one call, the label text, and the switch-off once
 * the run stops.
 */
#include "booths/around/KabinaAround.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "booths/BoothRig.h"
#include "booths/around/DialAroundRun.h"
#include "state/AppConfigFields.h"

namespace miradel {
namespace {

using namespace appcfg;
using C = ControllerCommand;
using S = BoothState;

// The run as the booth sees it: a list of numbers, the attempts and notices it was given.
class ScriptedRun final : public DialAroundRun {
  public:
    // Reads `on`, which NextNumber clears when the queue runs dry, so an exhausted queue also
    // reads as a stopped run.
    bool RunOn() const override { return on; }
    bool TestMode() const override { return test; }
    // In test mode the same fixed number comes back every time and the queue is never touched, so
    // the test-mode case dials the same digits whatever the queue holds.
    int32_t NextNumber() override {
        if (test) {
            return 2000000;
        }
        // An empty queue switches the run off and returns 0; the "no number left" case expects
        // this to end with the booth switched off and an F: notice.
        if (numbers.empty()) {
            on = false;
            return 0;
        }
        const int32_t n = numbers.front();
        numbers.pop_front();
        return n;
    }
    // Attempts are dropped in test mode, which is why the test-mode case expects an empty attempts
    // list.
    void RecordAttempt(int32_t seconds) override {
        if (!test) {
            attempts.push_back(seconds);
        }
    }
    void SetLastRecorded(int32_t number) override { last.push_back(number); }
    void PlayMessage() override { playing = true; }
    void StopMessage() override { playing = false; }
    // Silent play succeeds only while no message is playing; the script letter E is what clears
    // `playing`.
    bool TryPlaySilent() override { return !playing; }
    // Notices are joined by single spaces, so an expected string such as "D: U: 4:" holds one
    // notice per word.
    void Notice(std::string_view text) override {
        notices += notices.empty() ? "" : " ";
        notices += text;
    }

    bool on = true;
    bool test = false;
    bool playing = false;
    std::deque<int32_t> numbers;
    std::vector<int32_t> attempts;
    std::vector<int32_t> last;
    std::string notices;
};

// The booth member is built before this body runs, so it sees the offered run and these settings
// only if it reads them when events arrive.
struct AroundRig : testing::BoothRig {
    AroundRig() {
        shelf.Offer<DialAroundRun>(run);
        services.offered = &shelf;
        // Twenty-four '1' characters open every hour; the all-'0' case overwrites this value in
        // its setUp.
        t.config.Set(kAroundHours, std::string(24, '1'));
        t.config.Set(kAroundSeriesPause, 10);
        t.config.Set(kAroundAnswerWait, 20);
    }
    Kabina& Subject() override { return booth; }

    // A script of events: T tick (Tn n ticks), S second (Sn), Dc echo of digit code c, P polarity
    // reversal, U handset up, B handset down, E the message ends.
    void Play(std::string_view script) {
        // Each word is a letter followed by an optional count: "T" is one tenth tick, "T30" is
        // thirty of them, and "D10" is one echo with digit code 10.
        std::istringstream in{std::string(script)};
        std::string word;
        while (in >> word) {
            // A word of one letter counts as 1; a suffix that is not a number makes std::stoi
            // throw.
            const int n = word.size() > 1 ? std::stoi(word.substr(1)) : 1;
            switch (word[0]) {
                case 'T':
                    for (int i = 0; i < n; ++i) {
                        // The virtual clock moves 100 ms before each tenth tick, so anything the
                        // booth times by the clock keeps pace with the ticks.
                        t.clock.AdvanceMs(100);
                        Event(BoothEvent::kTenthTick);
                    }
                    break;
                case 'S':
                    for (int i = 0; i < n; ++i) {
                        Event(BoothEvent::kSecondTick);
                    }
                    break;
                case 'D':
                    Event(BoothEvent::kDigit, n);
                    break;
                case 'P':
                    Event(BoothEvent::kPolarityReversal);
                    break;
                case 'U':
                    Event(BoothEvent::kHandsetUp);
                    break;
                case 'B':
                    Event(BoothEvent::kHandsetDown);
                    break;
                // E only stops the run's message; the booth gets no event of its own.
                case 'E':
                    run.playing = false;
                    break;
                default:
                    // FAIL returns from Play, so the words after an unknown one are never played.
                    FAIL() << "unknown step " << word;
            }
        }
    }

    ScriptedRun run;
    ServiceShelf shelf;
    KabinaAround booth{kPanel, 7, t.env, services};
};

// The booth sits on the rig's panel, so every command it sends is addressed to that line.
constexpr int kAroundLine = AroundRig::kPanel;

// From switched off to the first digit's echo wait for 4512: ask the line, found free, connect,
// dial tone.
constexpr std::string_view kToFirstDigit = "T B T U T30";
// The four digits of 4512 echoed, each followed by the pause after it.
constexpr std::string_view kDialled4512 = "D4 T10 D5 T10 D1 T10 D2 T10";

// Each part is followed by a space; the stream reading in Play skips the extra spaces.
std::string Script(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) {
        s += std::string(p) + " ";
    }
    return s;
}

struct AroundRunCase {
    const char* name;
    std::string script;
    S state;
    std::vector<int32_t> attempts;  // message seconds of each recorded attempt
    std::vector<int32_t> last;      // numbers stored as the last recorded
    std::string notices;
    std::function<void(AroundRig&)> setUp = {};
};

// The boundary pairs show exactly where each limit falls. With the answer wait of 20 set in the
// rig, the 199th tick still waits and the 200th ends the call. After a call, T39 is still the
// pause and T40 reaches the wait between calls. Three silent seconds are waited, and the fourth
// abandons the call. The cases with the short reversal option expect the same events to be
// ignored.
TEST(KabinaAround, EveryTransitionOfTheRun) {
    const std::string answered = Script({kToFirstDigit, kDialled4512, "P"});
    const AroundRunCase cases[] = {
        {"a message of 7 s played to its end",
         answered + "S7 E T B T39",
         S::kAroundPause,
         {7},
         {4512},
         "D: U: 4: 5: 1: 2: S: D:"},
        {"the pause of 40 ticks after the call",
         answered + "S7 E T B T40",
         S::kBetweenCalls,
         {7},
         {4512},
         "D: U: 4: 5: 1: 2: S: D: D:"},
        {"an answer cut within the first second is unsuccessful",
         answered + "U",
         S::kAroundCallEnded,
         {0},
         {4512},
         "D: U: 4: 5: 1: 2: S: D:"},
        {"a hang-up during the message records its seconds",
         answered + "S3 U B",
         S::kAroundPause,
         {3},
         {4512},
         "D: U: 4: 5: 1: 2: S: D:"},
        {"no answer in time: unsuccessful, and the last recorded number",
         Script({kToFirstDigit, kDialled4512, "T199"}),
         S::kAroundAnswerWait,
         {},
         {},
         "D: U: 4: 5: 1: 2:"},
        {"no answer in time, the 200th tick",
         Script({kToFirstDigit, kDialled4512, "T200"}),
         S::kAroundCallEnded,
         {0},
         {4512},
         "D: U: 4: 5: 1: 2: D:"},
        {"the line dropped before the answer",
         Script({kToFirstDigit, kDialled4512, "B"}),
         S::kAroundPause,
         {0},
         {},
         "D: U: 4: 5: 1: 2:"},
        {"a wrong echo abandons the call unrecorded",
         Script({kToFirstDigit, "D5"}),
         S::kAroundCallEnded,
         {},
         {},
         "D: U: 4: D:"},
        {"three seconds without an echo are waited",
         Script({kToFirstDigit, "S3"}),
         S::kAroundDigitEcho,
         {},
         {},
         "D: U: 4:"},
        {"the fourth second without an echo abandons the call",
         Script({kToFirstDigit, "S4"}),
         S::kAroundCallEnded,
         {},
         {},
         "D: U: 4: D:"},
        {"without dial control any echo confirms",
         Script({kToFirstDigit, "D9 T10 D9"}),
         S::kAroundDigitPause,
         {},
         {},
         "D: U: 4: 5:",
         [](AroundRig& r) { r.Option(kAroundNoDialControl, true); }},
        {"an echo outside the dialling, with dial control: the call ends",
         "T B D4",
         S::kAroundCallEnded,
         {},
         {},
         "D: D:"},
        {"an echo outside the dialling, without dial control: the digit pause",
         "T B D4",
         S::kAroundDigitPause,
         {},
         {},
         "D:",
         [](AroundRig& r) { r.Option(kAroundNoDialControl, true); }},
        {"a polarity reversal outside the answer wait ends the call",
         "T B T P",
         S::kAroundCallEnded,
         {},
         {},
         "D: U: D:"},
        {"with the short reversal a reversal outside the answer wait is ignored",
         "T B T P",
         S::kAroundConnect,
         {},
         {},
         "D: U:",
         [](AroundRig& r) { r.Option(kShortPolarity, true); }},
        {"with the short reversal a hang-up during the message is ignored",
         answered + "S2 U",
         S::kAroundMessage,
         {},
         {},
         "D: U: 4: 5: 1: 2: S:",
         [](AroundRig& r) { r.Option(kShortPolarity, true); }},
        {"working hours all '0': the booth waits between calls",
         "T B T50",
         S::kBetweenCalls,
         {},
         {},
         "D:",
         [](AroundRig& r) { r.t.config.Set(kAroundHours, std::string(24, '0')); }},
        {"the line busy at the start", "T U", S::kBlocked, {}, {}, "E:"},
        {"only an echo or a reversal leaves the busy state",
         "T U T5 B P",
         S::kAroundCallEnded,
         {},
         {},
         "E: D:"},
        {"no number left: the booth switches off",
         "T B T",
         S::kSwitchedOff,
         {},
         {},
         "D: U: F:",
         [](AroundRig& r) { r.run.numbers.clear(); }},
        {"the counter the answer wait left ends the pause at the first tick",
         Script({kToFirstDigit, kDialled4512, "T150 P S2 E T B T"}),
         S::kBetweenCalls,
         {2},
         {4512},
         "D: U: 4: 5: 1: 2: S: D: D:"},
        {"test mode: the test number, nothing recorded",
         "T B T U T30 D2 T10 D10",
         S::kAroundDigitPause,
         {},
         {},
         "D: U: 2: 0:",
         [](AroundRig& r) { r.run.test = true; }},
    };
    // Every case gets a fresh rig with the queue 4512, 4513 already filled before its setUp runs,
    // so a setUp can clear or replace the numbers.
    for (const AroundRunCase& c : cases) {
        AroundRig rig;
        rig.run.numbers = {4512, 4513};
        if (c.setUp) {
            c.setUp(rig);
        }
        rig.Play(c.script);
        EXPECT_EQ(rig.booth.State(), c.state) << c.name;
        EXPECT_EQ(rig.run.attempts, c.attempts) << c.name;
        EXPECT_EQ(rig.run.last, c.last) << c.name;
        EXPECT_EQ(rig.run.notices, c.notices) << c.name;
    }
}

// The 0 of 4012 is echoed as digit code 10, and the controller is sent that same code, 10. The
// talk lasts one second, S1, so one attempt of 1 s is recorded. The line is switched off once the
// message ends and the handset goes down.
TEST(KabinaAround, TheCommandsOfASuccessfulCall) {
    AroundRig rig;
    rig.run.numbers = {4012};
    rig.Play(Script({kToFirstDigit, "D4 T10 D10 T10 D1 T10 D2 T10 P S1 E T B"}));
    const std::vector<C> expected{
        C::AskLine(kAroundLine),
        C::SetLine(kAroundLine, LineState::kConnected),
        C::DialDigit(kAroundLine, 4),
        C::DialDigit(kAroundLine, 10),
        C::DialDigit(kAroundLine, 1),
        C::DialDigit(kAroundLine, 2),
        C::SetLine(kAroundLine, LineState::kTalk),
        C::SetLine(kAroundLine, LineState::kOff),
    };
    EXPECT_EQ(rig.line.commands, expected);
    EXPECT_EQ(rig.run.attempts, std::vector<int32_t>{1});
    // Once the message has ended, the label is back at a zero time.
    EXPECT_EQ(rig.booth.View().moneyLabel.text, "00:00");
}

// After the first echo and its pause, the label already shows two digits of 4512.
TEST(KabinaAround, TheLabelShowsTheDigitsAndThenThePlayingTime) {
    AroundRig rig;
    rig.run.numbers = {4512};
    rig.Play(Script({kToFirstDigit, "D4 T10"}));
    EXPECT_EQ(rig.booth.View().moneyLabel.text, "45");
    rig.Play("D5 T10 D1 T10 D2 T10 P S75");
    // 75 seconds of playing shows as 1 min 15 s, "01 : 15".
    EXPECT_EQ(rig.booth.View().moneyLabel.text, "01 : 15");
    EXPECT_EQ(rig.booth.View().button.text, "разговор");
}

// The run is stopped after the first digit has been sent, when the notices are D:, U: and 4:.
TEST(KabinaAround, WithoutARunEveryEventSwitchesTheBoothOff) {
    AroundRig rig;
    rig.run.numbers = {4512};
    rig.Play(kToFirstDigit);
    rig.run.on = false;
    // The next event returns 5, switches the booth off, sends the line off and adds F:.
    EXPECT_EQ(rig.Event(BoothEvent::kSecondTick), 5);
    EXPECT_EQ(rig.booth.State(), S::kSwitchedOff);
    EXPECT_EQ(rig.line.commands.back(), C::SetLine(kAroundLine, LineState::kOff));
    EXPECT_EQ(rig.run.notices, "D: U: 4: F:");
    // A second event also returns 5 but adds no notice, so the switch-off is reported once.
    EXPECT_EQ(rig.Event(BoothEvent::kTenthTick), 5);  // already off: nothing more is sent
    EXPECT_EQ(rig.run.notices, "D: U: 4: F:");
}

}  // namespace
}  // namespace miradel
