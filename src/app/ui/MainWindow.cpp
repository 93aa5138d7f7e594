#include "app/ui/MainWindow.h"

#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QWidgetAction>
#include <algorithm>

#include "app/ui/AdvanceDialog.h"
#include "app/wiring/BoothCommands.h"

// The pictures live in a static library: their resources are registered by hand.
static void RegisterPictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace miradel {
MainWindow::MainWindow(PanelFeed& feed, const PublishedProgramStatus& status, MainWindowHooks hooks,
                       QWidget* parent)
    : QMainWindow(parent),
      feed_(feed),
      status_(status),
      hooks_(std::move(hooks)),
      state_(new QLabel(this)),
      date_(new QLabel(this)),
      tariff_(new QLabel(this)) {
    RegisterPictures();
    auto* board = new QWidget(this);
    board_ = board;
    for (int panel = 0; panel < kBoothCount; ++panel) {
        auto* p = new BoothPanel(panel, board);
        // Odd panels (1, 3 ...) in the upper row, even ones in the lower, two per column.
        p->move(kBoardMargin + (panel / 2) * kPanelStep, kBoardMargin + (panel % 2) * kRowHeight);
        connect(p, &BoothPanel::Clicked, this, &MainWindow::ClickPanel);
        panels_[panel] = p;
    }
    ShowColumns(kBoardColumns);
    setCentralWidget(board);
    // State, date, tariff, left to right; the date keeps its width as the day's name changes.
    statusBar()->addWidget(state_, 1);
    state_->installEventFilter(this);
    date_->setMinimumWidth(kDateWidth);
    statusBar()->addPermanentWidget(date_);
    statusBar()->addPermanentWidget(tariff_);
    setWindowTitle(QString::fromUtf8(kStateLoading));
    BuildMenus();
    BuildToolBar();
    connect(&timer_, &QTimer::timeout, this, &MainWindow::Refresh);
    timer_.start(kRefreshPeriodMs);
    // A booth's change shows as soon as the engine publishes it, not at the next look of the
    // timer; a burst of frames is one look at the latest.
    feed_.SetPublished([this] {
        if (!refreshQueued_.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    refreshQueued_ = false;
                    Refresh();
                },
                Qt::QueuedConnection);
        }
    });
    Refresh();
}

MainWindow::~MainWindow() {
    feed_.SetPublished({});  // waits for a publication that is telling this window
}

void MainWindow::SetLabel(QLabel* label, const QString& text, const char* style) {
    if (label->text() != text) {
        label->setText(text);
    }
    if (label->styleSheet() != QLatin1String(style)) {
        label->setStyleSheet(style);
    }
}

void MainWindow::Refresh() {
    if (hooks_.caption) {
        setWindowTitle(QString::fromStdString(hooks_.caption()));
    }
    const PublishedProgramStatus::State state = status_.Latest();
    // Five refreshes a second: the style sheets are set again only when the colour changes.
    SetLabel(state_, QString::fromStdString(state.text),
             state.colour == StateColour::Red ? "color: red; font-weight: bold;"
                                              : "color: black; font-weight: bold;");
    QDate today = QDate::currentDate();
    if (hooks_.today) {
        const LocalDateTime now = hooks_.today();
        today = QDate(now.year, now.month, now.day);
    }
    if (today != shownDate_) {
        shownDate_ = today;
        // The long date of the office's language ("11 декабря 2026 г.").
        date_->setText(
            QLocale(QLocale::Russian, QLocale::Russia).toString(today, QLocale::LongFormat));
        date_->setMinimumWidth(std::max(kDateWidth, date_->sizeHint().width()));
    }
    if (hooks_.tariff) {
        const std::string tariff = hooks_.tariff();
        SetLabel(tariff_, QString::fromStdString(tariff),
                 tariff == "Тариф - обычный" ? "color: black;" : "color: red;");
    }
    if (hooks_.remote && remote_ != nullptr) {
        const RemoteLabelModel::Look look = hooks_.remote();
        SetLabel(remote_, "Remote",
                 look.colour == RemoteLabelColour::kGreen ? "color: green; font-weight: bold;"
                                                          : "color: red; font-weight: bold;");
        const QString tip = QString::fromStdString(look.status);
        if (remote_->toolTip() != tip) {
            remote_->setToolTip(tip);
        }
    }
    // A longer state text or date widens the window rather than being cut.
    if (const int bars = BarsWidth(); bars > width()) {
        resize(bars, height());
    }
    if (feed_.Serial() == shownSerial_) {
        return;
    }
    PanelFrame frame = feed_.Latest();
    for (int panel = 0; panel < kBoothCount; ++panel) {
        if (shownSerial_ == 0 || !(frame.views[panel] == frame_.views[panel])) {
            panels_[panel]->Show(frame.views[panel]);
        }
    }
    shownSerial_ = frame.serial;
    frame_ = std::move(frame);
}

