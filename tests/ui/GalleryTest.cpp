// Every window of the office offscreen, on a 1024×768 screen and in a desktop's font, over a
// demo office in a known state: each window is saved as a PNG under screenshots/ for a look,
// and the gallery fails when a window is larger than the screen (its frame not counted), is
// narrower than its title on a title bar, offers to be minimised or maximised, or when a text
// it shows does not fit its control: a label, a button, a cell of a table, a menu behind the
// menu bar's », a control scrolled out of sight. A new window is one more row of the table
// below.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoothSimulatorModel.h"
#include "RemoteClient.h"
#include "app/office/Login.h"
#include "app/office/OfficeWindowServices.h"
#include "app/office/desk/DeskCommands.h"
#include "app/ui/AdvanceDialog.h"
#include "app/ui/BoothNumberDialog.h"
#include "app/ui/ComPortWindow.h"
#include "app/ui/DialogFrame.h"
#include "app/ui/DialogRelay.h"
#include "app/ui/LoginDialog.h"
#include "app/ui/MainOptionsWindow.h"
#include "app/ui/MainWindow.h"
#include "app/ui/MessagePrompt.h"
#include "app/ui/OfficeHooks.h"
#include "app/ui/OwnFileViewer.h"
#include "app/ui/PanelFeed.h"
#include "app/ui/PrinterSetupWindow.h"
#include "app/ui/PrinterTargetDialog.h"
#include "app/ui/Translations.h"
#include "app/ui/WindowCommands.h"
#include "cashdesk/TopUpDialogModel.h"
#include "cashdesk/ui/KassaWindow.h"
#include "cashdesk/ui/TopUpDialog.h"
#include "common/Cp1251.h"
#include "controller/ui/ControllerWindows.h"
#include "controller/ui/DebugWindow.h"
#include "office/OfficeFixture.h"
#include "peripherals/ui/LampsWindow.h"
#include "peripherals/ui/LcdSettingsWindow.h"
#include "remote/RemoteLabel.h"
#include "remote/RemoteServer.h"
#include "reports/ui/FiscalProtocolWindow.h"
#include "reports/ui/PurgeWindowView.h"
#include "reports/ui/RepairWindows.h"
#include "reports/ui/ReportsWindows.h"
#include "services/around/DialAroundService.h"
#include "services/around/ui/AroundDialogs.h"
#include "services/fax/ui/FaxWindows.h"
#include "services/fax/ui/PageCountDialog.h"
#include "state/AppConfigFields.h"
#include "support/OffscreenApp.h"
#include "tariff/ui/TariffWindows.h"
#include "ui/BoothSimulatorWindow.h"

