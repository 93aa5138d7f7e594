// The office's start-up, first tick and exit, in virtual time.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/office/OfficeWindowServices.h"
#include "app/options/MainOptionsFile.h"
#include "app/options/MainOptionsModel.h"
#include "common/AtomicFile.h"
#include "common/BoothCodes.h"
#include "office/OfficeFixture.h"
#include "printing/FiscalFlags.h"
#include "state/AppConfigFields.h"
#include "store/TDMInfo.h"

namespace miradel {
namespace {

using namespace appcfg;
using testing::OfficeRig;

// Each call builds its own rig and temporary folder, so each start sees exactly one file missing.
// An empty result means the start succeeded.
std::string StartError(const char* missingFile) {
    OfficeRig rig;
    std::filesystem::remove(rig.dir / missingFile);
    const auto error = rig.Start();
    return error ? error->text : std::string();
}

// The expected texts differ by file in both verb and capitals, so each is pinned exactly.
TEST(OfficeStart, MissingFilesEndTheStartUpWithTheirTexts) {
    EXPECT_EQ(StartError("kassa.dat"), "Error open kassa.dat");
    EXPECT_EQ(StartError("ticket.cfg"), "Error open ticket.cfg");
    EXPECT_EQ(StartError("avans.cfg"), "Error open avans.cfg");
    EXPECT_EQ(StartError("incass.cfg"), "Error open incass.cfg");
    EXPECT_EQ(StartError("entfax.cfg"), "Error open entfax.cfg");
    EXPECT_EQ(StartError("repfax.cfg"), "Error load Repfax.cfg");
    EXPECT_EQ(StartError("rkabin.cfg"), "Error open rkabin.cfg");
    EXPECT_EQ(StartError("report.cfg"), "Error load Report.cfg");
    EXPECT_EQ(StartError("repstr.cfg"), "Error load Repstr.cfg");
    EXPECT_EQ(StartError("hround.cfg"), "Error open hround.cfg");
    EXPECT_EQ(StartError("prefix.dat"), "Error load Prefix");
    // Only the failure of the start is pinned for year.dat, not its text.
    EXPECT_NE(StartError("year.dat"), "");
    // Unlike every other file, a missing printer.cfg does not stop the start.
    EXPECT_EQ(StartError("printer.cfg"), "");  // the printer has its default
}

// Every booth is enabled with no advance, except one whose advance is negative.
TEST(OfficeStart, UnusableFilesEndTheStartUpWithTheirTextsAndLeaveTheFilesAsTheyWere) {
    KabinData kabin;
    for (int p = 0; p < kBoothCount; ++p) {
        kabin.Record(p) = {1, int16_t(p + 1), KindCode(BoothKind::kAvtomat), 0};
    }
    // Index 2 appears in the expected detail as record 3, so records are counted from one.
    kabin.Record(2) = {2, 3, KindCode(BoothKind::kAvtomat), -500};
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> damage;
        const char* text;
        const char* detail;
    } cases[] = {
        {"kassa.dat is a directory",
         [](const std::filesystem::path& dir) {
             // The fixture wrote kassa.dat as a file, so it is removed before a directory takes
             // its name.
             std::filesystem::remove(dir / "kassa.dat");
             std::filesystem::create_directory(dir / "kassa.dat");
         },
         "Error open kassa.dat", "Вместо файла kassa.dat - папка"},
        {"app.cfg is a directory",
         [](const std::filesystem::path& dir) {
             // The fixture writes no app.cfg, so the directory simply takes its place.
             std::filesystem::create_directory(dir / "app.cfg");
         },
         "Error open file app.cfg", "Вместо файла app.cfg - папка"},
        {"a booth holds a negative advance",
         [&kabin](const std::filesystem::path& dir) { testing::WriteKabin(dir, kabin); },
         "Error open kabin.cfg", "kabin.cfg, запись 3: отрицательный аванс -500"},
    };
    // Each case damages a fresh rig, so one case's damage never reaches another.
    for (const auto& c : cases) {
        OfficeRig rig;
        c.damage(rig.dir.path());
        // The fixture writes no kabin.cfg, so in the first two cases this snapshot records an
        // absent file, and that must still hold afterwards.
        const auto kassaBefore = ReadWholeFile(rig.dir / "kassa.dat");
        const auto kabinBefore = ReadWholeFile(rig.dir / "kabin.cfg");
        const auto error = rig.Start();
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->text, c.text) << c.what;
        EXPECT_EQ(error->detail, c.detail) << c.what;
        // The office is destroyed before the files are compared, so writes made on destruction
        // would also show.
        rig.office.reset();
        // Nothing was restored, so nothing is written back: the engineer finds the files as
        // the office found them.
        EXPECT_EQ(ReadWholeFile(rig.dir / "kassa.dat"), kassaBefore) << c.what;
        EXPECT_EQ(ReadWholeFile(rig.dir / "kabin.cfg"), kabinBefore) << c.what;
    }
}

