// The main window offscreen over an office in virtual time: the panels follow the booths
// through the published copies, a click opens the advance dialog and its result reaches the
// booth, and a screenshot of the window is saved for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "app/ui/AdvanceDialog.h"
#include "app/ui/BoothPanel.h"
#include "app/ui/MainWindow.h"
#include "app/ui/MessagePrompt.h"
#include "app/ui/OfficeHooks.h"
#include "app/ui/PanelFeed.h"
#include "app/ui/WindowCommands.h"
#include "booths/BoothStates.h"
#include "common/Money.h"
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
        // Instead of the advance dialog: the booth it shows, and `nextResult` typed into it.
        factories.views.Register<AdvanceDialogModel>([this](AdvanceDialogModel& dialog) {
            dialogs.push_back(rig.office->Snapshot(dialog.Panel()));
            rig.Run(10);  // the engine sees the open dialog
            openWhileShown = DialogOpen(dialog.Panel());
            if (nextResult.Action() == AdvanceAction::kDeposit) {
                for (const char key : MoneyReceiptText(nextResult.Amount())) {
                    dialog.TypeKey(std::string(1, key));
                }
                dialog.Deposit();
            } else if (nextResult.Action() == AdvanceAction::kSettleAndPrint) {
                dialog.SettleAndPrint();
            }
            return dialog.Result() == nextResult;
        });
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

// A booth's change shows on its panel at once, though the booth redraws its button on its
// next second tick and the feed's own round comes once a second: the engine operation that
// made the change publishes it, and the window looks as soon as it is published. The panels
// that did not change are not redrawn.
TEST(MainWindow, APanelShowsABoothsChangeAtOnce) {
    WindowRig w;
    w.rig.office->ApplyAdvanceResult(0, AdvanceDialogResult::Deposit(1000));
    w.Run(1500);
    // Just after a second tick, so that the next one is far.
    w.Run(1000 - w.rig.scheduler.NowMs() % 1000 + 10);
    const BoothPanel& first = w.window->Panel(0);
    ASSERT_EQ(first.Caption().toStdString(), "включен");
    std::array<int, kBoothCount> shown{};
    for (int panel = 0; panel < kBoothCount; ++panel) {
        shown[panel] = w.window->Panel(panel).ShownViews();
    }

    w.rig.controller.Lift(0);
    int64_t waited = 0;
    while (first.Caption().toStdString() == "включен" && waited < 2000) {
        w.rig.Run(10);  // virtual time only: no look of the window's own timer
        QApplication::processEvents();
        waited += 10;
    }
    EXPECT_LE(waited, 100);
    EXPECT_EQ(first.Caption().toStdString(), StateCaption(BoothState::kHandsetUp));
    EXPECT_EQ(first.Picture(), StatePicture(BoothState::kHandsetUp));
    for (int panel = 1; panel < kBoothCount; ++panel) {
        EXPECT_EQ(w.window->Panel(panel).ShownViews(), shown[panel]) << "panel " << panel + 1;
    }
}

// The window is as wide as the office asks for the booths in use and shows their columns only;
// the tool bar takes as few rows as the width allows, also when the window is widened.
TEST(MainWindow, ShowsTheColumnsOfTheBoothsInUse) {
    WindowRig w;
    w.Run(1500);
    struct Case {
        int width;
        int columns;
    };
    for (const Case c : {Case{525, 5}, Case{543, 6}, Case{632, 7}, Case{720, 8}}) {
        w.window->SetBoardWidth(c.width);
        QApplication::processEvents();
        EXPECT_EQ(w.window->width(), c.width);
        for (int panel = 0; panel < kBoothCount; ++panel) {
            EXPECT_EQ(w.window->Panel(panel).isVisibleTo(w.window.get()), panel / 2 < c.columns)
                << "width " << c.width << ", panel " << panel + 1;
        }
        EXPECT_GE(w.window->centralWidget()->geometry().right(),
                  w.window->Panel(2 * c.columns - 1).geometry().right());
    }
    auto rows = [&w] {
        int shown = 0;
        for (QToolBar* bar : w.window->findChildren<QToolBar*>()) {
            shown += bar->isVisibleTo(w.window.get()) && !bar->actions().isEmpty() ? 1 : 0;
        }
        return shown;
    };
    const int at720 = rows();
    w.window->resize(4000, w.window->height());  // maximised on a wide screen
    QApplication::processEvents();
    EXPECT_EQ(rows(), 1);
    w.window->SetBoardWidth(720);
    QApplication::processEvents();
    EXPECT_EQ(rows(), at720);
}

// The status bar reads state, date, tariff, from the left.
TEST(MainWindow, StatusBarShowsStateDateAndTariffInThisOrder) {
    WindowRig w;
    w.status.ShowProgramState(kStateNormalText, StateColour::Black, false);
    w.Run(1500);
    std::map<QString, int> x;
    for (QLabel* label : w.window->statusBar()->findChildren<QLabel*>()) {
        x[label->text()] = label->mapTo(w.window.get(), QPoint(0, 0)).x();
    }
    const QString date =
        QLocale(QLocale::Russian, QLocale::Russia).toString(QDate(2009, 3, 5), QLocale::LongFormat);
    ASSERT_TRUE(x.count(QString::fromUtf8(kStateNormalText)) && x.count(date) &&
                x.count("Тариф - обычный"));
    EXPECT_LT(x[QString::fromUtf8(kStateNormalText)], x[date]);
    EXPECT_LT(x[date], x["Тариф - обычный"]);
}

// A state text longer than the one the window was sized for widens the window: the narrow
// window of five columns, in a desktop's font, keeps every status text whole.
TEST(MainWindow, ALongerStateTextWidensTheWindow) {
    App();
    const QFont before = QApplication::font();
    QFont desktop("DejaVu Sans");
    desktop.setPointSize(11);
    QApplication::setFont(desktop);
    {
        WindowRig w;
        w.window->SetBoardWidth(525);
        w.status.ShowProgramState(kFiscalLinkLost, StateColour::Red, true);
        w.Run(100);
        for (QLabel* label : w.window->statusBar()->findChildren<QLabel*>()) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        }
    }
    QApplication::setFont(before);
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

// A note the office raises on its engine thread while the window thread waits for that thread
// (a note of the start-up: the window thread waits for the office to start) holds up neither:
// the engine goes on at once, and the note is on screen as soon as the window's loop runs.
TEST(EngineerNotes, NobodyWaitsForANote) {
    App();
    MessagePrompt prompt;
    const auto note = EngineerNotes(prompt);
    std::promise<void> told;
    std::future<void> engineWentOn = told.get_future();
    std::thread engine([&] {
        note("kabin.cfg расходится с журналом денег; кабины взяты из журнала");
        told.set_value();
    });
    // The window thread waits for the engine, running none of its events meanwhile.
    EXPECT_EQ(engineWentOn.wait_for(std::chrono::seconds(30)), std::future_status::ready);

    QApplication::processEvents();
    QMessageBox* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible()) {
            shown = box;
        }
    }
    EXPECT_NE(shown, nullptr);
    if (shown != nullptr) {
        EXPECT_EQ(shown->text().toStdString(),
                  "kabin.cfg расходится с журналом денег; кабины взяты из журнала");
        shown->accept();  // lets an engine that waited for it go
    }
    engine.join();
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