namespace miradel {
namespace {

using testing::OfficeRig;

// The single screen size used both to configure the platform and for every fit check.
constexpr QSize kScreen{1024, 768};

// The offscreen platform with one 1024×768 screen, before the application starts.
QApplication& App() {
    // Only the first call configures the platform; once the application exists, later calls just
    // return it. The file name carries the process id, so runs in parallel do not share a
    // configuration. If the file cannot be written, the platform starts with its own screen, and
    // the screen-size assertion in the test then fails.
    if (QCoreApplication::instance() == nullptr) {
        const QString config = QDir::temp().filePath(
            QString("miradel-gallery-screen-%1.json").arg(QCoreApplication::applicationPid()));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(QString(R"({"screens": [{"name": "gallery", "x": 0, "y": 0, )"
                               R"("width": %1, "height": %2, "logicalDpi": 96}]})")
                           .arg(kScreen.width())
                           .arg(kScreen.height())
                           .toUtf8());
            file.close();
        }
        // Set before OffscreenApp creates the application, because the offscreen platform reads
        // its options only when it starts.
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
        testing::OffscreenApp();
        QFile::remove(config);  // read once, when the platform starts
    }
    return testing::OffscreenApp();
}

QString Q(const std::string& text) {
    // The byte count is passed explicitly, so the whole string is converted even if it contains a
    // zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Names a widget as its class, then its object name when it has one, then the text in quotes.
std::string Describe(const QWidget& widget, const QString& text) {
    const QString name = widget.objectName().isEmpty() ? "" : " " + widget.objectName();
    return (widget.metaObject()->className() + name + " \"" + text + "\"").toStdString();
}

// The texts of `window` that do not fit their controls, one line each.
std::vector<std::string> CutTexts(QWidget& window) {
    std::vector<std::string> cut;
    // Records a fault only when the pixels needed exceed the pixels available, quoting both.
    auto check = [&cut](const QWidget& widget, const QString& text, int need, int have) {
        if (need > have) {
            cut.push_back(Describe(widget, text) + " needs " + std::to_string(need) + " px, has " +
                          std::to_string(have));
        }
    };
    // The widget must be visible relative to the window, so a control on a hidden page or in a
    // hidden parent is skipped, and it must have some width.
    auto shown = [&window](const QWidget* widget) {
        return widget->isVisibleTo(&window) && widget->width() > 0;
    };
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!shown(label) || label->text().isEmpty()) {
            continue;
        }
        // A wrapping label can use any width, so it is judged by the height it needs at its
        // current width. Other labels must fit their size hint in both width and height.
        if (label->wordWrap()) {
            check(*label, label->text(), label->heightForWidth(label->width()), label->height());
        } else {
            check(*label, label->text(), label->sizeHint().width(), label->width());
            check(*label, label->text(), label->sizeHint().height(), label->height());
        }
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!shown(button) || button->text().isEmpty()) {
            continue;
        }
        if (qobject_cast<QCheckBox*>(button) == nullptr &&
            qobject_cast<QRadioButton*>(button) == nullptr) {
            // Fusion's push button is never narrower than 80 px and a tool button's hint keeps
            // room for a menu arrow, so their hints say nothing of the text: the text with the
            // button's margins and frame.
            const QStyle* style = button->style();
            const int margins =
                style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            // TextShowMnemonic keeps an '&' marker out of the measured width.
            int need =
                button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + margins;
            auto* tool = qobject_cast<QToolButton*>(button);
            // An icon adds its width plus a 4 px gap only when it sits beside the text: on any
            // push button, and on a tool button only in text-beside-icon style.
            const bool beside =
                tool == nullptr || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
            if (!button->icon().isNull() && beside) {
                need += button->iconSize().width() + 4;
            }
            check(*button, button->text(), need, button->width());
        } else {
            // For check and radio boxes the size hint includes the indicator, so the hint is
            // measured against the width.
            check(*button, button->text(), button->sizeHint().width(), button->width());
        }
    }
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        // Qt shows this extension button only when some of the toolbar's actions do not fit.
        auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
        if (shown(bar) && more != nullptr && more->isVisibleTo(&window)) {
            cut.push_back(Describe(*bar, bar->windowTitle()) + " hides buttons behind its »");
        }
    }
    // displayText is what the field shows, so a password field is measured by its echo characters
    // and not by the password.
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        if (!shown(edit) || edit->displayText().isEmpty()) {
            continue;
        }
        const QMargins margins = edit->textMargins();
        const int frame =
            edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const int need = edit->fontMetrics().horizontalAdvance(edit->displayText()) +
                         margins.left() + margins.right() + 4 + frame;
        check(*edit, edit->displayText(), need, edit->width());
    }
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        // An editable combo's text can scroll inside the field, so only non-editable ones are
        // checked.
        if (!shown(combo) || combo->isEditable() || combo->currentText().isEmpty()) {
            continue;
        }
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.subControls = QStyle::SC_All;
        // The style's edit-field rectangle is the part left for the text once the arrow and frame
        // are taken out.
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        check(*combo, combo->currentText(),
              combo->fontMetrics().horizontalAdvance(combo->currentText()) + 2, field.width());
    }
    for (QGroupBox* box : window.findChildren<QGroupBox*>()) {
        if (!shown(box) || box->title().isEmpty()) {
            continue;
        }
        // A group box title needs its text plus 16 px.
        check(*box, box->title(),
              box->fontMetrics().size(Qt::TextShowMnemonic, box->title()).width() + 16,
              box->width());
    }
    for (QTabBar* bar : window.findChildren<QTabBar*>()) {
        if (!shown(bar)) {
            continue;
        }
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            // Clipping the tab to the bar makes a tab scrolled partly beyond the bar count as cut.
            const QRect tab = bar->tabRect(i).intersected(bar->rect());
            check(*bar, bar->tabText(i),
                  bar->fontMetrics().size(Qt::TextShowMnemonic, bar->tabText(i)).width() + space,
                  tab.width());
        }
    }
    for (QTableView* table : window.findChildren<QTableView*>()) {
        // A visible horizontal scroll bar means the columns together are wider than the table.
        if (shown(table) && table->horizontalScrollBar()->isVisibleTo(&window)) {
            cut.push_back(Describe(*table, "") + " is narrower than its columns");
        }
    }
    for (QHeaderView* header : window.findChildren<QHeaderView*>()) {
        if (!shown(header) || header->model() == nullptr) {
            continue;
        }
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const bool across = header->orientation() == Qt::Horizontal;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i)) {
                continue;
            }
            const QString text =
                header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString();
            if (text.isEmpty()) {
                continue;
            }
            // Header text needs its size plus the header margin on both sides, across its length.
            const QSize need = header->fontMetrics().size(0, text) + QSize(2 * margin, 0);
            // The part of the section in sight: a column beyond the view's edge is cut too.
            const int start = std::max(header->sectionViewportPosition(i), 0);
            const int end = std::min(header->sectionViewportPosition(i) + header->sectionSize(i),
                                     across ? header->width() : header->height());
            // A horizontal header section must fit both the visible part of its width and the
            // header's height; a vertical header only checks the width.
            if (across) {
                check(*header, text, need.width(), end - start);
                check(*header, text, need.height(), header->height());
            } else {
                check(*header, text, need.width(), header->width());
            }
        }
    }
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        // The menu bar's extension button appears only when some menus are pushed behind it.
        auto* more = bar->findChild<QToolButton*>("qt_menubar_ext_button");
        if (shown(bar) && more != nullptr && more->isVisibleTo(&window)) {
            cut.push_back(Describe(*bar, "") + " hides menus behind its »");
        }
    }
    // Every cell of a table or list in sight whole, as its delegate draws it: the text with a
    // margin on each side.
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (!shown(view) || view->model() == nullptr || qobject_cast<QHeaderView*>(view)) {
            continue;
        }
        const QAbstractItemModel& model = *view->model();
        const QRect sight = view->viewport()->rect();
        const int margin =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        // At most 200 rows are examined, and only cells at least partly inside the viewport
        // vertically.
        for (int row = 0; row < std::min(model.rowCount(), 200); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex index = model.index(row, column);
                const QString text = model.data(index, Qt::DisplayRole).toString();
                const QRect cell = view->visualRect(index);
                if (text.isEmpty() || cell.isEmpty() || cell.bottom() < sight.top() ||
                    cell.top() > sight.bottom()) {
                    continue;  // a row below the view's edge is scrolled to, not cut
                }
                const QVariant font = model.data(index, Qt::FontRole);
                // The model's own font for the cell is used when it gives one, otherwise the
                // view's font.
                const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
                check(*view, text, metrics.horizontalAdvance(text) + margin,
                      cell.intersected(sight).width());
            }
        }
    }
    // A page that scrolls keeps nothing of its own out of sight on this screen.
    for (QScrollArea* area : window.findChildren<QScrollArea*>()) {
        if (!shown(area) || area->widget() == nullptr) {
            continue;
        }
        const QRect sight = area->viewport()->rect();
        // Only controls that carry a caption, text or value are checked: group boxes, labels,
        // buttons, line edits and combos. Each one visible within the page is mapped into viewport
        // coordinates and must lie wholly inside the visible rectangle.
        for (QWidget* control : area->widget()->findChildren<QWidget*>()) {
            const bool named =
                qobject_cast<QGroupBox*>(control) || qobject_cast<QLabel*>(control) ||
                qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                qobject_cast<QComboBox*>(control);
            if (!named || !control->isVisibleTo(area->widget())) {
                continue;
            }
            const QRect place(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
            if (!sight.contains(place)) {
                // Picks the text that names the control in the fault; line edits and combos are
                // described without one.
                const QString text = [control] {
                    if (auto* box = qobject_cast<QGroupBox*>(control))
                        return box->title();
                    if (auto* label = qobject_cast<QLabel*>(control))
                        return label->text();
                    if (auto* button = qobject_cast<QAbstractButton*>(control))
                        return button->text();
                    return QString();
                }();
                cut.push_back(Describe(*control, text) + " is out of sight behind a scroll");
            }
        }
    }
    return cut;
}

