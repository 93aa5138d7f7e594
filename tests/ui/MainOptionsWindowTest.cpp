// The main options window offscreen: every control on its page under its caption, the locked
// check box, and "Применить" closing the window applied while Escape closes it unapplied.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <optional>

#include "app/ui/MainOptionsWindow.h"
#include "state/AppConfigFields.h"
#include "support/OffscreenApp.h"

namespace miradel {
namespace {

// Every widget needs the QApplication to exist first, so the fixture calls this before it builds
// the model or the window.
QApplication& App() {
    return testing::OffscreenApp();
}

struct OptionsWindow : ::testing::Test {
    // The model is opened on the default configuration before the window is built from it, so the
    // window starts from those values.
    OptionsWindow() {
        App();
        model.Open(AppConfigData::Defaults());
        window.emplace(model);
        window->show();
    }
    // If the caption is not found, this records a non-fatal failure naming the caption and falls
    // back to control 0, so the test goes on instead of reading an empty optional.
    QWidget* Control(std::string_view caption) {
        const auto i = window->Model().Find(caption);
        EXPECT_TRUE(i) << caption;
        return window->ControlWidget(i.value_or(0));
    }

    MainOptionsModel model;
    std::optional<MainOptionsWindow> window;
};

TEST_F(OptionsWindow, ShowsEveryControlUnderItsCaptionOnItsPage) {
    EXPECT_EQ(window->windowTitle(), "Главные опции");
    QTabWidget* pages = window->Pages();
    // The assertion stops the test before the loop reads four names.
    ASSERT_EQ(pages->count(), 4);
    const QStringList names = {"Общие", "Тарифы", "Печать", "Устройства"};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(pages->tabText(p), names[p]);
    }
    const auto& controls = window->Model().Controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const OptionControl& c = controls[i];
        const QString caption = QString::fromStdString(c.caption);
        SCOPED_TRACE(c.caption);
        // The control's page field is used directly as the tab index.
        QWidget* page = pages->widget(static_cast<int>(c.page));
        QWidget* widget = window->ControlWidget(i);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(page->isAncestorOf(widget));
        if (c.kind == OptionKind::kCheck) {
            EXPECT_EQ(qobject_cast<QCheckBox*>(widget)->text(), caption);
            continue;
        }
        bool labelled = false;
        // Any label on the same page with exactly the caption's text counts; where it sits on the
        // page is not checked.
        for (QLabel* label : page->findChildren<QLabel*>()) {
            labelled = labelled || label->text() == caption;
        }
        EXPECT_TRUE(labelled);
        // Only line edits with a positive digit count have their length limit checked.
        if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && c.digits > 0) {
            EXPECT_EQ(edit->maxLength(), c.digits);
        }
        if (c.kind == OptionKind::kText) {
            EXPECT_TRUE(widget->toolTip().contains(QString::number(c.TextCapacity())));
        }
    }
}

TEST_F(OptionsWindow, CheckingShortPolarityLocksTheCalledPartyBox) {
    auto* shortBox = qobject_cast<QCheckBox*>(Control("Короткая п/п-ка"));
    QWidget* clearBox = Control("Отбой абонента Б");
    // The second click shows that unchecking re-enables the box, so the lock follows the check
    // state both ways.
    shortBox->click();
    EXPECT_FALSE(clearBox->isEnabled());
    shortBox->click();
    EXPECT_TRUE(clearBox->isEnabled());
}

TEST_F(OptionsWindow, ApplyClosesAppliedWithWhatWasTypedAndEscapeUnapplied) {
    auto* price = qobject_cast<QLineEdit*>(Control("Цена 1 страницы"));
    price->selectAll();
    price->insert("1.5");
    qobject_cast<QCheckBox*>(Control("Запись app.log"))->click();
    window->ApplyButton()->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    // Applying the model onto the defaults shows that typed values reached the model: "1.5" is
    // stored as 150.
    const MainOptionsOutcome applied = model.Apply(AppConfigData::Defaults());
    EXPECT_EQ(applied.config.Get(appcfg::kFaxPagePrice), 150);
    EXPECT_TRUE(applied.appLogSwitchedOn);

    MainOptionsModel reopened;
    // A fresh model and window opened from the applied config must show 150 again as "1.5".
    reopened.Open(applied.config);
    MainOptionsWindow again(reopened);
    again.show();
    const auto i = again.Model().Find("Цена 1 страницы");
    auto* shown = qobject_cast<QLineEdit*>(again.ControlWidget(i.value_or(0)));
    EXPECT_EQ(shown->text(), "1.5");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes straight to the dialog, which must close it rejected.
    QApplication::sendEvent(&again, &escape);
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace miradel
