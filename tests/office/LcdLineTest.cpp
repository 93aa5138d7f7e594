// The office with its LCD and DTMF line, in virtual time: the booth controller simulator on
// one in-memory cable, the terminal-line simulator on the other. What the booths' terminals
// show is read back from the frames the office sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/office/Headless.h"
#include "common/AtomicFile.h"
#include "common/Cp1251.h"
#include "office/OfficeFixture.h"
#include "state/AppConfigFields.h"

namespace miradel {
namespace {

using namespace appcfg;
using lcdsim::Screen;
using testing::OfficeRig;

constexpr int kPanel = 3;  // booth 4
constexpr int kCell = 7;   // its lamp
constexpr int64_t kUnitReadyMs = 15'005;

void WriteLcdOptions(const std::filesystem::path& dir, bool texts, bool dtmf, bool lamps) {
    AppConfigData d = AppConfigData::Defaults();
    d.Set(kLcdTerminals, texts);
    d.Set(kDtmf, dtmf);
    d.Set(kLightingControl, lamps);
    d.Set(kAutoTariffStart, 1);  // metering starts on the answer
    std::array<uint8_t, 16> cells{};
    cells[kPanel] = kCell;
    d.Set(kLampMap, cells);
    ASSERT_EQ(WriteFileAtomically(dir / "app.cfg",
                                  std::vector<uint8_t>(d.bytes().begin(), d.bytes().end())),
              "");
    const std::string lcd = Utf8ToCp1251(
        "Телефон выключен\nДобро пожаловать\nТелефон включен\n\nНабор номера\n\nРазговор\n\n"
        "Ошибка набора\nПовторите\nКончились деньги\nПоложите трубку\n");
    ASSERT_EQ(WriteFileAtomically(dir / "lcd.cfg", std::vector<uint8_t>(lcd.begin(), lcd.end())),
              "");
}

struct LcdOffice {
    explicit LcdOffice(bool texts = true, bool dtmf = true, bool lamps = true) {
        WriteLcdOptions(rig.dir.path(), texts, dtmf, lamps);
        rig.StartAndRun();
        commands =
            std::make_unique<HeadlessCommands>(*rig.office, [this](int64_t ms) { rig.Run(ms); });
    }
    std::string Do(const std::string& line) { return commands->Execute(line).back(); }
    const std::vector<Screen>& History() { return rig.terminals.TerminalAt(kPanel).history; }
    bool LineOpen() const {
        const LcdTerminal* line = rig.office->Offered<LcdTerminal>();
        return line != nullptr && line->IsOpen();
    }
    bool LineActive() const {
        LcdTerminal* line = rig.office->Offered<LcdTerminal>();
        return line != nullptr && line->Active();
    }
    // "Сброс БУОТ" from the menu.
    void ResetUnit() {
        ScriptedDialogs dialogs;
        ASSERT_NE(rig.office->ModuleDesk().CommandFor(MenuCommand::kResetLcdUnit), nullptr);
        (*rig.office->ModuleDesk().CommandFor(MenuCommand::kResetLcdUnit))(dialogs);
    }