void MainWindow::ClickPanel(int panel) {
    if (panel < 0 || panel >= kBoothCount || shownSerial_ == 0) {
        return;
    }
    if (hooks_.click) {
        hooks_.click(panel);
    }
}

void MainWindow::BuildMenus() {
    for (const std::string& title : MainMenuTitles()) {
        menus_[title] = menuBar()->addMenu(QString::fromStdString(title));
    }
    std::map<std::string, QMenu*> submenus;
    for (const MenuEntry& entry : MainMenuEntries()) {
        QMenu* menu = menus_.at(entry.menu);
        if (!entry.submenu.empty()) {
            QMenu*& sub = submenus[entry.menu + "/" + entry.submenu];
            if (sub == nullptr) {
                sub = menu->addMenu(QString::fromStdString(entry.submenu));
            }
            menu = sub;
        }
        if (entry.separatorBefore) {
            menu->addSeparator();
        }
        QAction* action = menu->addAction(QString::fromStdString(entry.caption));
        if (!entry.shortcut.empty()) {
            action->setShortcut(QKeySequence(QString::fromStdString(entry.shortcut)));
        }
        action->setVisible(EntryVisible(entry, MenuSetup{}));
        action->setCheckable(entry.command == MenuCommand::kTemporaryPrivileges);
        const MenuCommand command = entry.command;
        const int panel = entry.panel;
        connect(action, &QAction::triggered, this, [this, command, panel] {
            if (hooks_.command) {
                hooks_.command(command, panel);
            }
        });
        items_.push_back({&entry, action});
    }
}

void MainWindow::BuildToolBar() {
    const std::vector<ToolButton>& all = ToolBarButtons();
    for (const ToolButton& button : all) {
        auto* action = new QAction(QString::fromStdString(button.hint), this);
        action->setToolTip(QString::fromStdString(button.hint));
        const MenuCommand command = button.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (hooks_.command) {
                hooks_.command(command, -1);
            }
        });
        buttons_.emplace_back(command, action);
        toolActions_.push_back(action);
        if (command == MenuCommand::kAroundStartStop) {
            remote_ = new QLabel("Remote", this);
            remote_->setStyleSheet("color: red; font-weight: bold;");
            auto* remote = new QWidgetAction(this);
            remote->setDefaultWidget(remote_);
            remote->setVisible(false);
            remoteAction_ = remote;
            toolActions_.push_back(remote);
        }
    }
    FlowToolBar(board_->width());
    // The drawer button waits for a 114.1Ф register.
    ApplyMenuSetup(MenuSetup{});
}

void MainWindow::FlowToolBar(int width) {
    // As many rows as the buttons' texts need at this width: an overflow menu would hide
    // buttons and cover the panels' labels. The buttons keep their order.
    if (width == flowWidth_ && !toolBars_.empty()) {
        return;
    }
    flowWidth_ = width;
    for (QToolBar* bar : toolBars_) {
        bar->clear();  // the actions stay the window's
        removeToolBar(bar);
        delete bar;
    }
    toolBars_.clear();
    QToolBar* bar = nullptr;
    auto newRow = [this, &bar] {
        if (bar != nullptr) {
            addToolBarBreak();
        }
        bar = addToolBar("Miradel");
        bar->setMovable(false);
        toolBars_.push_back(bar);
    };
    newRow();
    for (QAction* action : toolActions_) {
        bar->addAction(action);
        if (bar->actions().size() > 1 && action->isVisible() && bar->sizeHint().width() > width) {
            bar->removeAction(action);
            newRow();
            bar->addAction(action);
        }
    }
}