// Start alone leaves the office constructed; the login and the move to running happen on the first
// main tick.
TEST(OfficeStart, FirstTickLogsInAndReachesNormal) {
    OfficeRig rig;
    ASSERT_FALSE(rig.Start());
    EXPECT_EQ(rig.office->Phase(), kPhaseConstructed);
    EXPECT_EQ(rig.office->StateText(), "Загрузка программы ...");
    EXPECT_EQ(rig.office->Caption(), "Пожалуйста подождите...");
    rig.Run(1000);
    rig.office->MainTimerTick();
    rig.Run(300);

    // The first password in the fixture's list logs in operator 99 as an administrator, reported
    // as 0.
    EXPECT_EQ(rig.office->Phase(), kPhaseRunning);
    EXPECT_EQ(rig.office->OperatorOnDuty(), 99);
    EXPECT_EQ(rig.office->NotAdministrator(), 0);
    EXPECT_EQ(rig.office->Caption(), "Работает оператор - 99");
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Норма");
    EXPECT_FALSE(rig.office->Autonomous());
    // app.cfg was missing, so it was made with the defaults and the operator warned.
    ASSERT_FALSE(rig.prompt.Asked().empty());
    EXPECT_EQ(rig.prompt.Asked()[0].text, "ВНИМАНИЕ! АПП конфигурируется по умолчанию!!");
    EXPECT_EQ(rig.prompt.Asked()[0].caption, "Error open file app.cfg");
    const std::string log = rig.LogText();
    EXPECT_NE(log.find("Загрузка программы АПП"), std::string::npos);
    EXPECT_NE(log.find("Регистрация оператора"), std::string::npos);
    EXPECT_EQ(rig.office->Config().Get(kOperatorOnDuty), 99);
    // The message streamed after an expectation is evaluated only on failure, so notes[0] is read
    // only when notes is not empty.
    EXPECT_TRUE(rig.notes.empty()) << rig.notes[0];
}

// Booth indices 2 and 5 hold 500 and 250: 750 in advances.
TEST(OfficeStart, RestoredBoothsGetTheirLineAndTheTillIsReconciled) {
    OfficeRig rig;
    KabinData kabin;
    for (int p = 0; p < kBoothCount; ++p) {
        kabin.Record(p) = {1, int16_t(p + 1), KindCode(BoothKind::kAvtomat), 0};
    }
    kabin.Record(2) = {2, 3, KindCode(BoothKind::kAvtomat), 500};
    kabin.Record(5) = {6, 6, KindCode(BoothKind::kAvtomat), 250};
    testing::WriteKabin(rig.dir.path(), kabin);
    // Counter 0 says 9.00 held but the booths hold 7.50; counter 3 keeps its 1.00.
    KassaData kassa;
    // Amounts are in hundredths: 900 in advances, 100 in calls, 1000 in total.
    kassa.Set(kKassaBoothAdvances, 900);
    kassa.Set(kKassaBoothCalls, 100);
    kassa.Set(kKassaTotal, 1000);
    const auto bytes = kassa.ToBytes();
    ASSERT_EQ(WriteFileAtomically(rig.dir / "kassa.dat",
                                  std::vector<uint8_t>(bytes.begin(), bytes.end())),
              "");

    rig.StartAndRun();
    ASSERT_EQ(rig.office->Phase(), kPhaseRunning);
    EXPECT_EQ(rig.office->RestoredTotal(), 750);
    EXPECT_TRUE(rig.office->RestoredMarks()[2]);
    EXPECT_TRUE(rig.office->RestoredMarks()[5]);
    // Line commands name panels by index from zero, so the restored booths are panels 2 and 5.
    const auto commands = rig.LineCommands();
    for (int panel : {2, 5}) {
        EXPECT_NE(std::find(commands.begin(), commands.end(),
                            ControllerCommand::SetLine(panel, LineState::kConnected)),
                  commands.end())
            << "panel " << panel;
    }
    const KassaData after = rig.office->KassaCopy();
    EXPECT_EQ(after.Get(kKassaBoothAdvances), 750);
    // The total falls by the 150 the counter was over: 1000 − (900 − 750) = 850, while the calls
    // counter keeps its 100.
    EXPECT_EQ(after.Get(kKassaTotal), 850);
    EXPECT_EQ(rig.office->Snapshot(2).advanceLeft, 500);

    // A booth holds an advance: the exit is refused and nothing is asked.
    EXPECT_EQ(rig.office->RequestExit(), ExitOutcome::kRefused);
    EXPECT_EQ(rig.prompt.Asked().back().text, "Одна из кабин активна!");
    EXPECT_EQ(rig.prompt.Asked().back().caption, "Error Close");
}