    OfficeRig rig;
    std::unique_ptr<HeadlessCommands> commands;
};

// The screens, in this order, among those the terminal showed.
::testing::AssertionResult ShowedInOrder(const std::vector<Screen>& shown,
                                         const std::vector<Screen>& expected) {
    std::size_t next = 0;
    for (const Screen& s : shown) {
        if (next < expected.size() && s == expected[next]) {
            ++next;
        }
    }
    if (next == expected.size()) {
        return ::testing::AssertionSuccess();
    }
    auto text = [](const Screen& s) {
        return "[" + s.line1 + " | " + s.line2 + " | " +
               (s.talkSeconds ? std::to_string(*s.talkSeconds) : "-") + "]";
    };
    std::string all;
    for (const Screen& s : shown) {
        all += text(s) + "\n";
    }
    return ::testing::AssertionFailure() << "missing " << text(expected[next]) << " in:\n" << all;
}

TEST(LcdLine, AWholeCallOnTheBoothsTerminal) {
    LcdOffice o;
    EXPECT_TRUE(o.LineOpen());
    EXPECT_TRUE(o.rig.office->Menus().resetLcdEnabled);
    o.rig.Run(kUnitReadyMs);
    ASSERT_TRUE(o.LineActive());
    o.rig.Run(1000);
    for (int p = 0; p < lcdsim::LcdSim::kTerminals; ++p) {
        EXPECT_EQ(o.rig.terminals.TerminalAt(p).screen,
                  (Screen{"Телефон выключен", "Добро пожаловать", std::nullopt}))
            << p;
    }

    // 2.00 at 1.50 a minute buys 80 seconds.
    ASSERT_EQ(o.Do("advance 4 2.00").rfind("ok panel 4 state 2", 0), 0u);
    o.rig.Run(1000);
    EXPECT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(true));
    o.rig.controller.Lift(kPanel);
    o.rig.Run(400);
    // The client dials with tones: the digits come as packets of the DTMF detector.
    o.rig.terminals.SendBytes({0x00, 0x13});  // line noise first
    for (const char c : std::string("84951234567")) {
        o.rig.terminals.SendDigit(kPanel, c == '0' ? 10 : c - '0');
        o.rig.Run(300);
    }
    EXPECT_EQ(o.rig.office->Snapshot(kPanel).state, BoothState::kNumberComplete);
    o.rig.controller.Answer(kPanel);
    o.rig.Run(500);
    EXPECT_EQ(o.rig.office->Snapshot(kPanel).state, BoothState::kTalk);
    o.rig.Run(85'000);  // the advance runs out
    EXPECT_EQ(o.rig.office->Snapshot(kPanel).state, BoothState::kAdvanceUsedUp);
    o.rig.controller.HangUp(kPanel);
    o.rig.Run(500);
    ASSERT_EQ(o.Do("settle 4 print").rfind("ok panel 4 state 1", 0), 0u);
    o.rig.Run(1000);

    EXPECT_TRUE(
        ShowedInOrder(o.History(), {
                                       {"Телефон выключен", "Добро пожаловать", std::nullopt},
                                       {"Телефон включен", "       2.00", std::nullopt},
                                       {"Набор номера", "", std::nullopt},
                                       {"Набор номера", "8", std::nullopt},
                                       {"Набор номера", "84951234567", std::nullopt},
                                       {"Разговор", "", 80},
                                       {"Кончились деньги", "Положите трубку", std::nullopt},
                                       {"Телефон включен", "       0.00", std::nullopt},
                                       {"Телефон выключен", "Добро пожаловать", std::nullopt},
                                   }));
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel).screen,
              (Screen{"Телефон выключен", "Добро пожаловать", std::nullopt}));
    EXPECT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(false));
    EXPECT_TRUE(o.rig.terminals.Violations().empty()) << o.rig.terminals.Violations().front();
    // Other booths' terminals heard nothing but the greeting.
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel + 1).frames, 2);
}

// "quit", or a stop signal, right after a settlement: the settled booth's text and its lamp-off,
// queued a moment ago, still reach the terminal before the line stops.
TEST(LcdLine, AnExitRightAfterASettlementStillSwitchesTheLampOff) {
    for (const bool signal : {false, true}) {
        SCOPED_TRACE(signal ? "a stop signal" : "quit");
        OfficeRig rig;
        WriteLcdOptions(rig.dir.path(), true, false, true);
        rig.whileWaiting = [&rig] { rig.Run(20); };  // the office's time goes on while it waits
        rig.StartAndRun();
        HeadlessCommands cmd(*rig.office, [&rig](int64_t ms) { rig.Run(ms); });
        rig.Run(kUnitReadyMs + 1000);
        ASSERT_EQ(cmd.Execute("advance 4 2.00").back().rfind("ok panel 4 state 2", 0), 0u);
        rig.Run(1000);
        ASSERT_EQ(rig.terminals.Lamp(kCell), std::optional<bool>(true));

        ASSERT_EQ(cmd.Execute("settle 4 calc").back().rfind("ok panel 4 state 1", 0), 0u);
        if (signal) {
            rig.stop.Request();
            rig.office->Terminate();
        } else {
            ASSERT_EQ(cmd.Execute("quit").back(), "ok exit");
        }
        rig.Run(200);  // the last bytes written reach the unit down the line
        EXPECT_EQ(rig.terminals.Lamp(kCell), std::optional<bool>(false));
        EXPECT_EQ(rig.terminals.TerminalAt(kPanel).screen,
                  (Screen{"Телефон выключен", "Добро пожаловать", std::nullopt}));
        EXPECT_TRUE(rig.terminals.Violations().empty()) << rig.terminals.Violations().front();
    }
}