// Restores the application's font and translations when the gallery ends.
class DesktopLook {
  public:
    explicit DesktopLook(int points) : before_(QApplication::font()) {
        // A Debian desktop's font: larger than the offscreen platform's default.
        QFont desktop("DejaVu Sans");
        desktop.setPointSize(points);
        QApplication::setFont(desktop);
        InstallQtTranslations(*qApp);  // the program's standard buttons read Russian
    }
    ~DesktopLook() {
        // Removes and deletes every translator that is a child of the application object, then
        // restores the saved font.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QApplication::setFont(before_);
    }

  private:
    QFont before_;
};

// The booths' states as the calendar reads them: the copies the engine last published.
class PublishedStates final : public BoothStateSource {
  public:
    explicit PublishedStates(const PanelFeed& feed) : feed_(feed) {}
    BoothState StateOf(int panel) const override {
        // A panel outside 0 to kBooths − 1 reads as absent instead of indexing the snapshot array
        // out of range.
        return panel >= 0 && panel < kBooths ? feed_.Latest().snapshots[panel].state
                                             : BoothState::kAbsent;
    }

  private:
    const PanelFeed& feed_;
};

// The office with its main window, wired as the office program wires it, in virtual time.
struct GalleryOffice {
    // The relay is attached as the rig's dialog before the office starts, so advance dialogs
    // already go through it. The window factories get lambdas that read `window` when they are
    // called, because the main window is built only after the commands that use them. Run(1500)
    // lets the engine publish before any look.
    GalleryOffice() {
        KeepDialogFrames(App());
        rig.dialog = &relay;
        rig.StartAndRun();
        publisher = std::make_unique<PanelPublisher>(*rig.office, rig.scheduler, feed);
        MainWindowHooks hooks = OfficeHooks(*rig.office);
        hooks.dialogShown = [this](AdvanceDialog* dialog) { relay.Attach(dialog); };
        WindowFactories factories;
        factories.openFile = [](const std::filesystem::path&) { return false; };
        RegisterReportsWindows(factories.views, rig.prompt, [this] { return window.get(); });
        RegisterFaxWindows(factories.views, rig.prompt, [this] { return window.get(); });
        RegisterTariffWindows(factories.views, rig.prompt, [this] { return window.get(); });
        RegisterControllerWindows(factories.views, debugWindow, [this] { return window.get(); });
        factories.paintedBooths = &boothStates;
        commands = std::make_unique<WindowCommands>(*rig.office, rig.prompt, *publisher,
                                                    MIRADEL_HELP_DIR, std::move(factories));
        commands->Connect(hooks);
        window = std::make_unique<MainWindow>(feed, status, hooks);
        commands->SetWindow(window.get());
        window->SetBoardWidth(rig.office->WindowWidth());
        window->show();
        Run(1500);
    }
    // The debug window and the main window go before the publisher stops. The remaining members
    // are then destroyed in reverse declaration order.
    ~GalleryOffice() {
        debugWindow.reset();
        window.reset();
        publisher->Stop();
    }

    // Advances the rig's virtual time by `ms`, redraws the window from the feed, and handles the
    // Qt events this produced.
    void Run(int64_t ms) {
        rig.Run(ms);
        window->Refresh();
        QApplication::processEvents();
    }
    // Lifts the handset, then dials each digit as pulses, with '0' sent as 10 and 300 ms of
    // virtual time after each digit.
    void Dial(int line, const std::string& number) {
        rig.controller.Lift(line);
        Run(400);
        for (char c : number) {
            rig.controller.Dial(line, c == '0' ? 10 : c - '0');
            Run(300);
        }
    }

    // Booths in several states: one has made a call and holds the rest of its advance, one
    // talks, one dials, one is switched on and waits; the others are off.
    void Populate() {
        rig.office->Config().Set(appcfg::kAutoTariffStart, 1);
        rig.office->ApplyAdvanceResult(0, AdvanceDialogResult::Deposit(5000));
        rig.office->ApplyAdvanceResult(1, AdvanceDialogResult::Deposit(1000));
        rig.office->ApplyAdvanceResult(2, AdvanceDialogResult::Deposit(2500));
        rig.office->ApplyAdvanceResult(4, AdvanceDialogResult::Deposit(300));
        Run(1500);
        Dial(0, "84951234567");
        rig.controller.Answer(0);
        Run(65000);
        rig.controller.HangUp(0);
        Run(1500);
        Dial(1, "84957654321");
        rig.controller.Answer(1);
        Run(20000);
        Dial(2, "849");
        // The status line is set to the normal state text before the pictures are taken.
        status.ShowProgramState(kStateNormalText, StateColour::Black, false);
        Run(1500);
    }

    // Declaration order matters: `relay` precedes `rig`, which points to it, and `feed` precedes
    // `boothStates`, which holds a reference to it.
    DialogRelay relay;
    OfficeRig rig;
    PanelFeed feed;
    PublishedStates boothStates{feed};
    std::unique_ptr<DebugWindow> debugWindow;
    PublishedProgramStatus status;
    std::unique_ptr<PanelPublisher> publisher;
    std::unique_ptr<WindowCommands> commands;
    std::unique_ptr<MainWindow> window;
};

class Gallery {
  public:
    // Each point size saves into its own folder under screenshots/gallery, created if missing.
    Gallery(GalleryOffice& office, int points)
        : office_(office),
          folder_(QString(MIRADEL_SCREENSHOTS) + QString("/gallery/%1pt").arg(points)) {
        QDir().mkpath(folder_);
    }

    GalleryOffice& office() { return office_; }
    QWidget* Main() { return office_.window.get(); }

