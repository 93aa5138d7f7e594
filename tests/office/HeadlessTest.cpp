// The headless command channel on a scripted list: an advance, a simulated call, settlement
// with "Печать", the booths and the till, and the exit with its refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/office/Headless.h"
#include "common/Cp1251.h"
#include "common/Money.h"
#include "office/OfficeFixture.h"
#include "printing/FiscalDocuments.h"
#include "printing/PrintQueue.h"

namespace miradel {
namespace {

using testing::OfficeRig;

// `rfind` starting at position 0 can only match there, so this is true only when `s` begins with
// `prefix`.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Panels are typed as 1 to 16 and returned as indices 0 to 15. Out-of-range numbers, and words
// with trailing characters such as "2x", give -1.
TEST(Headless, PanelNumbersAreOneToSixteen) {
    EXPECT_EQ(ParsePanel("1"), 0);
    EXPECT_EQ(ParsePanel("16"), 15);
    EXPECT_EQ(ParsePanel("0"), -1);
    EXPECT_EQ(ParsePanel("17"), -1);
    EXPECT_EQ(ParsePanel("2x"), -1);
}

// Spaces, tabs and a trailing carriage return all split words and are dropped. A line of blanks
// only gives no words.
TEST(Headless, CommandWordsAreCutAtAnyBlank) {
    EXPECT_EQ(CommandWords("  advance\t1   10.00 \r"),
              (std::vector<std::string>{"advance", "1", "10.00"}));
    EXPECT_TRUE(CommandWords(" \t ").empty());
}

// A leading minus is taken but a plus is not. One past each type's maximum (2147483648 for 32
// bits, 9223372036854775808 for 64) is refused rather than wrapped.
TEST(Headless, NumberWordsAreWholeNumbersInRange) {
    EXPECT_EQ(WordAsInt("-12"), -12);
    EXPECT_EQ(WordAsInt("+12"), std::nullopt);
    EXPECT_EQ(WordAsInt("12a"), std::nullopt);
    EXPECT_EQ(WordAsInt("2147483648"), std::nullopt);
    EXPECT_EQ(WordAsInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(WordAsInt64("9223372036854775808"), std::nullopt);
}

// Fractions are allowed and 3600 is the inclusive bound. "1e999" overflows a double and is refused
// like a negative or non-numeric value.
TEST(Headless, WaitTakesZeroToAnHour) {
    EXPECT_EQ(WaitSeconds("1.5"), 1.5);
    EXPECT_EQ(WaitSeconds("3600"), 3600.0);
    EXPECT_EQ(WaitSeconds("3600.5"), std::nullopt);
    EXPECT_EQ(WaitSeconds("-1"), std::nullopt);
    EXPECT_EQ(WaitSeconds("soon"), std::nullopt);
    EXPECT_EQ(WaitSeconds("1e999"), std::nullopt);
}

TEST(Headless, AdvanceCallSettleAndShow) {
    OfficeRig rig;
    rig.StartAndRun();
    // Set on the running office's config after start, so it holds for this test only.
    rig.office->Config().Set(appcfg::kAutoTariffStart, 1);  // metering starts on the answer
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });

    auto last = [&](const std::string& line) { return cmd.Execute(line).back(); };
    // An unknown password is refused with the office's own message. The known one logs in operator
    // 99 of type 0.
    EXPECT_EQ(last("login nothing"), "error Пароль не найден!?");
    EXPECT_EQ(last("login qzr40316258"), "ok operator 99 type 0");
    EXPECT_EQ(last("privileges on qzr40316258"), "error no temporary privileges");
    EXPECT_EQ(last("privileges off"), "ok operator rights");
    // Panel 17 is out of range, and "1x" is not an amount. A second advance on an already active
    // booth is refused; "topup" adds to it instead, 10.00 + 2.50 = 12.50.
    EXPECT_EQ(last("advance 17 10.00"), "error no panel 17");
    EXPECT_TRUE(StartsWith(last("advance 1 1x"), "error "));
    EXPECT_TRUE(StartsWith(last("advance 1 10.00"), "ok panel 1 state 2 advance 10.00"));
    EXPECT_TRUE(StartsWith(last("advance 1 5.00"), "error "));
    EXPECT_TRUE(StartsWith(last("topup 1 2.50"), "ok panel 1 advance 12.50"));
    // Exit is refused while a booth is active. The same command succeeds at the end, once the
    // booth is settled.
    EXPECT_EQ(last("quit"), "error Одна из кабин активна!");