// Lamps without texts: the lamp command of a booth switched on before the unit is ready waits
// for the line; "Сброс БУОТ" takes the line down for the count again.
TEST(LcdLine, LampsWaitForTheLineAndTheResetTakesItDown) {
    LcdOffice o(false, false, true);
    ASSERT_EQ(o.Do("advance 4 5.00").rfind("ok panel 4 state 2", 0), 0u);
    o.rig.Run(500);
    EXPECT_FALSE(o.LineActive());
    EXPECT_TRUE(o.rig.terminals.Frames().empty());
    o.rig.Run(kUnitReadyMs);
    ASSERT_TRUE(o.LineActive());
    o.rig.Run(1000);
    EXPECT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(true));
    EXPECT_EQ(o.History().size(), 2u);  // the greeting only: texts are off

    o.ResetUnit();
    EXPECT_FALSE(o.LineActive());
    EXPECT_FALSE(o.rig.lcdLink.Dtr(MemoryLink::End::kPc));
    ASSERT_EQ(o.Do("settle 4 calc").rfind("ok panel 4 state 1", 0), 0u);
    o.rig.Run(kUnitReadyMs + 1000);
    EXPECT_TRUE(o.LineActive());
    EXPECT_TRUE(o.rig.lcdLink.Dtr(MemoryLink::End::kPc));
    EXPECT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(false));
    EXPECT_TRUE(o.rig.terminals.Violations().empty());
}

// The terminals and lamps are on a line of their own: while the controller link is stopped
// and the office works on autonomously, what the booths show still goes out.
TEST(LcdLine, TheTerminalsFollowTheBoothsInAutonomousMode) {
    LcdOffice o;
    o.rig.Run(kUnitReadyMs);
    ASSERT_EQ(o.Do("advance 4 5.00").rfind("ok panel 4 state 2", 0), 0u);
    o.rig.Run(1000);
    ASSERT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(true));

    const uint8_t stop[] = {0xFC};
    o.rig.controller.SendMessage(stop);  // "OK" to the question: autonomous
    o.rig.Run(1000);
    ASSERT_TRUE(o.rig.office->Autonomous());
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel).screen,
              (Screen{"Ошибка набора", "Повторите", std::nullopt}));

    ASSERT_EQ(o.Do("settle 4 calc").rfind("ok panel 4 state 1", 0), 0u);
    o.rig.Run(1000);
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel).screen,
              (Screen{"Телефон выключен", "Добро пожаловать", std::nullopt}));
    EXPECT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(false));
    ASSERT_EQ(o.Do("advance 4 3.00").rfind("ok panel 4 state 2", 0), 0u);
    o.rig.Run(1000);
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel).screen,
              (Screen{"Телефон включен", "       3.00", std::nullopt}));
    EXPECT_TRUE(o.rig.terminals.Violations().empty()) << o.rig.terminals.Violations().front();
    EXPECT_TRUE(o.rig.office->Autonomous());

    // Back to the controller: one 32 ms turn serves both lines again.
    EXPECT_EQ(o.Do("restore-link"), "ok state \"Состояние программы - Норма\"");
    ASSERT_EQ(o.Do("settle 4 calc").rfind("ok panel 4 state 1", 0), 0u);
    o.rig.Run(1000);
    EXPECT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(false));
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel).screen,
              (Screen{"Телефон выключен", "Добро пожаловать", std::nullopt}));
}