    // Saves `window` as <name>.png and notes what does not fit.
    void Look(const std::string& name, QWidget& window) {
        // Pending events run first, so layouts and repaints settle before the window is grabbed
        // and measured.
        QApplication::processEvents();
        ++looks_;
        const QString file = folder_ + "/" + Q(name) + ".png";
        if (!window.grab().save(file, "PNG")) {
            faults_.push_back(name + ": " + file.toStdString() + " was not written");
        }
        // Width and height are the widget's own, without the window frame.
        if (window.width() > kScreen.width() || window.height() > kScreen.height()) {
            faults_.push_back(name + ": " + std::to_string(window.width()) + "x" +
                              std::to_string(window.height()) + " does not fit a " +
                              std::to_string(kScreen.width()) + "x" +
                              std::to_string(kScreen.height()) + " screen");
        }
        // The title check applies only to top-level windows.
        if (window.isWindow() && window.width() < TitleBarWidth(window)) {
            faults_.push_back(name + ": " + std::to_string(window.width()) +
                              " px wide, its title \"" + window.windowTitle().toStdString() +
                              "\" needs " + std::to_string(TitleBarWidth(window)));
        }
        // Only QDialog windows are checked for minimise and maximise hints.
        if (qobject_cast<QDialog*>(&window) != nullptr &&
            (window.windowFlags() &
             (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))) {
            faults_.push_back(name + ": a dialog that offers to be minimised or maximised");
        }
        for (const std::string& text : CutTexts(window)) {
            faults_.push_back(name + ": " + text);
        }
    }
    void Fault(const std::string& text) { faults_.push_back(text); }

    // Runs `open`, which shows a modal window and waits for it to close; `look` sees that
    // window once it is up, and then it is closed.
    void Modal(const std::function<void()>& open, const std::function<void(QWidget&)>& look) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (window == nullptr) {
                return;
            }
            shown = true;
            look(*window);
            window->close();
        });
        open();
        if (!shown) {
            // If `open` never ran an event loop, the timer is still pending; running it now keeps
            // it from firing inside a later Modal and looking at that window instead.
            QApplication::processEvents();  // the look is not left for another window
            ADD_FAILURE() << "no modal window was shown";
        }
    }
    void Modal(const std::string& name, const std::function<void()>& open) {
        // Looks at the modal window under `name` and lets Modal close it.
        Modal(open, [this, name](QWidget& window) { Look(name, window); });
    }

    int Looks() const { return looks_; }
    const std::vector<std::string>& Faults() const { return faults_; }

  private:
    GalleryOffice& office_;
    QString folder_;
    int looks_ = 0;
    std::vector<std::string> faults_;
};

struct Entry {
    std::string name;
    std::function<void(Gallery&)> open;
};

// A few of today's calls for the report windows, as the booths write them.
void AddSomeCalls(testing::OfficeRig& rig) {
    TDMInfo& store = rig.office->Store();
    const LocalDateTime now = rig.clock.Now();
    const struct {
        int16_t booth;
        const char* dialled;
        int32_t seconds;
        Money charge;
    } calls[] = {{1, "84951234567", 125, 315},
                 {3, "810441234567890", 754, 6540},
                 {12, "89161234567", 61, 180},
                 {16, "2345678", 3600, 1200}};
    int32_t ticket = 1;
    for (const auto& call : calls) {
        store.WriteCallRecord(
            FinishedCall{call.booth, call.dialled, call.seconds, call.charge, now}, ticket++, 99,
            10000, 10000 - call.charge, 150);
    }
}

// The cash window in one of its modes, over the office's own cash desk services.
void ShowCashWindow(Gallery& g, const char* name, KassaMode mode) {
    // The services and the window live only for this call; the window is parented to the main
    // window, and no help handler is given.
    OfficeWindowServices services(*g.office().rig.office);
    CashDeskServices& desk = services.CashDesk();
    KassaWindow kassa(
        desk.Window(), [&desk] { return desk.Desk(); }, [&desk] { return desk.Now(); },
        desk.Output(), g.office().rig.prompt, {}, g.Main());
    g.Modal(name, [&] {
        kassa.Open(mode, desk.UnclaimedTotal());
        kassa.exec();
    });
}

// A message box of the office's prompt, over the main window.
void ShowMessage(Gallery& g, const std::string& name, const PromptRequest& request) {
    // A real message box with the main window as parent, showing a request built by the entry.
    MessagePrompt prompt;
    prompt.SetParentWindow(g.Main());
    g.Modal(name, [&] { prompt.Ask(request); });
}

