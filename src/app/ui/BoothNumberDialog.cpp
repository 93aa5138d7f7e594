/*
 * Asks for a booth number in a single-line text input and returns the text exactly as typed,
 * unchecked, or nothing when the input is closed without accepting.
 */
#include "app/ui/BoothNumberDialog.h"

#include <QInputDialog>

#include "app/ui/Modality.h"
#include "app/wiring/BoothCommands.h"

namespace miradel {

std::optional<std::string> AskBoothNumber(QWidget* parent) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8(kEnterNumberCaption));
    dialog.setInputMode(QInputDialog::TextInput);
    MakeModalToOwner(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue().toStdString();
}

}  // namespace miradel