// The lamp frames (cell, on) among the frames from `from` on.
std::vector<std::pair<int, bool>> LampFrames(const lcdsim::LcdSim& terminals, std::size_t from) {
    std::vector<std::pair<int, bool>> lamps;
    const auto& frames = terminals.Frames();
    for (std::size_t i = from; i < frames.size(); ++i) {
        const std::vector<uint8_t>& b = frames[i].bytes;
        if (b.size() == 5 && b[2] == 1 && (b[3] == 6 || b[3] == 7)) {
            lamps.emplace_back(b[1], b[3] == 6);
        }
    }
    return lamps;
}

// What a booth did while the terminals' unit was not ready (its 15 s after the opening and
// after "Сброс БУОТ") is on its terminal and lamp once the unit is: after the greeting, not
// in its place.
TEST(LcdLine, WhenTheUnitIsReadyEveryBoothShowsWhereItIs) {
    LcdOffice o;
    ASSERT_EQ(o.Do("advance 4 5.00").rfind("ok panel 4 state 2", 0), 0u);
    ASSERT_EQ(o.Do("advance 5 2.00").rfind("ok panel 5 state 2", 0), 0u);
    o.rig.Run(kUnitReadyMs + 3000);
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel).screen,
              (Screen{"Телефон включен", "       5.00", std::nullopt}));
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel + 1).screen,
              (Screen{"Телефон включен", "       2.00", std::nullopt}));
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel + 2).frames, 2);  // the greeting only
    EXPECT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(true));

    // The reset: the client lifts the handset and dials while the unit counts.
    o.ResetUnit();
    const std::size_t sent = o.rig.terminals.Frames().size();
    o.rig.controller.Lift(kPanel);
    o.rig.Run(400);
    for (const int digit : {8, 4, 9}) {
        o.rig.controller.Dial(kPanel, digit);
        o.rig.Run(300);
    }
    ASSERT_EQ(o.rig.office->Snapshot(kPanel).state, BoothState::kDialling);
    o.rig.Run(kUnitReadyMs + 3000);
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel).screen,
              (Screen{"Набор номера", "849", std::nullopt}));
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel + 1).screen,
              (Screen{"Телефон включен", "       2.00", std::nullopt}));
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel + 2).screen,
              (Screen{"Телефон выключен", "Добро пожаловать", std::nullopt}));
    // Booth 4's lamp is cell 7, booth 5's cell 0: both come on again.
    const auto lamps = LampFrames(o.rig.terminals, sent);
    EXPECT_NE(std::find(lamps.begin(), lamps.end(), std::pair{kCell, true}), lamps.end());
    EXPECT_NE(std::find(lamps.begin(), lamps.end(), std::pair{0, true}), lamps.end());
    EXPECT_TRUE(o.rig.terminals.Violations().empty()) << o.rig.terminals.Violations().front();
}

// A lit lamp follows its booth to the cell "Освещение" gives it; a cell another lit booth
// shares stays lit.
TEST(LcdLine, ALitLampMovesWithItsCell) {
    LcdOffice o(false, false, true);
    o.rig.Run(kUnitReadyMs);
    ASSERT_EQ(o.Do("advance 4 5.00").rfind("ok panel 4 state 2", 0), 0u);
    o.rig.Run(1000);
    ASSERT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(true));

    const struct {
        const char* lamps;  // the cells of booths 1..5
        std::vector<std::pair<int, std::optional<bool>>> after;
    } steps[] = {
        {"lamps 0 0 0 12 0", {{kCell, false}, {12, true}}},
        {"lamps 0 0 0 12 12", {{12, true}}},  // booth 5 is off: nothing changes
    };
    for (const auto& step : steps) {
        EXPECT_EQ(o.Do(step.lamps).rfind("ok cells ", 0), 0u) << step.lamps;
        o.rig.Run(1000);
        for (const auto& [cell, lit] : step.after) {
            EXPECT_EQ(o.rig.terminals.Lamp(cell), lit) << step.lamps << ": cell " << cell;
        }
    }
    // Booths 4 and 5 lit on one cell: booth 4 leaves it, booth 5 keeps it lit.
    ASSERT_EQ(o.Do("advance 5 5.00").rfind("ok panel 5 state 2", 0), 0u);
    EXPECT_EQ(o.Do("lamps 0 0 0 13 12").rfind("ok cells ", 0), 0u);
    o.rig.Run(1000);
    EXPECT_EQ(o.rig.terminals.Lamp(12), std::optional<bool>(true));
    EXPECT_EQ(o.rig.terminals.Lamp(13), std::optional<bool>(true));
    EXPECT_EQ(o.rig.terminals.Lamp(kCell), std::optional<bool>(false));
}

