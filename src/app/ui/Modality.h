#pragma once
// How the office's dialogs are modal.
#include <QWidget>

namespace miradel {

// A dialog is modal to the window it belongs to: the main window and the office's other
// windows wait for it, while a window outside the office (the demo's booth simulator) keeps
// working. A dialog that belongs to no window holds up the whole program.
inline void MakeModalToOwner(QWidget& dialog) {
    dialog.setWindowModality(dialog.parentWidget() != nullptr ? Qt::WindowModal
                                                              : Qt::ApplicationModal);
}

}  // namespace miradel
