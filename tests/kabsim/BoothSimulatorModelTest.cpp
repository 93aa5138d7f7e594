// The booth simulator window's rules with a fake set of clients, and the clients on a real
// simulator, whose calls must wait for the simulator's own thread.
#include "BoothSimulatorModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/MemoryLink.h"

namespace miradel::kabsim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FakeClients final : public SimulatedClients {
  public:
    void Lift(int line) override { calls.push_back("lift " + std::to_string(line)); }
    void HangUp(int line) override { calls.push_back("hangup " + std::to_string(line)); }
    void Dial(int line, int digit) override {
        calls.push_back("dial " + std::to_string(line) + " " + std::to_string(digit));
    }
    void Answer(int line) override { calls.push_back("answer " + std::to_string(line)); }
    void Inductor(int line) override { calls.push_back("inductor " + std::to_string(line)); }
    void ReceiveFax(int line, int seconds) override {
        calls.push_back("fax " + std::to_string(line) + " " + std::to_string(seconds));
    }

    std::vector<std::string> calls;
};

class BoothSimulator : public ::testing::Test {
  protected:
    FakeClients clients;
    BoothSimulatorModel model{clients};
};

TEST_F(BoothSimulator, ActionsGoToTheChosenBoothsLine) {
    EXPECT_EQ(model.Booth(), 1);
    model.Lift();
    ASSERT_TRUE(model.SelectBooth(16));
    model.Answer();
    model.Inductor();
    ASSERT_TRUE(model.SelectBooth(4));
    model.HangUp();
    model.Ring();
    model.FaxIn(95);
    EXPECT_THAT(clients.calls, ElementsAre("lift 0", "answer 15", "inductor 15", "hangup 3",
                                           "inductor 3", "fax 3 95"));
}

TEST_F(BoothSimulator, BoothsOutsideOneToSixteenAreIgnored) {
    ASSERT_TRUE(model.SelectBooth(7));
    for (int bad : {0, -1, 17, 1000}) {
        EXPECT_FALSE(model.SelectBooth(bad)) << bad;
    }
    EXPECT_EQ(model.Booth(), 7);
    EXPECT_EQ(model.Line(), 6);
}

TEST_F(BoothSimulator, DialSendsTheDigitsOneByOneWithZeroAsTen) {
    struct Case {
        std::string text;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"8495", {"dial 2 8", "dial 2 4", "dial 2 9", "dial 2 5"}},
        {"1 0-9", {"dial 2 1", "dial 2 10", "dial 2 9"}},  // blanks and dashes are skipped
        {"+7(0)", {"dial 2 7", "dial 2 10"}},
        {"", {}},
        {"abc\xd0\x9a", {}},  // letters, a Cyrillic one included: nothing to dial
    };
    model.SelectBooth(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clients.calls.clear();
        model.SetDialText(c.text);
        EXPECT_EQ(model.Dial(), static_cast<int>(c.calls.size()));
        EXPECT_EQ(clients.calls, c.calls);
        EXPECT_EQ(model.DialText(), c.text);  // kept for dialling again
    }
}

class FakeKeypad final : public SimulatedKeypad {
  public:
    void Press(int line, int code) override {
        presses.push_back(std::to_string(line) + ":" + std::to_string(code));
    }
    std::vector<std::string> presses;
};

// The keypad dials the same digits as DTMF packets from the booth's position; without one
// nothing is sent. The terminal's two lines and lamp read as the booth shows them.
TEST_F(BoothSimulator, TheKeypadDialsOverDtmfAndTheTerminalIsShown) {
    model.SelectBooth(5);
    model.SetDialText("80-1");
    EXPECT_FALSE(model.HasKeypad());
    EXPECT_EQ(model.DialByKeypad(), 0);
    FakeKeypad keypad;
    model.SetKeypad(&keypad);
    EXPECT_EQ(model.DialByKeypad(), 3);
    EXPECT_EQ(keypad.presses, (std::vector<std::string>{"4:8", "4:10", "4:1"}));
    EXPECT_THAT(clients.calls, IsEmpty());  // nothing on the controller line

    model.ShowTerminal({"Телефон включен", "       10.00", true});
    EXPECT_EQ(model.TerminalText(), "Terminal: \"Телефон включен\" / \"       10.00\"; lamp on");
    model.ShowTerminal({"", "", std::nullopt});
    EXPECT_EQ(model.TerminalText(), "Terminal: \"\" / \"\"; lamp not switched yet");
}

TEST_F(BoothSimulator, AHugePasteDialsABoundedNumber) {
    model.SetDialText(std::string(100000, '5'));
    EXPECT_EQ(model.Dial(), static_cast<int>(BoothSimulatorModel::kMaxDialDigits));
    EXPECT_EQ(clients.calls.size(), BoothSimulatorModel::kMaxDialDigits);
}

