#pragma once
// The office's main window: sixteen booth panels in two rows of eight, the caption from the
// office and the status bar with the program state, the date and the tariff. It paints only
// the copies the engine thread publishes (PanelFeed), read on the window thread as soon as a
// frame is published, and hands the operator's answers back through the hooks; it never
// waits for the engine.
#include <QDate>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/office/MainMenu.h"
#include "app/ui/AdvanceDialog.h"
#include "app/ui/BoothPanel.h"
#include "app/ui/PanelFeed.h"
#include "common/Clock.h"
#include "remote/RemoteLabel.h"

namespace miradel {

struct MainWindowHooks {
    // The window caption ("Работает оператор - 99"), asked on the window thread.
    std::function<std::string()> caption;
    // The tariff indicator ("Тариф - обычный" / "Тариф - льготный"), read once a refresh.
    std::function<std::string()> tariff;
    // Today's date from the office's clock (the status bar's date); empty: the PC's date.
    std::function<LocalDateTime()> today;
    // A click on a booth's panel: the desk's commands act by the booth's kind.
    std::function<void(int panel)> click;
    // The window is being closed: true lets it close.
    std::function<bool()> closeRequest;
    // A menu item or tool button (`panel` for "Кабина 1" … "Кабина 16").
    std::function<void(MenuCommand command, int panel)> command;
    // The advance dialog is shown (or closed: nullptr), for the booth's digits and refresh.
    std::function<void(AdvanceDialog* dialog)> dialogShown;
    // "Доплата" closed the advance dialog of this panel.
    std::function<void(int panel)> topUp;
    // F1 (the topic) and F12.
    std::function<void(int topic)> help;
    std::function<void()> debugWindow;
    // A click on the state indicator (drops the temporary privileges while they are on).
    std::function<void()> stateClicked;
    // The "Remote" label's colour and the remote station's last status (its tip), read once
    // a refresh; empty: red, as before any client came.
    std::function<RemoteLabelModel::Look()> remote;
};

inline constexpr int kRefreshPeriodMs = 200;
inline constexpr int kBoardColumns = 8;  // two panels a column
inline constexpr int kBoardMargin = 4;
inline constexpr int kRowHeight = 124;
inline constexpr int kDateWidth = 155;  // the status bar's date

// The columns of panels a window of this width shows (the office's widths 525, 543, 632 and
// 720 give 5, 6, 7 and 8).
int BoardColumns(int windowWidth);

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    // The window looks at the feed as soon as a frame is published, and on its own timer.
    MainWindow(PanelFeed& feed, const PublishedProgramStatus& status, MainWindowHooks hooks,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the latest published copies and repaints what changed (the timer calls it).
    void Refresh();
    // The operator clicked panel `panel` (0..15).
    void ClickPanel(int panel);
    // The menus and buttons as the first tick sets them up from the options.
    void ApplyMenuSetup(const MenuSetup& setup);
    // The window's width for the enabled panels: the panels of the columns that fit are shown.
    void SetBoardWidth(int width);

    // The width the menu bar and the status bar need to show every menu and text whole.
    int BarsWidth() const;

    QAction* Action(MenuCommand command, int panel = -1) const;
    QMenu* Menu(const std::string& title) const;
    QLabel* RemoteLabel() const { return remote_; }

    const BoothPanel& Panel(int panel) const { return *panels_.at(panel); }
    QString StateText() const { return state_->text(); }
    QString TariffText() const { return tariff_->text(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenus();
    static void SetLabel(QLabel* label, const QString& text, const char* style);
    void BuildToolBar();
    void FlowToolBar(int width);
    void ShowColumns(int columns);

    PanelFeed& feed_;
    const PublishedProgramStatus& status_;
    MainWindowHooks hooks_;
    std::array<BoothPanel*, kBoothCount> panels_{};
    QLabel* state_;
    QLabel* remote_ = nullptr;
    QAction* remoteAction_ = nullptr;
    QWidget* board_ = nullptr;
    struct ItemAction {
        const MenuEntry* entry;
        QAction* action;
    };
    std::vector<ItemAction> items_;
    std::vector<std::pair<MenuCommand, QAction*>> buttons_;
    std::vector<QAction*> toolActions_;  // in the tool bar's order, "Remote" among them
    std::vector<QToolBar*> toolBars_;    // one a row
    int flowWidth_ = 0;                  // the width the rows were made for
    std::map<std::string, QMenu*> menus_;
    QLabel* date_;
    QLabel* tariff_;
    QDate shownDate_;
    QTimer timer_;
    uint64_t shownSerial_ = 0;
    std::atomic<bool> refreshQueued_{false};  // a look at a new frame waits on the event loop
    PanelFrame frame_;
};

}  // namespace miradel