    // The client's call: lift, dial, answer, about 20 s of talk, hang up.
    rig.controller.Lift(0);
    // "wait" runs the office's virtual time through the callback given to `HeadlessCommands`, as
    // `rig.Run` does directly below.
    EXPECT_EQ(last("wait 0.4"), "ok");
    for (char c : std::string("84951234567")) {
        // The digit '0' is sent as 10; every other digit is sent as its own value.
        rig.controller.Dial(0, c == '0' ? 10 : c - '0');
        rig.Run(300);
    }
    rig.controller.Answer(0);
    EXPECT_EQ(last("wait 20"), "ok");
    rig.controller.HangUp(0);
    EXPECT_EQ(last("wait 1"), "ok");

    // One line per booth for 16 booths, plus the closing "ok" line, gives 17.
    const auto booths = cmd.Execute("show booths");
    ASSERT_EQ(booths.size(), 17u);
    EXPECT_EQ(booths.back(), "ok 16 booths");
    // Booth 1 holds the advance and is in state 2, while untouched booth 2 is in state 1. The
    // booth 1 line also carries its call count and the 12.50 taken.
    EXPECT_TRUE(StartsWith(booths[0], "booth 1 kind 1 number 1 state 2 ")) << booths[0];
    EXPECT_NE(booths[0].find(" calls 1 "), std::string::npos) << booths[0];
    EXPECT_NE(booths[0].find(" taken 12.50 "), std::string::npos) << booths[0];
    EXPECT_TRUE(StartsWith(booths[1], "booth 2 kind 1 number 2 state 1 ")) << booths[1];

    // Settling returns the panel to state 1. A second settle of the same booth has nothing to
    // settle and fails.
    const std::string settled = last("settle 1 print");
    EXPECT_TRUE(StartsWith(settled, "ok panel 1 state 1 calls 1 taken 12.50 rest ")) << settled;
    EXPECT_TRUE(StartsWith(last("settle 1 print"), "error "));

    const auto kassa = cmd.Execute("show kassa");
    // Eight counters, 0 to 7, plus the closing "ok balanced" line.
    ASSERT_EQ(kassa.size(), 9u);
    EXPECT_EQ(kassa[0], "kassa 0 Аванс АПП : 0.00");
    EXPECT_EQ(kassa.back(), "ok balanced");
    // 21 s at 1.50 a minute, charged by the booth; counter 3 and the total agree.
    EXPECT_TRUE(StartsWith(kassa[3], "kassa 3       АПП : 0.")) << kassa[3];
    EXPECT_EQ(kassa[3].substr(kassa[3].rfind(' ')), kassa[7].substr(kassa[7].rfind(' ')));

    EXPECT_TRUE(StartsWith(last("show state"),
                           "ok phase 255 operator 99 state \"Состояние программы - Норма\""));
    EXPECT_EQ(last("bogus"), "error unknown command bogus");
    // With no booth active, "quit" is now accepted and `Quit()` reports it. After `Shutdown` the
    // spool directory exists.
    EXPECT_EQ(last("quit"), "ok exit");
    EXPECT_TRUE(cmd.Quit());
    rig.office->Shutdown();
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "spool"));
}