TEST_F(BoothSimulator, StatusTellsWhatTheOfficeDidToTheLine) {
    LineRecord fresh;
    EXPECT_EQ(LineStatusText(fresh), "handset down; line not switched yet; office dialled: none");

    LineRecord talking;
    talking.condition = LineCondition::kReversed;
    talking.switchStates = {1, 2};
    talking.dialled = {8, 10, 5};
    EXPECT_EQ(LineStatusText(talking), "answered; line microphone on (talk); office dialled: 805");

    LineRecord odd;
    odd.condition = LineCondition::kHandsetUp;
    odd.switchStates = {3, 9};
    odd.dialled = {0, 11};
    EXPECT_EQ(LineStatusText(odd), "handset lifted; line state 9; office dialled: ??");

    model.SelectBooth(5);
    model.ShowLine(talking);
    EXPECT_EQ(model.Status(), "Booth 5: answered; line microphone on (talk); office dialled: 805");
    model.SelectBooth(6);  // the old booth's status must not stand under the new number
    EXPECT_THAT(model.Status(), IsEmpty());
}

TEST(KabSimClients, CallsWaitForTheSimulatorsThread) {
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    MemoryLink link(clock);
    ASSERT_TRUE(link.DeviceEnd().Open(kControllerLineSettings));
    KabSim sim(link.DeviceEnd(), scheduler);
    KabSimClients clients(sim, scheduler);
    BoothSimulatorModel model(clients);
    model.SelectBooth(3);

    model.Lift();
    EXPECT_EQ(sim.Line(2).condition, LineCondition::kHandsetDown);  // only posted so far
    scheduler.RunDue();
    EXPECT_EQ(sim.Line(2).condition, LineCondition::kHandsetUp);

    model.Answer();
    scheduler.RunDue();
    EXPECT_EQ(sim.Line(2).condition, LineCondition::kReversed);
    model.HangUp();
    scheduler.RunDue();
    EXPECT_EQ(sim.Line(2).condition, LineCondition::kHandsetDown);
    EXPECT_EQ(sim.Line(1).condition, LineCondition::kHandsetDown);

    // A fax comes in: the machine answers after the ring, the line is released at its end.
    model.FaxIn(30);
    scheduler.RunDue();
    EXPECT_EQ(sim.Line(2).condition, LineCondition::kHandsetDown);
    scheduler.RunFor(1000);
    EXPECT_EQ(sim.Line(2).condition, LineCondition::kReversed);
    scheduler.RunFor(29'000);
    EXPECT_EQ(sim.Line(2).condition, LineCondition::kReversed);
    scheduler.RunFor(1000);
    EXPECT_EQ(sim.Line(2).condition, LineCondition::kHandsetDown);
}

// The simulator window stands wholly on the screen in every case, beside the office's window
// where there is room (moving that window to the edge when this makes the room), and
// otherwise over the least of it.
TEST(ArrangeBeside, KeepsTheSimulatorOnTheScreenBesideTheOffice) {
    const ScreenRect xga{0, 0, 1024, 768};
    const ScreenRect wide{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        ScreenRect owner;
        ScreenRect screen;
        ScreenRect ownerAfter;
        ScreenRect window;
    };
    const Case cases[] = {
        {"room on the right",
         {100, 100, 722, 505},
         wide,
         {100, 100, 722, 505},
         {830, 100, 434, 241}},
        {"room on the left only",
         {1150, 50, 722, 505},
         wide,
         {1150, 50, 722, 505},
         {708, 50, 434, 241}},
        {"room below",
         {300, 100, 722, 505},
         {0, 0, 1366, 900},
         {300, 100, 722, 505},
         {300, 613, 434, 241}},
        // The office centred on a 1024×768 screen: it moves up, the simulator goes below it.
        {"room made above", {151, 131, 722, 505}, xga, {151, 0, 722, 505}, {151, 513, 434, 241}},
        // Not placed yet, its title bar above the screen: it comes onto the screen first.
        {"owner off the screen", {-2, -28, 722, 505}, xga, {0, 0, 722, 505}, {0, 513, 434, 241}},
        // No room on a small screen: on it, over the least of the office's window.
        {"no room", {0, 0, 722, 505}, {0, 0, 800, 600}, {0, 0, 722, 505}, {0, 359, 434, 241}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowArrangement a = ArrangeBeside(c.owner, 434, 241, c.screen, 8);
        EXPECT_EQ(a.owner, c.ownerAfter);
        EXPECT_EQ(a.window, c.window);
        EXPECT_GE(a.window.x, c.screen.x);
        EXPECT_GE(a.window.y, c.screen.y);
        EXPECT_LE(a.window.x + a.window.width, c.screen.x + c.screen.width);
        EXPECT_LE(a.window.y + a.window.height, c.screen.y + c.screen.height);
    }
}

}  // namespace
}  // namespace miradel::kabsim