// Panel 0 holds 1000 after the deposit, so the first exit is refused; settling clears it.
TEST(OfficeStart, ExitAsksSavesAndLogs) {
    OfficeRig rig;
    rig.StartAndRun();
    rig.office->ApplyAdvanceResult(0, AdvanceDialogResult::Deposit(1000));
    rig.Run(300);
    EXPECT_EQ(rig.office->RequestExit(), ExitOutcome::kRefused);
    rig.office->ApplyAdvanceResult(0, AdvanceDialogResult::Settle());
    rig.Run(300);

    // Only the next question gets Cancel; later ones fall back to the fixture's default Ok.
    rig.prompt.Queue(PromptAnswer::Cancel);
    EXPECT_EQ(rig.office->RequestExit(), ExitOutcome::kCancelled);
    EXPECT_EQ(rig.prompt.Asked().back().text, "Завершить приложение?");
    EXPECT_EQ(rig.prompt.Asked().back().caption, "Подтвердите выход");
    EXPECT_EQ(rig.prompt.Asked().back().buttons, PromptButtons::OkCancel);

    // app.cfg is removed first, so its presence afterwards shows that the closing exit saved it.
    std::filesystem::remove(rig.dir / "app.cfg");
    EXPECT_EQ(rig.office->RequestExit(), ExitOutcome::kClosing);
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "app.cfg"));
    EXPECT_EQ(std::filesystem::file_size(rig.dir / "kassa.dat"), 32u);
    EXPECT_NE(rig.LogText().find("Завершение программы АПП"), std::string::npos);
    rig.office->Shutdown();
    // The exit and Shutdown leave the phase as it was.
    EXPECT_EQ(rig.office->Phase(), kPhaseRunning);
}

// Two wrong passwords, then nullopt: three attempts, all failed.
TEST(OfficeStart, ThreeFailedLoginsCloseWithoutQuestionsButTheStartUpRuns) {
    OfficeRig rig;
    rig.passwords = {std::string("a"), std::string("b"), std::nullopt};
    rig.StartAndRun();
    EXPECT_EQ(rig.attempts.size(), 3u);
    EXPECT_EQ(rig.office->OperatorOnDuty(), -1);
    EXPECT_TRUE(rig.office->CloseRequested());
    // With nobody on duty the office asks to close without the exit confirmation.
    const auto asked = rig.prompt.Asked();
    EXPECT_EQ(asked.back().text, "Пароль неопознан!!?");
    for (const auto& a : asked) {
        EXPECT_NE(a.text, "Завершить приложение?");
    }
    EXPECT_EQ(rig.office->Phase(), kPhaseRunning);
}

// The same three-failure rule on a later login, after operator 99 was on duty.
TEST(OfficeStart, AShiftChangeWithThreeFailedLoginsClosesAsWithNobodyOnDuty) {
    OfficeRig rig;
    rig.StartAndRun();
    ASSERT_EQ(rig.office->OperatorOnDuty(), 99);
    rig.passwords = {std::string("a"), std::nullopt, std::string("c")};
    EXPECT_FALSE(rig.office->RunLogin().LoggedIn());
    EXPECT_EQ(rig.office->OperatorOnDuty(), -1);
    EXPECT_TRUE(rig.office->CloseRequested());
    for (const auto& a : rig.prompt.Asked()) {
        EXPECT_NE(a.text, "Завершить приложение?");
    }
}