// The office's windows, each as the program opens it.
std::vector<Entry> Windows() {
    return {
        {"main-window", [](Gallery& g) { g.Look("main-window", *g.Main()); }},
        {"main-window-narrow",
         [](Gallery& g) {
             // Five columns of booths: the narrowest window the office opens, as wide as the
             // office asks and without the columns it does not use.
             const int narrow = MainWindowWidth(KabinData{});
             g.office().window->SetBoardWidth(narrow);
             g.Look("main-window-narrow", *g.Main());
             // No wider than the office asks, or than its menus and status texts need.
             if (g.Main()->width() > std::max(narrow, g.office().window->BarsWidth())) {
                 g.Fault("main-window-narrow: " + std::to_string(g.Main()->width()) +
                         " px wide, the office asks " + std::to_string(narrow));
             }
             // Every panel from index 2 × BoardColumns(narrow) onward must be hidden; the fault
             // numbers panels from 1.
             for (int panel = 2 * BoardColumns(narrow); panel < kBoothCount; ++panel) {
                 if (g.office().window->Panel(panel).isVisibleTo(g.Main())) {
                     g.Fault("main-window-narrow: panel " + std::to_string(panel + 1) +
                             " beyond the window's columns is shown");
                 }
             }
             // The board goes back to the office's own width for the entries after.
             g.office().window->SetBoardWidth(g.office().rig.office->WindowWidth());
         }},
        {"main-window-every-kind",
         [](Gallery& g) {
             // The last three positions a remote line, a universal booth ringing and a fax
             // booth receiving a fax; then automatic booths again for the windows after.
             Office& office = *g.office().rig.office;
             // The last three panels become the three kinds, each numbered as its index plus 1.
             const BoothKind kinds[] = {BoothKind::kVinos, BoothKind::kUniver, BoothKind::kFax};
             for (int i = 0; i < 3; ++i) {
                 const int panel = kBoothCount - 3 + i;
                 BoothSettingsOutcome outcome;
                 outcome.kind = kinds[i];
                 outcome.boothNumber = static_cast<int16_t>(panel + 1);
                 office.ApplyBoothSettings(panel, outcome);
             }
             g.office().Run(1500);
             // The last two get the inductor, and only the last one is answered, so one rings and
             // one receives.
             g.office().rig.controller.Inductor(kBoothCount - 2);
             g.office().rig.controller.Inductor(kBoothCount - 1);
             g.office().Run(500);
             g.office().rig.controller.Answer(kBoothCount - 1);
             g.office().Run(2500);
             g.Look("main-window-every-kind", *g.Main());
             g.office().rig.controller.HangUp(kBoothCount - 2);
             g.office().rig.controller.HangUp(kBoothCount - 1);
             // After the hang-ups, 7000 ms settle the booths before they become automatic ones
             // again.
             g.office().Run(7000);
             for (int panel = kBoothCount - 3; panel < kBoothCount; ++panel) {
                 BoothSettingsOutcome outcome;
                 outcome.kind = BoothKind::kAvtomat;
                 outcome.boothNumber = static_cast<int16_t>(panel + 1);
                 office.ApplyBoothSettings(panel, outcome);
             }
             g.office().Run(1500);
         }},
        {"main-window-remote",
         [](Gallery& g) {
             // Remote dial-around mode: the "Remote" label green while a station is
             // connected, red once it left.
             GalleryOffice& o = g.office();
             // The office's menu setup is copied, changed only in remoteAround, and applied to the
             // window; the end of the entry applies it again with the flag cleared.
             MenuSetup setup = o.rig.office->Menus();
             setup.remoteAround = true;
             o.window->ApplyMenuSetup(setup);
             const RemoteServer* server = o.rig.office->Offered<RemoteServer>();
             const RemoteLabelModel* label = o.rig.office->Offered<RemoteLabelModel>();
             // Without the server or the label, the entry records a fault and stops, and takes no
             // picture.
             if (server == nullptr || label == nullptr) {
                 g.Fault("main-window-remote: no remote station's server");
                 return;
             }
             // Polls under a 20 s deadline in real time, running 10 ms of virtual time per step.
             // One more run lets the window catch up, then it reports whether the label reached
             // `colour`.
             const auto showsUntil = [&](RemoteLabelColour colour) {
                 const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                 while (label->Latest().colour != colour &&
                        std::chrono::steady_clock::now() < deadline) {
                     o.Run(10);  // the station's events come through the engine
                 }
                 o.Run(10);
                 return label->Latest().colour == colour;
             };
             std::string error;
             // A station connects over loopback to the server's command port; on failure `error`
             // says why.
             auto station =
                 remote::CommandChannel::Connect("127.0.0.1", server->CommandPort(), error);
             if (!station || !showsUntil(RemoteLabelColour::kGreen)) {
                 g.Fault("main-window-remote: no station connected " + error);
                 return;
             }
             g.Look("main-window-remote-green", *g.Main());
             // Abandoning the connection should turn the label red.
             station->Abandon();
             if (!showsUntil(RemoteLabelColour::kRed)) {
                 g.Fault("main-window-remote: the label stays green after the station left");
             }
             g.Look("main-window-remote-red", *g.Main());
             setup.remoteAround = false;
             o.window->ApplyMenuSetup(setup);
         }},
        {"advance-dialog-calls",
         [](Gallery& g) {
             // Booth 0 has made a call and holds the rest of its advance, booth 1 is talking and
             // booth 6 is off, as Populate left them.
             g.Modal("advance-dialog-calls", [&g] { g.office().window->ClickPanel(0); });
         }},
        {"advance-dialog-talking",
         [](Gallery& g) {
             g.Modal("advance-dialog-talking", [&g] { g.office().window->ClickPanel(1); });
         }},
        {"advance-dialog-off",
         [](Gallery& g) {
             g.Modal("advance-dialog-off", [&g] { g.office().window->ClickPanel(6); });
         }},
        {"booth-settings",
         [](Gallery& g) {
             g.Modal("booth-settings", [&g] {
                 // The booth settings action for panel 6, triggered as the menu would.
                 g.office().window->Action(MenuCommand::kBoothSettings, 6)->trigger();
             });
         }},
        {"cash-window-view",
         [](Gallery& g) { ShowCashWindow(g, "cash-window-view", KassaMode::kView); }},
        {"cash-window-collection",
         [](Gallery& g) { ShowCashWindow(g, "cash-window-collection", KassaMode::kCollection); }},
        {"top-up",
         [](Gallery& g) {
             TopUpDialogModel model;
             TopUpDialog topUp(model, g.office().rig.prompt, {}, g.Main());
             g.Modal("top-up", [&] {
                 topUp.Open(0, 1);
                 topUp.exec();
             });
         }},
        {"main-options",
         [](Gallery& g) {
             // Every page of the options window is made current and saved as its own picture,
             // numbered from 1.
             g.Modal([&g] { g.office().window->Action(MenuCommand::kMainOptions)->trigger(); },
                     [&g](QWidget& window) {
                         auto* options = qobject_cast<MainOptionsWindow*>(&window);
                         // A failed ASSERT returns only from this lambda; Modal still closes the
                         // window.
                         ASSERT_NE(options, nullptr);
                         for (int page = 0; page < options->Pages()->count(); ++page) {
                             options->Pages()->setCurrentIndex(page);
                             g.Look("main-options-" + std::to_string(page + 1), window);
                         }
                     });
         }},
        {"com-ports",
         [](Gallery& g) {
             OfficeWindowServices services(*g.office().rig.office);
             ComPortModel model(services.SetupFiles().Options(), g.office().rig.dir.path());
             ComPortWindow window(model, g.Main());
             g.Modal("com-ports", [&] { window.exec(); });
         }},
        {"printer-setup",
         [](Gallery& g) {
             g.Modal("printer-setup",
                     [&g] { g.office().window->Action(MenuCommand::kPrinter)->trigger(); });
         }},
        {"printer-font",
         [](Gallery& g) {
             // "Font's" of the printer setup window, over that window.
             OfficeWindowServices services(*g.office().rig.office);
             PrinterSetupModel model(services.SetupFiles().Options(), g.office().rig.dir.path());
             PrinterSetupWindow window(model, g.Main());
             // The outer Modal opens the printer setup window. Its look opens the font dialog in a
             // nested Modal from the font button, and only that dialog is pictured; then the setup
             // window is closed.
             g.Modal([&] { window.exec(); },
                     [&g, &window](QWidget&) {
                         g.Modal("printer-font", [&window] { window.FontButton()->click(); });
                     });
         }},
        {"printer-target",
         [](Gallery& g) {
             PrinterConfig current;
             // A default printer configuration, offered two printer names.
             PrinterTargetDialog dialog(current, {"Kassa_Receipts", "Office"}, g.Main());
             g.Modal("printer-target", [&] { dialog.exec(); });
         }},
        {"passwords",
         [](Gallery& g) {
             OfficeWindowServices services(*g.office().rig.office);
             // Two password rows are inserted and their table closed before the passwords window
             // opens.
             const std::unique_ptr<PasswordRows> rows = services.Passwords().Rows();
             for (PasswordRow row : {PasswordRow{"alpha", 1, 1, "Петрова Анна Сергеевна"},
                                     PasswordRow{"beta", 12, 2, "Сидоров А."}}) {
                 rows->Insert(row);
             }
             rows->Close();
             g.Modal("passwords",
                     [&g] { g.office().window->Action(MenuCommand::kPasswords)->trigger(); });
         }},
        {"app-log",
         [](Gallery& g) {
             // Written in a binary stream and converted to CP1251, so the file holds exactly the
             // bytes the booths write.
             std::ofstream(g.office().rig.dir.path() / "app.log", std::ios::binary) << Utf8ToCp1251(
                 "Автомат 1 Вкл. 50.00 05.03.2009 10:00:02\n"
                 "Автомат 1 N84951234567 01:05 1.65 05.03.2009 10:01:09\n"
                 "Автомат 2 Вкл. 10.00 05.03.2009 10:00:02\n");
             g.Modal("app-log",
                     [&g] { g.office().window->Action(MenuCommand::kReadAppLog)->trigger(); });
         }},
        {"about",
         [](Gallery& g) {
             g.Modal("about", [&g] { g.office().window->Action(MenuCommand::kAbout)->trigger(); });
         }},
        {"calendar",
         [](Gallery& g) {
             g.Modal("calendar",
                     [&g] { g.office().window->Action(MenuCommand::kCalendar)->trigger(); });
         }},
        {"lcd-settings",
         [](Gallery& g) {
             // Blank lines are kept, so each text stays at its position in the file.
             const std::string texts = Utf8ToCp1251(
                 "Телефон выключен\nДобро пожаловать!\nТелефон включен\n\nНаберите номер\n\n"
                 "Разговор\n\nОшибка набора\nПовторите набор\nКончились деньги\n"
                 "Положите трубку\n");
             std::ofstream(g.office().rig.dir.path() / "lcd.cfg", std::ios::binary) << texts;
             LcdSettingsModel model(g.office().rig.dir.path(),
                                    g.office().rig.office->Offered<LcdTerminal>());
             LcdSettingsWindow window(model, g.office().rig.prompt, g.Main());
             g.Modal("lcd-settings", [&] { window.exec(); });
         }},
        {"call-summary",
         [](Gallery& g) {
             AddSomeCalls(g.office().rig);
             g.Modal("call-summary",
                     [&g] { g.office().window->Action(MenuCommand::kCallSummary)->trigger(); });
         }},
        {"office-report",
         [](Gallery& g) {
             AddSomeCalls(g.office().rig);
             g.Modal("office-report",
                     [&g] { g.office().window->Action(MenuCommand::kCallReport)->trigger(); });
         }},
        {"fiscal-protocol",
         [](Gallery& g) {
             testing::OfficeRig& rig = g.office().rig;
             FiscalProtocolLog& log = *rig.office->Offered<FiscalProtocolLog>();
             const LocalDateTime now = rig.clock.Now();
             // One protocol entry without an extra value and one with an int16 value.
             log.Append({0, 41, 0, "Чек напечатан", now, std::nullopt});
             log.Append({0, 42, 3, "Нет бумаги", now, int16_t{12}});
             FiscalProtocolViewerModel model(log, rig.clock, rig.office->Offered<PrintQueue>());
             model.Open();
             FiscalProtocolWindow window(model, rig.prompt, g.Main());
             g.Modal("fiscal-protocol", [&] { window.exec(); });
         }},
        {"purge-unclaimed",
         [](Gallery& g) {
             testing::OfficeRig& rig = g.office().rig;
             RecordingOperatorLog log;
             // The purge window for returned sums over tblReturn, opened before its view.
             PurgeWindowModel model(*PurgeWindowOf("RETSUMMA"), rig.office->Store().tblReturn,
                                    rig.clock, log);
             model.Open();
             PurgeWindowView window(model, rig.prompt, g.Main());
             g.Modal("purge-unclaimed", [&] { window.exec(); });
         }},
        {"page-count",
         [](Gallery& g) {
             PageCountModel model(12, 150);
             PageCountDialog dialog(model, g.office().rig.prompt, g.Main());
             g.Modal("page-count", [&] { dialog.exec(); });
         }},
        {"fax-window",
         [](Gallery& g) {
             TDMInfo& store = g.office().rig.office->Store();
             // Three incoming fax records for the fax window and the fax report.
             store.WriteFaxRecordNumbered(7, 1, 95, 3);
             store.WriteFaxRecordNumbered(8, 2, 610, 12);
             store.WriteFaxRecordNumbered(9, 1, 42, 1);
             g.Modal("fax-window",
                     [&g] { g.office().window->Action(MenuCommand::kIncomingFax)->trigger(); });
         }},
        {"fax-report",
         [](Gallery& g) {
             g.Modal("fax-report", [&g] {
                 g.office().window->Action(MenuCommand::kIncomingFaxReport)->trigger();
             });
         }},
        {"purge-incoming-fax",
         [](Gallery& g) {
             testing::OfficeRig& rig = g.office().rig;
             RecordingOperatorLog log;
             PurgeWindowModel model(*PurgeWindowOf("ENTERFAX"), rig.office->Store().tblEnterFax,
                                    rig.clock, log);
             model.Open();
             PurgeWindowView window(model, rig.prompt, g.Main());
             g.Modal("purge-incoming-fax", [&] { window.exec(); });
         }},
        {"around-settings",
         [](Gallery& g) {
             testing::OfficeRig& rig = g.office().rig;
             AroundSettingsModel model(rig.office->Config(), false, {});
             AroundSettingsDialog window(model, rig.prompt, g.Main());
             g.Modal("around-settings", [&] { window.exec(); });
         }},
        {"around-info",
         [](Gallery& g) {
             testing::OfficeRig& rig = g.office().rig;
             DialAroundService* service = rig.office->Offered<DialAroundService>();
             ASSERT_NE(service, nullptr);
             // Created with new and parented to the main window, which deletes it in turn, as Qt
             // does for child widgets.
             auto* window =
                 new AroundInfoDialog(AroundInfoModel(*service, rig.office->Config()), g.Main());
             g.Modal("around-info", [&] { window->exec(); });
         }},
        {"around-correction",
         [](Gallery& g) {
             testing::OfficeRig& rig = g.office().rig;
             // The numbers in around.txt are loaded into the store before the correction dialog
             // reads it.
             std::ofstream(rig.dir / "around.txt") << "2345678\n2345680\n84951234567\n";
             rig.office->Store().RebuildRingRound(rig.dir / "around.txt");
             AroundCorrectionModel model(rig.office->Store());
             AroundCorrectionDialog window(model, rig.prompt, g.Main());
             g.Modal("around-correction", [&] { window.exec(); });
         }},
        {"around-report",
         [](Gallery& g) {
             testing::OfficeRig& rig = g.office().rig;
             AroundReportModel model(rig.office->Store(), rig.clock, {"Сводка на "});
             // The report is searched before its dialog opens, so it shows rows.
             model.Search();
             AroundReportDialog window(model, rig.prompt, g.Main());
             g.Modal("around-report", [&] { window.exec(); });
         }},
        {"reindex",
         [](Gallery& g) {
             ReindexWindowModel model(g.office().rig.dir.path());
             ReindexWindow window(model, g.office().rig.prompt, g.Main());
             // A text in the third panel, to measure how the window shows it.
             window.Panel(2)->setText("Осталось - 15 таблиц");
             g.Modal("reindex", [&] { window.exec(); });
         }},
        {"repair",
         [](Gallery& g) {
             RepairWindowModel model(g.office().rig.dir.path(), g.office().rig.clock);
             RepairWindow window(model, g.office().rig.prompt, g.Main());
             window.Message()->setText("Верификация завершена. В таблице нет ошибок.");
             g.Modal("repair", [&] { window.exec(); });
         }},
        {"lamps",
         [](Gallery& g) {
             LampsModel model(g.office().rig.office->Config());
             LampsWindow window(model, g.office().rig.prompt, g.Main());
             g.Modal("lamps", [&] { window.exec(); });
         }},
        {"debug-window",
         [](Gallery& g) {
             // F12, as the administrator opens it: beside the main window, not modal.
             QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
             QApplication::sendEvent(g.Main(), &f12);
             ASSERT_TRUE(g.office().debugWindow);
             DebugWindow& window = *g.office().debugWindow;
             EXPECT_FALSE(window.isModal());
             g.office().Run(500);
             window.Refresh();
             g.Look("debug-window", window);
             window.close();
         }},
        {"login",
         [](Gallery& g) {
             g.Modal([&g] { AskLoginPassword(g.Main()); },
                     [&g](QWidget& window) {
                         // The password field is filled, so its echo characters are measured.
                         window.findChild<QLineEdit*>("password")->setText("qzr40316258");
                         g.Look("login", window);
                     });
         }},
        {"booth-number",
         [](Gallery& g) {
             g.Modal([&g] { AskBoothNumber(g.Main()); },
                     [&g](QWidget& window) {
                         window.findChild<QLineEdit*>()->setText("12");
                         g.Look("booth-number", window);
                     });
         }},
        {"message-box",
         [](Gallery& g) {
             // The office's answer to closing the window while a booth is active.
             g.office().window->close();
             ASSERT_FALSE(g.office().rig.prompt.Asked().empty());
             const PromptRequest asked = g.office().rig.prompt.Asked().back();
             MessagePrompt prompt;
             prompt.SetParentWindow(g.Main());
             g.Modal("message-box", [&] { prompt.Ask(asked); });
         }},
        {"message-password-unknown",
         [](Gallery& g) {
             ShowMessage(g, "message-password-unknown",
                         {std::string(kPasswordUnknown), std::string(kPasswordUnknownCaption),
                          PromptButtons::Ok, PromptIcon::Error});
         }},
        {"message-exit",
         [](Gallery& g) {
             ShowMessage(g, "message-exit",
                         {kExitQuestion, kExitQuestionCaption, PromptButtons::OkCancel,
                          PromptIcon::Question});
         }},
        {"message-not-available",
         [](Gallery& g) {
             ShowMessage(
                 g, "message-not-available",
                 {kNotYetAvailable, "Освещение", PromptButtons::Ok, PromptIcon::Information});
         }},
        {"own-viewer-help",
         [](Gallery& g) {
             // The viewer is taken as the last QDialog child of the main window and looked at
             // directly, not through Modal.
             ASSERT_TRUE(
                 ShowInOwnViewer(std::filesystem::path(MIRADEL_HELP_DIR) / "index.html", g.Main()));
             auto* viewer = g.Main()->findChildren<QDialog*>().back();
             g.Look("own-viewer-help", *viewer);
             viewer->close();
         }},
        {"own-viewer-log",
         [](Gallery& g) {
             ASSERT_TRUE(ShowInOwnViewer(g.office().rig.dir.path() / "hdop.log", g.Main()));
             auto* viewer = g.Main()->findChildren<QDialog*>().back();
             g.Look("own-viewer-log", *viewer);
             viewer->close();
         }},
        {"booth-simulator",
         [](Gallery& g) {
             // The simulator is driven by the rig's controller and scheduler; each line's state is
             // read from the controller.
             kabsim::KabSimClients clients(g.office().rig.controller, g.office().rig.scheduler);
             office::BoothSimulatorWindow window(
                 clients, [&g](int line) { return g.office().rig.controller.Line(line); });
             // Beside the main window as the demo opens it, and wholly on the screen.
             const QPoint main = g.Main()->pos();
             window.PlaceBeside(*g.Main());
             window.show();
             g.Look("booth-simulator", window);
             // The simulator's frame, unlike the other checks, must lie wholly on the screen.
             if (!QRect(QPoint(0, 0), kScreen).contains(window.frameGeometry())) {
                 g.Fault("booth-simulator: partly off the screen");
             }
             g.Main()->move(main);
         }},
    };
}