// Settled in the middle of a talk: the talk is billed before the operator is shown what to
// hand back, and what he is shown is what the till pays back.
TEST(Headless, SettlingDuringATalkShowsTheAmountsTheTillBooks) {
    // Each settle mode gets a fresh office. `SCOPED_TRACE` names the mode in any failure.
    for (const char* how : {"calc", "print", "unclaimed"}) {
        SCOPED_TRACE(how);
        OfficeRig rig;
        rig.StartAndRun();
        rig.office->Config().Set(appcfg::kAutoTariffStart, 1);  // metering starts on the answer
        HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
        auto last = [&](const std::string& line) { return cmd.Execute(line).back(); };
        ASSERT_TRUE(StartsWith(last("advance 1 12.50"), "ok panel 1 state 2"));
        rig.controller.Lift(0);
        rig.Run(400);
        for (char c : std::string("84951234567")) {
            rig.controller.Dial(0, c == '0' ? 10 : c - '0');
            rig.Run(300);
        }
        rig.controller.Answer(0);
        // The call is still in its talk when settled, so the office must bill the talk as part of
        // the settle.
        rig.Run(90'500);  // a minute and a half at 1.50 a minute
        ASSERT_EQ(rig.office->Snapshot(0).state, BoothState::kTalk);
        // The till is copied before the settle, so the counter's growth is exactly what the settle
        // billed.
        const KassaData before = rig.office->KassaCopy();

        const std::string settled = last(std::string("settle 1 ") + how);
        const Money charged =
            rig.office->KassaCopy().Get(kKassaBoothCalls) - before.Get(kKassaBoothCalls);
        ASSERT_GT(charged, 0);
        // The remainder shown must be 1250 minus the charge. For example, a charge of 225 would
        // require rest 1025 and "К оплате" 225, each formatted by `MoneyReceiptText`.
        EXPECT_TRUE(StartsWith(settled, "ok panel 1 state 1 calls 1 taken 12.50 rest " +
                                            MoneyReceiptText(1250 - charged) + " (К оплате - " +
                                            MoneyReceiptText(charged) + ") receipt "))
            << settled;
    }
}

TEST(Headless, DeskCommandsPassTheMenuGuards) {
    OfficeRig rig;
    rig.StartAndRun();
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    auto last = [&](const std::string& line) { return cmd.Execute(line).back(); };

    // Booth 2 becomes booth number 42; the window's rules decide, the panel is rebuilt.
    EXPECT_EQ(last("set-booth 2 1 42abc"), "ok panel 2 kind 1 number 42 width 720");
    EXPECT_TRUE(StartsWith(last("booth 42 advance 5.00"), "ok panel 2 state 2 advance 5.00"));
    EXPECT_EQ(last("booth 43 advance 5.00"), "error no booth 43");
    // While booth 42 holds an advance, collection, shift change and reconfiguring that booth are
    // all refused.
    EXPECT_EQ(last("collect 0.00"), "error Одна из кабин активна!");
    EXPECT_EQ(last("shift"), "error Одна из кабин активна!");
    EXPECT_EQ(last("set-booth 2 1 42"), "error Кабина активна!");
    // On failure, the booth list is streamed to show what state the booth was left in.
    EXPECT_TRUE(StartsWith(last("booth 42 settle calc"), "ok panel 2 state 1 "))
        << last("show booths");
    // The X report belongs to the "Меркурий 114.1Ф" register only, and this office is not set up
    // with it.
    EXPECT_EQ(last("xreport"), "error Эти команды есть только у ККМ Меркурий 114.1Ф.");

    // Two dial-around booths are never configured.
    EXPECT_EQ(last("set-booth 9 5 9"), "ok panel 9 kind 5 number 9 width 720");
    // The second dial-around booth is refused with a message line first. The booth then stays kind
    // 1, as the final "ok" line shows.
    const auto second = cmd.Execute("set-booth 4 5 4");
    EXPECT_EQ(second.front(), "message: Error Set: Кабина обзвона уже есть в конфигурации!");
    EXPECT_EQ(second.back(), "ok panel 4 kind 1 number 4 width 720");
    // The same config offset is read at three widths.
    EXPECT_EQ(last("show config 92"), "ok offset 92 i32 8 i16 8 u8 8");

    // The till holds the 5.00 of booth 42's advance less its (empty) settlement.
    EXPECT_EQ(last("collect 99.00"), "error Денег введено больше,чем заработанно!");
    EXPECT_TRUE(StartsWith(last("collect 0.00"), "ok collected ")) << last("show kassa");
    EXPECT_EQ(last("shift"), "ok shift: login PASSWORD next");
    EXPECT_EQ(last("login qzr40316258"), "ok operator 99 type 0");
    // hdop.log is written in CP1251, so it is converted before its Russian text is searched.
    std::ifstream in(rig.dir.path() / "hdop.log", std::ios::binary);
    const std::string log = Cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_NE(log.find("Инкассация"), std::string::npos) << log;
}

TEST(Headless, RestoreLinkLeavesTheOfficeAutonomousWhileThePortWillNotOpen) {
    OfficeRig rig;
    rig.StartAndRun();
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    auto last = [&](const std::string& line) { return cmd.Execute(line).back(); };
    const uint8_t stop[] = {0xFC};
    rig.controller.SendMessage(stop);  // "OK" to the question: autonomous
    rig.Run(100);
    ASSERT_TRUE(rig.office->Autonomous());

    // With the port unplugged, "restore-link" answers with the autonomous state and the office
    // stays autonomous. The operator is told the port does not exist.
    rig.link.Unplug();
    EXPECT_EQ(last("restore-link"), "ok state \"Состояние программы - Автоном !!!\"");
    EXPECT_TRUE(rig.office->Autonomous());
    EXPECT_EQ(rig.prompt.Asked().back().text, "COM-порта для блока АПП с таким номером НЕТ!");

    // Once the port is back, the same command returns the office to the normal state.
    rig.link.PlugIn();
    EXPECT_EQ(last("restore-link"), "ok state \"Состояние программы - Норма\"");
    EXPECT_FALSE(rig.office->Autonomous());
}

// What the fiscal worker sets aside, the operator lists, retries and drops by its id.
TEST(Headless, SetAsideFiscalDocumentsAreListedRetriedAndDropped) {
    OfficeRig rig;
    rig.StartAndRun();
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    auto last = [&](const std::string& line) { return cmd.Execute(line).back(); };
    // Dereferenced directly: the test requires the office to offer a `PrintQueue`.
    PrintQueue& queue = *rig.office->Offered<PrintQueue>();
    // With nothing set aside, the listing is only its count line.
    EXPECT_EQ(cmd.Execute("fiscal aside"), (std::vector<std::string>{"ok 0 set aside"}));

    FiscalDocument document;
    document.Text(41, "ПЕРЕГОВОРНЫЙ ПУНКТ").Close(41, 10).End(41, 0, false);
    // The entry carries the error code, its text, when it happened, and the lines to show with it.
    const int64_t id = queue.SetAside(document.Take(), {10,
                                                        "Ошибка ККМ - 10 (Ошибка закр. чека)",
                                                        LocalDateTime{2009, 3, 5, 10, 0, 0},
                                                        {"ПЕРЕГОВОРНЫЙ ПУНКТ", "Оплата 10.00"}});
    const std::string idText = std::to_string(id);
    // Each entry is a header with its id, receipt number, and dd.mm.yyyy hh:mm:ss time. Its lines
    // follow indented by two spaces, and the count comes last.
    EXPECT_EQ(
        cmd.Execute("fiscal aside"),
        (std::vector<std::string>{"aside " + idText +
                                      " receipt 41 at 05.03.2009 10:00:00: Ошибка ККМ - 10 "
                                      "(Ошибка закр. чека)",
                                  "  ПЕРЕГОВОРНЫЙ ПУНКТ", "  Оплата 10.00", "ok 1 set aside"}));
    // The retried document goes back into the queue, adding 3 to its size. Its id then no longer
    // names a set-aside document, so a second retry fails.
    const std::size_t queued = queue.Size();
    EXPECT_EQ(last("fiscal retry " + idText), "ok " + idText + " back in the queue");
    EXPECT_EQ(queue.Size(), queued + 3);
    EXPECT_EQ(last("fiscal retry " + idText), "error no set-aside document " + idText);

    FiscalDocument another;
    another.Text(42, "X").End(42, 0, false);
    // An entry with no time and no lines can still be dropped by id. Afterwards nothing is left
    // set aside.
    const int64_t second = queue.SetAside(another.Take(), {5, "Ошибка ККМ - 5", {}, {}});
    EXPECT_EQ(last("fiscal drop " + std::to_string(second)),
              "ok " + std::to_string(second) + " dropped");
    EXPECT_EQ(queue.SetAsideCount(), 0u);
    // A non-numeric id and a bare "fiscal" both get the usage line.
    EXPECT_EQ(last("fiscal drop x"), "error fiscal aside|retry ID|drop ID");
    EXPECT_EQ(last("fiscal"), "error fiscal aside|retry ID|drop ID");
}

}  // namespace
}  // namespace miradel

namespace miradel {
namespace {

// Configuring a booth of kind 2 is accepted, but its advance is refused with the kind's name.
TEST(Headless, AKindNotInThisBuildTakesNoAdvanceAndConnectsNoLine) {
    testing::OfficeRig rig;
    rig.StartAndRun();
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    ASSERT_EQ(cmd.Execute("set-booth 2 2 22").back().rfind("ok", 0), 0u);
    const std::string refused = cmd.Execute("advance 2 10.00").back();
    EXPECT_EQ(refused.rfind("error Кабины вида \"Заказ\"", 0), 0u) << refused;
    // After half a second, panel 2's line (index 1) must never have been told to connect. The till
    // total must still be 0, since no advance was taken.
    rig.Run(500);
    for (const auto& command : rig.LineCommands()) {
        EXPECT_FALSE(command == ControllerCommand::SetLine(1, LineState::kConnected))
            << "line 2 connected";
    }
    EXPECT_EQ(rig.office->KassaCopy().Get(kKassaTotal), 0);
}

}  // namespace
}  // namespace miradel