// Start has created the store, so a second connection with its own clock adds the row before the
// first tick.
TEST(OfficeStart, PasswordRowLogsIn) {
    OfficeRig rig;
    ASSERT_FALSE(rig.Start());
    // The store exists now: an operator row, then the first tick.
    rig.passwords = {std::string("wrong"), std::string("Smena2")};
    {
        VirtualClock c{{2009, 3, 5, 10, 0, 0}};
        TDMInfo dm{rig.dir.path(), c, {[] { return 1; }, [] { return 1; }, [] { return 1; }}};
        dm.tblPassword.Open();
        dm.tblPassword.Append();
        dm.tblPassword.FieldByName("PASSWORD").SetString("Smena2");
        dm.tblPassword.FieldByName("NUMBER_OPERATOR").SetInteger(3);
        dm.tblPassword.FieldByName("TYPE_OPERATOR").SetInteger(1);
        dm.tblPassword.Post();
        dm.tblPassword.Close();
    }
    rig.Run(1000);
    rig.office->MainTimerTick();
    EXPECT_EQ(rig.office->OperatorOnDuty(), 3);
    // NotAdministrator reports the row's TYPE_OPERATOR: 1 here, 5 in the privileges test, and 0
    // for an administrator.
    EXPECT_EQ(rig.office->NotAdministrator(), 1);
    EXPECT_FALSE(rig.office->CloseRequested());
}

// Without the controller's port the office stays in the first-tick phase and never reports the
// normal state.
TEST(OfficeStart, MissingControllerPortLeavesTheOfficeInPhaseOne) {
    OfficeRig rig;
    rig.portMissing = true;
    rig.StartAndRun();
    EXPECT_EQ(rig.office->Phase(), kPhaseFirstTick);
    EXPECT_NE(rig.status.LastText(), "Состояние программы - Норма");
}

// A printer.cfg line not understood is only a note for the operator, naming the file once.
TEST(OfficeStart, PrinterCfgProblemsAreNotesNamingTheFile) {
    // The file is plain ASCII, so writing it directly needs no code-page conversion.
    OfficeRig rig;
    std::ofstream(rig.dir / "printer.cfg", std::ios::binary | std::ios::trunc)
        << "backend = spool\ntarget = spool\ncolour = red\n";
    rig.StartAndRun();
    EXPECT_EQ(rig.office->Phase(), kPhaseRunning);
    EXPECT_EQ(rig.notes,
              std::vector<std::string>{"printer.cfg, строка 3: неизвестный ключ \"colour\""});
}

// The default priority asks for nothing the rig refuses, so no note appears.
TEST(OfficeStart, RefusedPriorityIsOnlyAWarning) {
    OfficeRig rig;
    rig.StartAndRun();
    EXPECT_TRUE(rig.notes.empty()) << rig.notes[0];
    OfficeRig high;
    (void)WriteFileAtomically(high.dir / "app.cfg", [] {
        AppConfigData d = AppConfigData::Defaults();
        d.Set(kProcessPriority, 2);
        return std::vector<uint8_t>(d.bytes().begin(), d.bytes().end());
    }());
    // Level 2 is refused by the rig's callback; the office notes it once and still reaches
    // running.
    high.StartAndRun();
    ASSERT_EQ(high.notes.size(), 1u);
    EXPECT_EQ(high.notes[0], "Error Set Priority!");
    EXPECT_EQ(high.office->Phase(), kPhaseRunning);

    OfficeRig odd;
    (void)WriteFileAtomically(odd.dir / "app.cfg", [] {
        AppConfigData d = AppConfigData::Defaults();
        d.Set(kProcessPriority, 5);
        return std::vector<uint8_t>(d.bytes().begin(), d.bytes().end());
    }());
    odd.StartAndRun();
    // An unknown priority value asks for level 0.
    EXPECT_EQ(odd.priorities, std::vector<int>{0});  // any other value is normal
}

// Record 10 is left unset, so the width follows the rightmost enabled index, not the number of
// booths: 525, then 543, 632 and 720.
TEST(OfficeStart, WindowWidthFollowsTheRightmostEnabledPanel) {
    KabinData kabin;
    for (int p = 0; p < 10; ++p) {
        kabin.Record(p) = {1, int16_t(p + 1), KindCode(BoothKind::kAvtomat), 0};
    }
    EXPECT_EQ(MainWindowWidth(kabin), 525);
    kabin.Record(11) = {1, 12, KindCode(BoothKind::kAvtomat), 0};
    EXPECT_EQ(MainWindowWidth(kabin), 543);
    kabin.Record(12) = {1, 13, KindCode(BoothKind::kAvtomat), 0};
    EXPECT_EQ(MainWindowWidth(kabin), 632);
    kabin.Record(15) = {1, 16, KindCode(BoothKind::kAvtomat), 0};
    EXPECT_EQ(MainWindowWidth(kabin), 720);
}