// A talk the advance cannot pay for is refused saying so: the client reads that his money is
// short, the operator reads why on the panel.
TEST(LcdLine, AnAdvanceTooSmallForTheTalkSaysSo) {
    LcdOffice o;
    o.rig.Run(kUnitReadyMs);
    ASSERT_EQ(o.Do("advance 4 1.00").rfind("ok panel 4 state 2", 0), 0u);
    o.rig.Run(1000);
    o.rig.controller.Lift(kPanel);
    o.rig.Run(400);
    for (const char c : std::string("8495")) {  // priced at its fourth digit: 1.50 a minute
        o.rig.terminals.SendDigit(kPanel, c == '0' ? 10 : c - '0');
        o.rig.Run(300);
    }
    o.rig.Run(2000);
    EXPECT_EQ(o.rig.office->Snapshot(kPanel).state, BoothState::kBlocked);
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel).screen,
              (Screen{"Кончились деньги", "Положите трубку", std::nullopt}));
    const std::vector<std::string> booths = o.commands->Execute("show booths");
    ASSERT_GT(booths.size(), std::size_t(kPanel));
    EXPECT_NE(booths[kPanel].find(" money \"1.00\" hint \"Аванса 1.00 не хватает на разговор: "
                                  "1.50 (минута по 1.50)\" left 1.00 "),
              std::string::npos)
        << booths[kPanel];
}