void MainWindow::ApplyMenuSetup(const MenuSetup& setup) {
    for (const ItemAction& item : items_) {
        item.action->setVisible(EntryVisible(*item.entry, setup));
        item.action->setEnabled(EntryEnabled(*item.entry, setup));
    }
    for (auto& [title, menu] : menus_) {
        menu->menuAction()->setVisible(MenuVisible(title, setup));
        menu->setEnabled(MenuEnabled(title, setup));
    }
    for (auto& [command, action] : buttons_) {
        action->setEnabled(ToolButtonEnabled(command, setup));
    }
    if (remoteAction_ != nullptr && remoteAction_->isVisible() != setup.remoteAround) {
        remoteAction_->setVisible(setup.remoteAround);
        flowWidth_ = 0;  // the same width, one more button
        FlowToolBar(width());
    }
}

int BoardColumns(int windowWidth) {
    return std::clamp((windowWidth - 2 * kBoardMargin) / kPanelStep, 1, kBoardColumns);
}

void MainWindow::ShowColumns(int columns) {
    for (int panel = 0; panel < kBoothCount; ++panel) {
        panels_[panel]->setVisible(panel / 2 < columns);
    }
    board_->setFixedSize(2 * kBoardMargin + columns * kPanelStep,
                         2 * kBoardMargin + 2 * kRowHeight);
}

int MainWindow::BarsWidth() const {
    // The status bar's three texts whole, with its spaces and its size grip.
    constexpr int kStatusBarExtras = 48;
    const int status = state_->sizeHint().width() +
                       std::max(date_->sizeHint().width(), kDateWidth) +
                       tariff_->sizeHint().width() + kStatusBarExtras;
    return std::max(menuBar()->sizeHint().width(), status);
}

void MainWindow::SetBoardWidth(int width) {
    // Only the columns of the booths in use: the window is as wide as the office asks, with
    // no strip of empty columns (a booth beyond them is disabled and its panel hidden anyway),
    // unless its menus or its status bar need more in the desktop's font.
    ShowColumns(BoardColumns(width));
    const int shown = std::max(width, BarsWidth());
    FlowToolBar(shown);
    layout()->activate();
    resize(std::max(shown, minimumSizeHint().width()), sizeHint().height());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A wider window (maximised, or widened by the operator) takes the buttons into fewer
    // rows, a narrower one into more.
    if (event->size().width() != event->oldSize().width()) {
        FlowToolBar(event->size().width());
    }
}

QAction* MainWindow::Action(MenuCommand command, int panel) const {
    for (const ItemAction& item : items_) {
        if (item.entry->command == command && (panel < 0 || item.entry->panel == panel)) {
            return item.action;
        }
    }
    for (const auto& [c, action] : buttons_) {
        if (c == command) {
            return action;
        }
    }
    return nullptr;
}

QMenu* MainWindow::Menu(const std::string& title) const {
    auto it = menus_.find(title);
    return it == menus_.end() ? nullptr : it->second;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == state_ && event->type() == QEvent::MouseButtonRelease && hooks_.stateClicked) {
        hooks_.stateClicked();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && hooks_.help) {
        hooks_.help(-1);  // the office knows whether it is autonomous
        return;
    }
    if (event->key() == Qt::Key_F12 && hooks_.debugWindow) {
        hooks_.debugWindow();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (hooks_.closeRequest && !hooks_.closeRequest()) {
        event->ignore();
        return;
    }
    timer_.stop();
    event->accept();
}

}  // namespace miradel