// In the two sizes of a desktop's font.
class GalleryInFont : public ::testing::TestWithParam<int> {};

// The font is set before the office is built, so every widget starts in it. Each entry must add at
// least one look, and all faults are listed together in one failure. Objects go in reverse order,
// so the font and translations are restored after the windows are gone.
TEST_P(GalleryInFont, EveryWindowFitsTheScreenAndShowsItsTextsWhole) {
    App();
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), kScreen);
    DesktopLook look(GetParam());
    GalleryOffice office;
    office.Populate();
    office.Run(100);
    Gallery gallery(office, GetParam());
    for (const Entry& entry : Windows()) {
        SCOPED_TRACE(entry.name);
        const int before = gallery.Looks();
        entry.open(gallery);
        EXPECT_GT(gallery.Looks(), before) << entry.name << " was not shown";
    }
    std::string faults;
    for (const std::string& fault : gallery.Faults()) {
        faults += fault + "\n";
    }
    EXPECT_TRUE(gallery.Faults().empty()) << faults;
}

// Runs at 10 and 11 points, named "10pt" and "11pt" as the picture folders are.
INSTANTIATE_TEST_SUITE_P(Gallery, GalleryInFont, ::testing::Values(10, 11),
                         [](const ::testing::TestParamInfo<int>& font) {
                             return std::to_string(font.param) + "pt";
                         });