TEST(OfficeStart, TemporaryPrivilegesOnlyForAnOperatorWithAnAdministratorsPassword) {
    OfficeRig rig;
    rig.StartAndRun();
    // The service operator is an administrator already: nothing happens.
    EXPECT_FALSE(rig.office->TakeTemporaryPrivileges("qzr40316258"));
    {
        VirtualClock c{{2009, 3, 5, 10, 0, 0}};
        TDMInfo dm{rig.dir.path(), c, {[] { return 1; }, [] { return 1; }, [] { return 1; }}};
        dm.tblPassword.Open();
        dm.tblPassword.Append();
        dm.tblPassword.FieldByName("PASSWORD").SetString("op5");
        dm.tblPassword.FieldByName("NUMBER_OPERATOR").SetInteger(5);
        // TYPE_OPERATOR 5 makes operator 5 a non-administrator.
        dm.tblPassword.FieldByName("TYPE_OPERATOR").SetInteger(5);
        dm.tblPassword.Post();
        dm.tblPassword.Close();
    }
    ASSERT_TRUE(rig.office->LoginWith("op5").LoggedIn());
    EXPECT_EQ(rig.office->NotAdministrator(), 5);
    // The operator's own password grants nothing; the administrator's does.
    EXPECT_FALSE(rig.office->TakeTemporaryPrivileges("op5"));
    EXPECT_TRUE(rig.office->TakeTemporaryPrivileges("qzr40316258"));
    EXPECT_EQ(rig.office->NotAdministrator(), 0);
    // The privileges change only the administrator level; operator 5 stays on duty.
    EXPECT_EQ(rig.office->OperatorOnDuty(), 5);
    EXPECT_EQ(rig.status.LastText(), "Временные привилегии администратора");
    EXPECT_EQ(rig.status.States().back().colour, StateColour::Red);
    // Dropping restores the non-administrator level and the normal black state.
    rig.office->DropTemporaryPrivileges();
    EXPECT_NE(rig.office->NotAdministrator(), 0);
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Норма");
    EXPECT_EQ(rig.status.States().back().colour, StateColour::Black);
}

TEST(OfficeStart, AFailedFiscalLinkMakesTheOfficeAutonomousOnce) {
    OfficeRig rig;
    rig.StartAndRun();
    // The flag is set directly on the shelf's offered object; the office notices it on its next
    // tick.
    rig.office->Offered<FiscalFlags>()->linkFailed = true;  // as the register's worker reports it
    rig.office->MainTimerTick();
    EXPECT_EQ(rig.status.LastText(), "Ошибка связи с ККМ! Режим - Автоном!");
    EXPECT_TRUE(rig.office->Autonomous());
    EXPECT_TRUE(rig.status.WindowTimerDisabled());
    const auto count = rig.status.States().size();
    rig.office->MainTimerTick();
    // A second tick adds no status state: the switch to autonomous happens once.
    EXPECT_EQ(rig.status.States().size(), count);
}

TEST(OfficeStart, TheSaveTimerWritesTheBoothsWithinHalfASecond) {
    OfficeRig rig;
    rig.StartAndRun();
    // Panel 4 takes a deposit of 700.
    rig.office->ApplyAdvanceResult(4, AdvanceDialogResult::Deposit(700));
    // 600 ms of virtual time covers the half-second save interval.
    rig.Run(600);
    const auto file = ReadWholeFile(rig.dir / "kabin.cfg");
    ASSERT_TRUE(file);
    // Records are 12 bytes each, so panel 4 starts at byte 48; its decoded record shows panel
    // number 5, one more than the index, and the advance 700.
    EXPECT_EQ(BoothSlotRecord::Decode(file->data() + 4 * 12),
              (BoothSlotRecord{2, 5, KindCode(BoothKind::kAvtomat), 700}));
}