// "ЖКИ - терминалы" from the command line: the window's texts and caption, a new text cut to
// twenty characters, stored in lcd.cfg and shown by the terminals from then on, and "©".
TEST(LcdLine, TheTextsWindowStoresWhatTheTerminalsShowNext) {
    LcdOffice o;
    std::vector<std::string> texts = o.commands->Execute("lcd texts");
    ASSERT_EQ(texts.size(), kLcdTextCount + 1);
    EXPECT_EQ(texts[1], "line 2 \"Добро пожаловать\"");
    EXPECT_EQ(texts[3], "line 4 \"\" disabled");
    EXPECT_EQ(texts.back(), "ok caption \"ЖКИ терминалы - деактивированы\"");
    o.rig.Run(kUnitReadyMs);
    EXPECT_EQ(o.Do("lcd texts"), "ok caption \"ЖКИ терминалы - активны\"");

    EXPECT_EQ(o.Do("lcd 2 Звоните  по России и в СНГ"), "ok line 2 \"Звоните  по России и\"");
    std::ifstream in(o.rig.dir.path() / "lcd.cfg", std::ios::binary);
    const std::string file = Cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(file.rfind("Телефон выключен\r\nЗвоните  по России и\r\nТелефон включен\r\n", 0), 0u)
        << file;
    ASSERT_EQ(o.Do("advance 4 2.00").rfind("ok panel 4 state 2", 0), 0u);
    ASSERT_EQ(o.Do("settle 4 calc").rfind("ok panel 4 state 1", 0), 0u);
    o.rig.Run(3000);  // a few frames of about 0.4 s each
    EXPECT_EQ(o.rig.terminals.TerminalAt(kPanel).screen,
              (Screen{"Телефон выключен", "Звоните  по России и", std::nullopt}));

    EXPECT_EQ(o.Do("lcd copyright"), "ok service frame to every terminal");
    o.rig.Run(1000);
    ASSERT_FALSE(o.rig.terminals.Frames().empty());
    EXPECT_EQ(o.rig.terminals.Frames().back().bytes,
              (std::vector<uint8_t>{0x90, 0xFF, 0x01, 0xFF, 0x90}));

    const struct {
        const char* line;
        const char* answer;
    } refused[] = {
        {"lcd 4 1000.00", "error line 4 is not editable"},
        {"lcd 13 text", "error lcd texts|copyright|LINE TEXT (LINE 1..12)"},
        {"lcd", "error lcd texts|copyright|LINE TEXT (LINE 1..12)"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(o.Do(c.line), c.answer) << c.line;
    }
}

// "Освещение" from the command line: the cells typed are stored and the booths' lamp commands
// go to them; a field that is no cell number is named and nothing is stored.
TEST(LcdLine, TheLampsWindowMovesABoothsLamp) {
    LcdOffice o(false, false, true);
    EXPECT_EQ(o.Do("lamps 0 1 2 12"), "ok cells 0 1 2 12 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_TRUE(o.rig.office->Config().Dirty());
    const struct {
        const char* line;
        const char* answer;
    } refused[] = {
        {"lamps 5 x", "error Кабина 2  - \"x\" - не номер ячейки (0..99)"},
        {"lamps 5 6 100", "error Кабина 3  - \"100\" - не номер ячейки (0..99)"},
        {"lamps", "error lamps CELL… (the cells of booths 1, 2 …, 0..99 each)"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(o.Do(c.line), c.answer) << c.line;
    }
    EXPECT_EQ(o.rig.office->Config().Get(kLampMap)[0], 0);

    o.rig.Run(kUnitReadyMs);
    ASSERT_EQ(o.Do("advance 4 5.00").rfind("ok panel 4 state 2", 0), 0u);
    o.rig.Run(1000);
    EXPECT_EQ(o.rig.terminals.Lamp(12), std::optional<bool>(true));
    EXPECT_EQ(o.rig.terminals.Lamp(kCell), std::nullopt);
}

// Without the line the window still edits lcd.cfg; one it cannot read is said on opening.
TEST(LcdLine, TheTextsWindowWithoutTheLineAndWithAnUnreadableFile) {
    OfficeRig rig;
    std::filesystem::create_directory(rig.dir.path() / "lcd.cfg");
    rig.StartAndRun();
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    EXPECT_EQ(cmd.Execute("lcd copyright").back(), "error the LCD line is not open");
    const std::vector<std::string> texts = cmd.Execute("lcd texts");
    ASSERT_EQ(texts.size(), kLcdTextCount + 2);
    EXPECT_EQ(texts.front().rfind("message: Настройка ЖКИ -  терминалов: ", 0), 0u)
        << texts.front();
    EXPECT_EQ(texts.back(), "ok caption \"ЖКИ терминалы - деактивированы\"");
    // A folder in its place cannot be written either: the window says so and stays open.
    EXPECT_EQ(cmd.Execute("lcd 1 text").back().rfind("error ", 0), 0u);
}

TEST(LcdLine, AMissingPortStopsTheStartAndTheControllerLink) {
    OfficeRig rig;
    WriteLcdOptions(rig.dir.path(), false, true, false);
    rig.lcdPortMissing = true;
    rig.StartAndRun();
    EXPECT_EQ(rig.office->Phase(), kPhaseFirstTick);
    EXPECT_TRUE(rig.office->Autonomous());
    EXPECT_FALSE(rig.office->Menus().resetLcdEnabled);
    bool told = false;
    for (const PromptRequest& r : rig.prompt.Asked()) {
        told = told || r.text == "COM-порта для ЖКИ с таким номером НЕТ!";
    }
    EXPECT_TRUE(told);
}

}  // namespace
}  // namespace miradel
