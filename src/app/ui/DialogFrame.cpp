#include "app/ui/DialogFrame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QPointer>
#include <QSpacerItem>
#include <QTimer>
#include <algorithm>

namespace miradel {

namespace {

// The spacer that holds a dialog's grid or form as wide as its title, kept to be resized when
// the title changes.
constexpr const char* kTitleStrut = "miradelTitleStrut";

QDialog* DialogWindow(QObject* object) {
    auto* dialog = qobject_cast<QDialog*>(object);
    return dialog != nullptr && dialog->isWindow() ? dialog : nullptr;
}

// The strut this filter put in the dialog's layout, while the layout still holds it.
QSpacerItem* TitleStrut(QDialog& dialog) {
    auto* strut = static_cast<QSpacerItem*>(dialog.property(kTitleStrut).value<void*>());
    return strut != nullptr && dialog.layout() != nullptr && dialog.layout()->indexOf(strut) >= 0
               ? strut
               : nullptr;
}

// The dialog's own layout grows to the width, through one strut kept for every showing, so
// that a dialog that sizes itself from its layout (a message box, a dialog of fixed size)
// keeps it too. The layout is worked out at once, before the window is mapped.
void WidenForTitle(QDialog& dialog) {
    const int need = TitleBarWidth(dialog);
    QLayout* layout = dialog.layout();
    auto* box = qobject_cast<QBoxLayout*>(layout);
    auto* grid = qobject_cast<QGridLayout*>(layout);
    auto* form = qobject_cast<QFormLayout*>(layout);
    const bool column = box != nullptr && (box->direction() == QBoxLayout::TopToBottom ||
                                           box->direction() == QBoxLayout::BottomToTop);
    if (!column && grid == nullptr && form == nullptr) {
        dialog.setMinimumWidth(std::max(dialog.minimumWidth(), need));
        return;
    }
    if (QSpacerItem* strut = TitleStrut(dialog)) {
        strut->changeSize(need, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->invalidate();
        layout->activate();
        return;
    }
    // No height, so no spacing either: a spacer counts as an empty item.
    auto* strut = new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (column) {
        box->addItem(strut);
    } else if (grid != nullptr) {
        grid->addItem(strut, grid->rowCount(), 0, 1, std::max(grid->columnCount(), 1));
    } else {
        form->addItem(strut);
    }
    dialog.setProperty(kTitleStrut, QVariant::fromValue(static_cast<void*>(strut)));
    layout->activate();
}

// The window manager minimised or maximised a dialog (a minimised modal dialog takes its
// owner along): both come back as they were.
void Restore(QDialog& dialog) {
    for (QWidget* owner = dialog.parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
        owner = owner->window();
        if (owner->windowState() & Qt::WindowMinimized) {
            owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
            owner->show();
        }
    }
    dialog.setWindowState(Qt::WindowNoState);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

}  // namespace

int TitleBarWidth(const QWidget& window) {
    QFont bold = window.font();  // a title bar's font is often bold
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
}

bool DialogFrames::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            if (QDialog* dialog = DialogWindow(watched)) {
                WidenForTitle(*dialog);
            }
            break;
        case QEvent::WindowTitleChange:
            if (QDialog* dialog = DialogWindow(watched); dialog != nullptr && dialog->isVisible()) {
                WidenForTitle(*dialog);
            }
            break;
        case QEvent::WindowStateChange:
            if (QDialog* dialog = DialogWindow(watched);
                dialog != nullptr &&
                (dialog->windowState() &
                 (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
                // After the window system's own handling of the change.
                QTimer::singleShot(0, dialog, [dialog = QPointer<QDialog>(dialog)] {
                    if (dialog != nullptr) {
                        Restore(*dialog);
                    }
                });
            }
            break;
        default:
            break;
    }
    return false;
}

void KeepDialogFrames(QApplication& app) {
    if (app.findChild<DialogFrames*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        app.installEventFilter(new DialogFrames(&app));
    }
}

}  // namespace miradel