// The clients' moves the simulator window makes, by name and line.
class RecordingClients final : public kabsim::SimulatedClients {
  public:
    void Lift(int line) override { moves.push_back("lift " + std::to_string(line)); }
    void HangUp(int line) override { moves.push_back("hang up " + std::to_string(line)); }
    void Dial(int line, int digit) override {
        moves.push_back("dial " + std::to_string(line) + " " + std::to_string(digit));
    }
    void Answer(int line) override { moves.push_back("answer " + std::to_string(line)); }
    void Inductor(int line) override { moves.push_back("inductor " + std::to_string(line)); }
    void ReceiveFax(int line, int seconds) override {
        moves.push_back("fax " + std::to_string(line) + " " + std::to_string(seconds));
    }
    std::vector<std::string> moves;
};

// Counts the mouse presses that reach a widget.
class PressCounter final : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
    int presses = 0;
};

// Clicks `widget` the way the window system does, so that modality applies.
void SystemClick(QWidget& widget) {
    // A mouse click at the widget's centre on its window's QWindow goes through the window system,
    // where a modal dialog blocks the windows below it. sendEvent would bypass that blocking.
    QTest::mouseClick(widget.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget.mapTo(widget.window(), widget.rect().center()));
}

// The demo's booth simulator stands beside the office, as `miradel --demo` shows it: while
// the operator has a booth's dialog open, the main window waits, and the simulator's
// clients still hang up.
TEST(BoothSimulator, PlaysTheClientsWhileABoothDialogIsOpen) {
    GalleryOffice office;
    RecordingClients clients;
    office::BoothSimulatorWindow simulator(clients, {});
    simulator.setAttribute(Qt::WA_QuitOnClose, false);
    simulator.show();
    QPushButton* hangUp = nullptr;
    for (QPushButton* button : simulator.findChildren<QPushButton*>()) {
        hangUp = button->text() == "Hang up" ? button : hangUp;
    }
    ASSERT_NE(hangUp, nullptr);
    QToolButton* panel = office.window->Panel(2).findChild<QToolButton*>();
    ASSERT_NE(panel, nullptr);
    PressCounter boardPresses;
    panel->installEventFilter(&boardPresses);

    bool shown = false;
    // Runs inside the advance dialog's loop: the board click must be blocked, and the simulator's
    // hang-up click must pass.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<AdvanceDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        SystemClick(*panel);
        SystemClick(*hangUp);
        dialog->close();
    });
    // Returns only after the timer closes the dialog.
    office.window->ClickPanel(0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(boardPresses.presses, 0);  // the main window waited for the dialog
    EXPECT_EQ(clients.moves, std::vector<std::string>{"hang up 0"});
    // Without a dialog the board hears the click again: booth 3's dialog opens.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialog->close();
        }
    });
    SystemClick(*panel);
    EXPECT_EQ(boardPresses.presses, 1);
}

