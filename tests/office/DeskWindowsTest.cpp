// The setup and service windows as the desk opens them without a screen: each command makes
// its window's model, the scripted answer for the model's type stands for the operator, and
// the command carries out what the window's outcome asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/log/AppLogViewer.h"
#include "app/office/desk/DeskCommands.h"
#include "app/office/desk/ScriptedDialogs.h"
#include "app/options/MainOptionsModel.h"
#include "office/OfficeFixture.h"
#include "state/AppConfigFields.h"
#include "state/StateFiles.h"
#include "tariff/CalendarWindowModel.h"

namespace miradel {
namespace {

using testing::OfficeRig;

// Each test starts its own office. `commands` is declared after `rig` and `dialogs`, so it is
// destroyed before them and never outlives the office or the scripted dialogs it was built on. It
// is an optional so it can be built in the body, after the office has started.
struct DeskWindows : ::testing::Test {
    DeskWindows() {
        rig.StartAndRun();
        // `DeskCommands` is built only after `StartAndRun`, on the started office, and routes
        // every window it opens through `dialogs`.
        commands.emplace(*rig.office, dialogs, "/help");
    }

    OfficeRig rig;
    ScriptedDialogs dialogs;
    std::optional<DeskCommands> commands;
};

TEST_F(DeskWindows, AppliedMainOptionsAreSavedAndTheMenusFollowThem) {
    // Closed without "Применить": nothing is saved.
    dialogs.answers.Register<MainOptionsModel>([](MainOptionsModel& window) {
        window.SetText(*window.Find("Цена 1 страницы"), "7");
        return false;
    });
    EXPECT_FALSE(commands->Run(MenuCommand::kMainOptions));
    EXPECT_FALSE(dialogs.menus);
    AppConfig onDisk;
    LoadAppConfig(rig.dir.path(), onDisk);
    // Prices are stored in hundredths: "7" would be saved as 700, as "1.5" below becomes 150. If
    // the stored value were already 700, reading it back could not show whether anything was
    // saved.
    const int32_t before = onDisk.Get(appcfg::kFaxPagePrice);
    ASSERT_NE(before, 700);

    dialogs.Clear();
    dialogs.answers.Register<MainOptionsModel>([](MainOptionsModel& window) {
        window.SetText(*window.Find("Цена 1 страницы"), "1.5");
        window.SetChecked(*window.Find("Удаленный обзвон"), true);
        return true;
    });
    EXPECT_TRUE(commands->Run(MenuCommand::kMainOptions));
    EXPECT_FALSE(dialogs.unanswered);
    // The applied price must be in both app.cfg and the running office's config. The menus are
    // rebuilt from the options, with "Удаленный обзвон" turning on `remoteAround`.
    LoadAppConfig(rig.dir.path(), onDisk);
    EXPECT_EQ(onDisk.Get(appcfg::kFaxPagePrice), 150);
    EXPECT_EQ(rig.office->Config().Get(appcfg::kFaxPagePrice), 150);
    ASSERT_TRUE(dialogs.menus);
    EXPECT_TRUE(dialogs.menus->remoteAround);
}

TEST_F(DeskWindows, AFileThatCannotBeOpenedIsToldAndNoWindowOpens) {
    bool opened = false;
    // Both answers only set `opened`. If either window were built and answered, the test would see
    // it.
    dialogs.answers.Register<CalendarWindowModel>([&opened](CalendarWindowModel&) {
        opened = true;
        return true;
    });
    dialogs.answers.Register<AppLogViewer>([&opened](AppLogViewer&) {
        opened = true;
        return true;
    });
    // With their files removed, both commands return false and show one message each instead of a
    // window: a caption of "Error" for the calendar, and `kAppLogMissing` for the log.
    std::filesystem::remove(rig.dir / "year.dat");
    std::filesystem::remove(rig.dir / "app.log");
    EXPECT_FALSE(commands->Run(MenuCommand::kCalendar));
    EXPECT_FALSE(commands->Run(MenuCommand::kReadAppLog));
    EXPECT_FALSE(opened);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].caption, "Error");
    EXPECT_EQ(dialogs.shown[1].text, kAppLogMissing);
}

}  // namespace
}  // namespace miradel
