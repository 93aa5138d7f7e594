// The main window's guards and the booth commands, without any window.
#include <gtest/gtest.h>

#include "app/office/MainMenu.h"
#include "app/wiring/BoothCommands.h"
#include "common/BoothCodes.h"
#include "state/AppConfigFields.h"

namespace miradel {
namespace {

// Sixteen positions, all automatic booths switched off and numbered index+1 (1 to 16). With these
// facts no busy-booth guard can refuse, so only the two flags decide.
GuardFacts Idle(bool administrator, bool autonomous) {
    GuardFacts f;
    f.administrator = administrator;
    f.autonomous = autonomous;
    for (int i = 0; i < 16; ++i) {
        f.booths[i].kind = BoothKind::kAvtomat;
        f.booths[i].state = BoothState::kSwitchedOff;
        f.booths[i].boothNumber = int16_t(i + 1);
    }
    return f;
}

// Flattens a refusal to "caption: text", or "" when the command is allowed, so each case compares
// one string. panel selects the per-booth entry for booth-specific commands.
std::string RefusalOf(MenuCommand command, const GuardFacts& facts, int panel = 0) {
    auto refusal = CheckGuards(EntryOf(command, panel), facts);
    return refusal ? refusal->caption + ": " + refusal->text : "";
}

// adminActive has panel 3 (booth 4) dialling. aroundActive is autonomous, with panel 8 made a
// dial-around booth whose handset is up.
TEST(MainMenuGuards, TableOfRefusals) {
    GuardFacts operatorIdle = Idle(false, false);
    GuardFacts adminIdle = Idle(true, false);
    GuardFacts adminActive = Idle(true, false);
    adminActive.booths[3].state = BoothState::kDialling;
    GuardFacts aroundActive = Idle(true, true);
    aroundActive.booths[8].kind = BoothKind::kAround;
    aroundActive.booths[8].state = BoothState::kHandsetUp;

    // facts is a reference to the GuardFacts locals above, which outlive the cases array.
    struct Case {
        MenuCommand command;
        const GuardFacts& facts;
        int panel;
        std::string refusal;
    } cases[] = {
        {MenuCommand::kMainOptions, operatorIdle, 0,
         "Error Access: Права доступа не администратора!"},
        {MenuCommand::kMainOptions, adminIdle, 0, ""},
        // Autonomous mode is asked before the rights, even of an administrator.
        {MenuCommand::kComPort, adminIdle, 0,
         "Error Avtonom: Требуется перевести программу в режим АВТОНОМ"},
        {MenuCommand::kComPort, operatorIdle, 0,
         "Error Avtonom: Требуется перевести программу в режим АВТОНОМ"},
        {MenuCommand::kRepairTables, adminIdle, 0,
         "Error Avtonom: Перевести программу в режим АВТОНОМ"},
        {MenuCommand::kReindex, operatorIdle, 0, "Error Access: Права доступа не администратора!"},
        {MenuCommand::kBoothSettings, adminActive, 3, "Error Access: Кабина активна!"},
        {MenuCommand::kBoothSettings, adminActive, 4, ""},
        {MenuCommand::kShift, adminActive, 0, "Error Close: Одна из кабин активна!"},
        {MenuCommand::kCollection, operatorIdle, 0, ""},
        // A busy dial-around booth does not stop a shift change, but does stop the purge.
        {MenuCommand::kShift, aroundActive, 0, ""},
        {MenuCommand::kPurgeCalls, aroundActive, 0, "Error Close: Одна из кабин активна!"},
        {MenuCommand::kPurgeCalls, operatorIdle, 0,
         "Error Access: Права доступа не администратора!"},
        {MenuCommand::kKassa, operatorIdle, 0, ""},
        {MenuCommand::kXReport, operatorIdle, 0, ""},
        {MenuCommand::kCallReport, operatorIdle, 0, ""},
    };
    // The entry's caption is streamed on failure so the failing row can be told apart.
    for (const Case& c : cases) {
        EXPECT_EQ(RefusalOf(c.command, c.facts, c.panel), c.refusal)
            << EntryOf(c.command, c.panel).caption;
    }
}

// In autonomous mode with every booth idle, the only guard that can still refuse is the
// administrator check. So an entry must be refused exactly when its guards list kAdministrator.
TEST(MainMenuGuards, OperatorReachesNoAdministratorItem) {
    const GuardFacts facts = Idle(false, true);
    for (const MenuEntry& entry : MainMenuEntries()) {
        const bool adminOnly = std::find(entry.guards.begin(), entry.guards.end(),
                                         Guard::kAdministrator) != entry.guards.end();
        EXPECT_EQ(CheckGuards(entry, facts).has_value(), adminOnly) << entry.caption;
    }
}

// With receipt device 2, the Z report is visible but the restore-link item is hidden. The order
// menu is disabled because order settlement is off. The dial-around menu and its tool button stay
// disabled even though remote dial-around is on.
TEST(MainMenuSetup, OptionsShowAndEnableItems) {
    AppConfig config{AppConfigData::Defaults()};
    config.Set(appcfg::kReceiptDevice, 2);
    config.Set(appcfg::kPayments, true);
    config.Set(appcfg::kOrderIntake, true);
    config.Set(appcfg::kOrderSettlement, false);
    config.Set(appcfg::kRemoteAround, true);
    const MenuSetup setup = MenuSetupFor(config, false);
    EXPECT_TRUE(EntryVisible(EntryOf(MenuCommand::kZReport), setup));
    EXPECT_FALSE(EntryVisible(EntryOf(MenuCommand::kRestoreLink), setup));
    EXPECT_TRUE(MenuVisible("Платежи", setup));
    EXPECT_FALSE(MenuEnabled("Заказ", setup));
    EXPECT_FALSE(MenuEnabled("Обзвон", setup));
    EXPECT_FALSE(ToolButtonEnabled(MenuCommand::kAroundStartStop, setup));
    EXPECT_TRUE(ToolButtonEnabled(MenuCommand::kOpenDrawer, setup));
    EXPECT_FALSE(EntryEnabled(EntryOf(MenuCommand::kResetLcdUnit), setup));

    config.Set(appcfg::kReceiptDevice, 0);  // a plain printer: no payments, no fiscal menu
    // Receipt device 0 with the second argument true hides the payments menu and the X report and
    // disables the drawer button. Resetting the LCD unit becomes enabled.
    const MenuSetup printer = MenuSetupFor(config, true);
    EXPECT_FALSE(MenuVisible("Платежи", printer));
    EXPECT_FALSE(EntryVisible(EntryOf(MenuCommand::kXReport), printer));
    EXPECT_FALSE(ToolButtonEnabled(MenuCommand::kOpenDrawer, printer));
    EXPECT_TRUE(EntryEnabled(EntryOf(MenuCommand::kResetLcdUnit), printer));
    // The help topic depends only on the flag: 600 when true, 100 when false.
    EXPECT_EQ(MainWindowHelpTopic(true), 600);
    EXPECT_EQ(MainWindowHelpTopic(false), 100);
}

// Only three kinds differ: kNone does nothing, kZakaz raises an order event, and kAround shows
// dial-around info. Every other kind opens the advance dialog.
TEST(BoothCommands, ClickByKindAndByPhysicalNumber) {
    BoothSnapshot s;
    const std::pair<BoothKind, BoothClickAction> kinds[] = {
        {BoothKind::kNone, BoothClickAction::kNothing},
        {BoothKind::kAvtomat, BoothClickAction::kAdvanceDialog},
        {BoothKind::kZakaz, BoothClickAction::kOrderEvent},
        {BoothKind::kVinos, BoothClickAction::kAdvanceDialog},
        {BoothKind::kFax, BoothClickAction::kAdvanceDialog},
        {BoothKind::kAround, BoothClickAction::kAroundInfo},
        {BoothKind::kUniver, BoothClickAction::kAdvanceDialog}};
    for (auto [kind, action] : kinds) {
        s.kind = kind;
        EXPECT_EQ(ClickActionFor(s), action) << KindCode(kind);
    }

    // PanelOfBoothNumber returns the index of the position holding that booth number. It skips
    // dial-around and kNone positions and returns -1 when nothing matches.
    GuardFacts f = Idle(true, false);
    f.booths[5].boothNumber = 42;
    f.booths[6].boothNumber = 77;
    f.booths[6].kind = BoothKind::kAround;
    f.booths[7].kind = BoothKind::kNone;
    f.booths[7].boothNumber = 99;
    EXPECT_EQ(PanelOfBoothNumber(f.booths, 42), 5);
    EXPECT_EQ(PanelOfBoothNumber(f.booths, 77), -1);  // the dial-around booth is ignored
    EXPECT_EQ(PanelOfBoothNumber(f.booths, 99), -1);  // a disabled position has no booth
    EXPECT_EQ(PanelOfBoothNumber(f.booths, 500), -1);
}

// Digits are read from the start until the first non-digit, after skipping a leading space. No
// digits, including empty text, gives 0, and an overflowing value clamps to 32767.
TEST(BoothCommands, PhysicalNumberIsTheLeadingNumber) {
    const std::pair<const char*, int> texts[] = {{"12", 12}, {"12ab", 12}, {"ab", 0},
                                                 {"", 0},    {" 7", 7},    {"99999999", 32767}};
    for (auto [text, number] : texts) {
        EXPECT_EQ(LeadingNumber(text), number) << text;
    }
}

// Open takes the panel index (3), the kind and the booth number (4). The view shows the number in
// its caption and text, and kindIndex equals KindCode of the kind.
TEST(BoothSettings, DialAroundBoothStaysSingle) {
    BoothSettingsModel panel4;
    panel4.Open(3, BoothKind::kAvtomat, 4);
    EXPECT_EQ(panel4.View().caption, "Физический номер кабины - 4");
    EXPECT_EQ(panel4.View().numberText, "4");
    EXPECT_EQ(panel4.View().kindIndex, KindCode(BoothKind::kAvtomat));

    // Panel 9 is the dial-around booth: panel 4 keeps its kind.
    BoothSettingsOutcome refused = panel4.Apply("14x", KindCode(BoothKind::kAround), 8);
    // Panel 8 already holds the dial-around booth, so the kind change is refused and a message is
    // shown. The number still applies: "14x" parses to 14.
    EXPECT_EQ(refused.kind, BoothKind::kAvtomat);
    EXPECT_EQ(refused.boothNumber, 14);
    ASSERT_TRUE(refused.message);
    EXPECT_EQ(refused.message->text, "Кабина обзвона уже есть в конфигурации!");
    EXPECT_EQ(refused.message->caption, "Error Set");
    EXPECT_FALSE(refused.aroundChanged);

    // The dial-around booth becomes automatic: the record is cleared ...
    BoothSettingsModel panel9;
    // Panel 9 is the current dial-around panel (index 8). Turning it automatic clears the record
    // to -1 and reports the change.
    panel9.Open(8, BoothKind::kAround, 9);
    BoothSettingsOutcome cleared = panel9.Apply("9", KindCode(BoothKind::kAvtomat), 8);
    EXPECT_EQ(cleared.aroundPanel, -1);
    EXPECT_TRUE(cleared.aroundChanged);
    // ... and panel 4 may take its place.
    BoothSettingsOutcome taken = panel4.Apply("4", KindCode(BoothKind::kAround), -1);
    // With no dial-around panel recorded (-1), panel 4 takes the role without a message, and
    // aroundPanel becomes its index, 3.
    EXPECT_EQ(taken.kind, BoothKind::kAround);
    EXPECT_EQ(taken.aroundPanel, 3);
    EXPECT_FALSE(taken.message);
}

}  // namespace
}  // namespace miradel