// F1 in a modal window opens the help there: above that window and not held up by it, so
// the help's keys and its close box work while the window stays open.
TEST(Help, AskedInADialogBelongsToThatDialog) {
    GalleryOffice office;
    OfficeWindowServices services(*office.rig.office);
    CashDeskServices& desk = services.CashDesk();
    KassaWindow kassa(
        desk.Window(), [&desk] { return desk.Desk(); }, [&desk] { return desk.Now(); },
        desk.Output(), office.rig.prompt, [&office](int topic) { office.commands->Help(topic); },
        office.window.get());
    bool shown = false;
    bool closedByEscape = false;
    // Runs inside the cash window's loop. F1 must open a visible window titled with the help
    // title, and Escape sent through the window system must close it while the cash window stays
    // modal.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &kassa);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&kassa, &f1);
        // QPointer becomes null if the help window is deleted when closed, so the checks below
        // stay valid.
        QPointer<QWidget> help;  // it goes once closed
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == "Справка") {
                help = window;
            }
        }
        shown = help != nullptr;
        if (help != nullptr) {
            // As the window system hands it over, where a window held up by a dialog hears
            // nothing.
            QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
            QApplication::processEvents();
            closedByEscape = help == nullptr || !help->isVisible();
            if (help != nullptr) {
                help->close();
            }
        }
        kassa.CloseButton()->click();
    });
    kassa.Open(KassaMode::kView, 0);
    kassa.exec();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closedByEscape);
}

// Whatever a window manager offers on a dialog's title bar, a dialog never stays minimised
// or maximised: a minimised modal dialog takes its main window along, and both come back.
TEST(DialogFrames, ADialogNeverStaysMinimisedOrMaximised) {
    GalleryOffice office;
    // Each state opens booth 7's advance dialog afresh. For the minimised case the main window is
    // minimised first. After the events run, the dialog must be back in its normal state and
    // visible, and the main window no longer minimised.
    for (const Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        bool restored = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            if (state == Qt::WindowMinimized) {
                office.window->setWindowState(Qt::WindowMinimized);
            }
            dialog->setWindowState(state);
            QApplication::processEvents();
            restored = dialog->windowState() == Qt::WindowNoState && dialog->isVisible() &&
                       !(office.window->windowState() & Qt::WindowMinimized);
            dialog->close();
        });
        office.window->ClickPanel(6);  // booth 7's advance dialog
        EXPECT_TRUE(restored) << "state " << state;
    }
}

}  // namespace
}  // namespace miradel
