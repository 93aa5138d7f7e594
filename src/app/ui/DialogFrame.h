#pragma once
// The office's dialogs as the window manager frames them. Whatever the window manager offers on
// a dialog's title bar (some draw minimise and maximise on every window), a dialog is never
// left minimised or maximised: minimising a modal dialog would take its main window along and
// leave nothing on screen to come back to. And a dialog is at least as wide as its title needs
// on the title bar, beside the bar's icon and buttons.
#include <QObject>

class QApplication;
class QWidget;

namespace miradel {

// The room a title bar takes besides the title: the window's icon, three buttons and the
// spaces between them.
inline constexpr int kTitleBarExtras = 112;

// The width `window` needs to show its whole title on a title bar.
int TitleBarWidth(const QWidget& window);

// Watches every dialog of the application; one is installed once on the application.
class DialogFrames final : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the application's DialogFrames (once; later calls do nothing).
void KeepDialogFrames(QApplication& app);

}  // namespace miradel
