// The main window offscreen over an office in virtual time: the panels follow the booths
// through the published copies, a click opens the advance dialog and its result reaches the
// booth, and a screenshot of the window is saved for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTableWidget>
#include <filesystem>

#include "app/ui/AdvanceDialog.h"
#include "app/ui/BoothPanel.h"
#include "app/ui/MainWindow.h"
#include "app/ui/OfficeHooks.h"
#include "app/ui/PanelFeed.h"
#include "app/ui/WindowCommands.h"
#include "office/OfficeFixture.h"
#include "support/OffscreenApp.h"

namespace miradel {
namespace {

using testing::OfficeRig;

QApplication& App() {
    return testing::OffscreenApp();
}

// The window over the rig's office, wired as the office program wires it.
struct WindowRig {
    WindowRig() {
        App();
        rig.StartAndRun();
        publisher = std::make_unique<PanelPublisher>(*rig.office, rig.scheduler, feed);
        MainWindowHooks hooks = OfficeHooks(*rig.office);
        WindowFactories factories;
        factories.advanceDialog = [this](const BoothSnapshot& booth) {
            dialogs.push_back(booth);
            rig.Run(10);  // the engine sees the open dialog
            openWhileShown = DialogOpen(booth.panel);
            return AdvanceDialogOutcome{nextResult, false};
        };
        commands = std::make_unique<WindowCommands>(*rig.office, rig.prompt, *publisher, "/help",
                                                    std::move(factories));
        commands->Connect(hooks);
        window = std::make_unique<MainWindow>(feed, status, hooks);
        commands->SetWindow(window.get());
        window->show();
    }
    ~WindowRig() {
        window.reset();
        publisher->Stop();
    }

    bool DialogOpen(int panel) {
        bool open = false;
        rig.office->WithBooths([&](BoothArray& booths) { open = booths[panel]->DialogOpen(); });
        return open;
    }

    void Run(int64_t ms) {
        rig.Run(ms);
        window->Refresh();
        QApplication::processEvents();
    }