TEST(OfficeStart, AFiscalRegisterThatCannotBeReachedIsShownAndGoesAutonomous) {
    OfficeRig rig;
    (void)WriteFileAtomically(rig.dir / "app.cfg", [] {
        AppConfigData d = AppConfigData::Defaults();
        // With no driver to open, the start reports the failure to the operator and the first tick
        // then goes autonomous.
        d.Set(kReceiptDevice, 2);  // no fiscal.cfg names a driver
        return std::vector<uint8_t>(d.bytes().begin(), d.bytes().end());
    }());
    rig.StartAndRun();
    ASSERT_FALSE(rig.prompt.Asked().empty());
    EXPECT_EQ(rig.prompt.Asked().back().caption, "Error");
    EXPECT_FALSE(rig.prompt.Asked().back().text.empty());
    rig.office->MainTimerTick();
    EXPECT_EQ(rig.status.LastText(), "Ошибка связи с ККМ! Режим - Автоном!");
}

}  // namespace
}  // namespace miradel

namespace miradel {
namespace {

// The window edits a copy opened now, while the image keeps changing underneath it.
TEST(OfficeOptions, AppliedOptionsGoOverTheImageAsItIsNow) {
    testing::OfficeRig rig;
    rig.StartAndRun();
    AppConfig& image = rig.office->Config();
    MainOptionsModel window;
    const AppConfigData opened = image.Copy();
    window.Open(opened);
    // "1.5" is stored in hundredths, so it reads back as 150.
    window.SetText(*window.Find("Цена 1 страницы"), "1.5");
    window.SetChecked(*window.Find("Запись app.log"), true);
    window.SetChecked(*window.Find("Протокол ККМ"), true);
    // A collection moves its counter while the window is open: it stays the till's.
    const int32_t receipt = image.Get(appcfg::kLastCollectedReceipt) + 7;
    image.Set(appcfg::kLastCollectedReceipt, receipt);
    // And the booths take receipt numbers: the window shows the old next number, untouched.
    const int32_t next = image.Get(appcfg::kNextBoothReceipt) + 3;
    image.Set(appcfg::kNextBoothReceipt, next);
    rig.Run(600);  // the save timer writes the image, then the window rewrites app.cfg

    // The window writes app.cfg first; Applied then carries over only what the operator changed.
    const MainOptionsSave save = ApplyMainOptionsToFolder(rig.dir.path(), window);
    ASSERT_TRUE(save.written) << save.error;
    OfficeWindowServices windows(*rig.office);
    MainOptionsServices& options = windows.MainOptions();
    options.Applied(opened, window, save);
    EXPECT_EQ(image.Get(appcfg::kFaxPagePrice), 150);
    EXPECT_TRUE(image.Get(appcfg::kWriteAppLog));
    // Counters the window did not touch keep the image's current values, not those in the opened
    // copy.
    EXPECT_EQ(image.Get(appcfg::kLastCollectedReceipt), receipt);
    EXPECT_EQ(image.Get(appcfg::kNextBoothReceipt), next);
    // Turning on app.log also changes the caption, and the log starts with the switch-on lines for
    // the current time.
    EXPECT_EQ(rig.office->Caption(), "Работает оператор - 99 (ВНИМАНИЕ! Запись LOG!)");
    std::ifstream log(rig.dir.path() / "app.log");
    const std::string lines{std::istreambuf_iterator<char>(log), {}};
    EXPECT_EQ(lines, AppLogSwitchOnLines(rig.clock.Now()));  // the date, then the time
    EXPECT_EQ(lines.substr(0, 11), "05.03.2009\n");

    // A number the operator types is his.
    MainOptionsModel again;
    const AppConfigData reopened = image.Copy();
    again.Open(reopened);
    // A field the operator edits wins over the image's newer value: 500, not next + 1.
    again.SetText(*again.Find("№ квитанции АПП"), "500");
    image.Set(appcfg::kNextBoothReceipt, next + 1);
    options.Applied(reopened, again, ApplyMainOptionsToFolder(rig.dir.path(), again));
    EXPECT_EQ(image.Get(appcfg::kNextBoothReceipt), 500);

    // Without app.cfg nothing is saved and the image keeps what it had.
    std::filesystem::remove(rig.dir.path() / "app.cfg");
    window.SetText(*window.Find("Цена 1 страницы"), "2");
    const MainOptionsSave lost = ApplyMainOptionsToFolder(rig.dir.path(), window);
    EXPECT_FALSE(lost.written);
    options.Applied(opened, window, lost);
    EXPECT_EQ(image.Get(appcfg::kFaxPagePrice), 150);
}

}  // namespace
}  // namespace miradel