    OfficeRig rig;
    PanelFeed feed;
    PublishedProgramStatus status;
    std::unique_ptr<PanelPublisher> publisher;
    std::unique_ptr<WindowCommands> commands;
    std::unique_ptr<MainWindow> window;
    std::vector<BoothSnapshot> dialogs;
    AdvanceDialogResult nextResult;
    bool openWhileShown = false;
};

TEST(MainWindow, PanelsShowTheBoothsAsPublished) {
    WindowRig w;
    w.Run(1500);
    EXPECT_EQ(w.window->windowTitle().toStdString(), "Работает оператор - 99");
    const BoothPanel& first = w.window->Panel(0);
    EXPECT_EQ(first.Caption().toStdString(), "выключен");
    EXPECT_EQ(first.Name().toStdString(), "Автомат 1");
    EXPECT_EQ(first.Money().toStdString(), "0.00");
    EXPECT_EQ(first.Picture(), 1);
    EXPECT_EQ(PictureResource(1).toStdString(), ":/pictures/TLF_EMPTY");
    EXPECT_FALSE(QPixmap(PictureResource(1)).isNull());

    // Switching booth 1 on with 10.00 through the office, as the headless channel does.
    w.rig.office->ApplyAdvanceResult(0, AdvanceDialogResult::Deposit(1000));
    w.Run(1500);
    EXPECT_EQ(first.Caption().toStdString(), "включен");
    EXPECT_EQ(first.Money().toStdString(), "10.00");
    EXPECT_EQ(first.Picture(), 2);
    EXPECT_EQ(w.window->Panel(1).Caption().toStdString(), "выключен");

    w.status.ShowProgramState(kStateNormalText, StateColour::Black, false);
    w.Run(100);
    std::filesystem::create_directories(MIRADEL_SCREENSHOTS);
    const QString file = QString(MIRADEL_SCREENSHOTS) + "/main-window.png";
    ASSERT_TRUE(w.window->grab().save(file, "PNG"));
}

TEST(MainWindow, StatusBarShowsTheProgramState) {
    WindowRig w;
    w.status.ShowProgramState(kStateNormalText, StateColour::Black, false);
    w.Run(100);
    EXPECT_EQ(w.window->StateText().toStdString(), kStateNormalText);
}

TEST(MainWindow, ClickHandsTheDialogResultToTheBooth) {
    WindowRig w;
    w.Run(1500);
    w.nextResult = AdvanceDialogResult::Deposit(2500);
    w.window->ClickPanel(2);
    ASSERT_EQ(w.dialogs.size(), 1u);
    EXPECT_EQ(w.dialogs[0].panel, 2);
    EXPECT_EQ(w.dialogs[0].state, BoothState::kSwitchedOff);
    EXPECT_TRUE(w.openWhileShown);
    w.Run(100);
    EXPECT_FALSE(w.DialogOpen(2));
    EXPECT_EQ(w.window->Panel(2).Money().toStdString(), "25.00");
    EXPECT_EQ(w.rig.office->Snapshot(2).advanceLeft, 2500);

    // Settling with "Печать" closes the booth again.
    w.nextResult = AdvanceDialogResult::SettleAndPrint();
    w.window->ClickPanel(2);
    w.Run(1500);
    EXPECT_EQ(w.rig.office->Snapshot(2).state, BoothState::kSwitchedOff);
    EXPECT_EQ(w.window->Panel(2).Caption().toStdString(), "выключен");
}

// The panel's labels show their whole text: an eleven-digit number being dialled keeps its
// last digit, and a long booth name fits.
TEST(BoothPanel, LongTextsFitThePanel) {
    App();
    // A desktop's default font is larger than the offscreen platform's.
    const QFont before = QApplication::font();
    QFont desktop = before;
    desktop.setPointSize(11);
    QApplication::setFont(desktop);
    BoothPanel panel(0);
    panel.show();
    BoothView view;
    view.button.visible = true;
    view.nameLabel = {"Обзвон 44", -1, Colour::Red, Colour::Default, "", true, Align::Centre};
    view.moneyLabel = {"84951234567", -1, Colour::Black, Colour::Default, "", true, Align::Left};
    panel.Show(view);
    QApplication::processEvents();
    for (QLabel* label : panel.findChildren<QLabel*>()) {
        EXPECT_LE(label->sizeHint().width(), label->width())
            << label->text().toStdString() << " font " << label->font().pointSizeF();
    }
    EXPECT_EQ(panel.Money().toStdString(), "84951234567");
    QApplication::setFont(before);
}

TEST(AdvanceDialog, DepositsTheTypedAmount) {
    App();
    BoothSnapshot idle;
    idle.state = BoothState::kSwitchedOff;
    idle.kind = BoothKind::kAvtomat;
    idle.boothNumber = 3;
    idle.panel = 2;
    AdvanceDialog dialog(idle);
    EXPECT_EQ(dialog.windowTitle().toStdString(), " Кабина - 3");
    // Both views keep every control in its place: the settlement buttons are there, disabled.
    EXPECT_TRUE(dialog.DepositButton()->isEnabled());
    EXPECT_FALSE(dialog.SettleButton()->isHidden());
    EXPECT_FALSE(dialog.SettleButton()->isEnabled());
    for (const char* key : {"1", "2", ".", "5", "0"}) {
        dialog.TypeKey(key);
    }
    dialog.DepositButton()->click();
    EXPECT_EQ(dialog.Result(), AdvanceDialogResult::Deposit(1250));
}

// The operator shows the client what each call cost before taking the money: the grid holds
// the turn's calls under the header, each text as the model builds it, leading blanks kept.
TEST(AdvanceDialog, SettlementViewShowsTheCallGrid) {
    App();
    BoothSnapshot held;
    held.state = BoothState::kDialling;
    held.kind = BoothKind::kAvtomat;
    held.boothNumber = 3;
    held.panel = 2;
    held.advanceTaken = 1000;
    held.advanceLeft = 848;
    InfoKabin call;
    call.SetDigits("84951234567");
    call.duration = 61;
    call.charge = 152;
    call.tariff = 150;
    call.year = 2009;
    call.month = 3;
    call.day = 5;
    call.hour = 10;
    call.minute = 7;
    held.records = {call};
    held.calls = 1;
    AdvanceDialog dialog(held);
    QTableWidget& grid = *dialog.CallGrid();
    ASSERT_EQ(grid.columnCount(), 6);
    EXPECT_EQ(grid.rowCount(), kCallGridRows);
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text().toStdString(), "     Набранный номер");
    const std::vector<std::string> row = {"84951234567", "      01 : 01", "    1.52",
                                          "    1.50",    "  10 : 07",     "05/03/09"};
    for (int column = 0; column < 6; ++column) {
        ASSERT_NE(grid.item(0, column), nullptr);
        EXPECT_EQ(grid.item(0, column)->text().toStdString(), row[column]) << column;
    }
    EXPECT_EQ(grid.item(1, 0), nullptr);
    // The advance field and "Внести" stay in place, disabled.
    EXPECT_FALSE(dialog.DepositButton()->isHidden());
    EXPECT_FALSE(dialog.DepositButton()->isEnabled());
    EXPECT_TRUE(dialog.SettleButton()->isEnabled());
    std::filesystem::create_directories(MIRADEL_SCREENSHOTS);
    EXPECT_TRUE(dialog.grab().save(QString(MIRADEL_SCREENSHOTS) + "/advance-dialog.png", "PNG"));
}

}  // namespace
}  // namespace miradel
