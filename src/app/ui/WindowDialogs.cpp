#include "app/ui/WindowDialogs.h"

#include <QApplication>

#include "app/office/desk/DeskCommands.h"
#include "app/ui/OwnFileViewer.h"

#include "app/ui/AdvanceDialog.h"
#include "app/ui/BoothSettingsDialog.h"

namespace miradel {

void WindowDialogs::Show(const PromptRequest& message) {
    prompt_.Ask(message);
}

bool WindowDialogs::Confirm(const PromptRequest& question) {
    const PromptAnswer answer = prompt_.Ask(question);
    return answer == PromptAnswer::Ok || answer == PromptAnswer::Yes;
}

bool WindowDialogs::ShowWindow(std::type_index type, void* model) {
    if (const std::optional<bool> applied = factories_.views.ShowModel(type, model)) {
        return *applied;
    }
    Show({kNotYetAvailable, "Miradel", PromptButtons::Ok, PromptIcon::Information});
    return false;
}

void WindowDialogs::MenusChanged(const MenuSetup& menus) {
    if (window_ != nullptr) {
        window_->ApplyMenuSetup(menus);
    }
}

bool WindowDialogs::OpenFile(const std::filesystem::path& file) {
    if (factories_.openFile && factories_.openFile(file)) {
        return true;
    }
    // No browser or editor could be started: the program's own viewer shows the file. Asked
    // from a dialog (F1 in the cash window), it belongs to that dialog: above it, and not
    // held up by it as a window of the main window would be while the dialog is open.
    QWidget* modal = QApplication::activeModalWidget();
    return ShowInOwnViewer(file, modal != nullptr ? modal : window_);
}

void WindowDialogs::CloseMainWindow() {
    if (window_ != nullptr) {
        window_->close();
    }
}

void WindowDialogs::ShowPrivileges(bool on) {
    if (window_ != nullptr) {
        if (QAction* item = window_->Action(MenuCommand::kTemporaryPrivileges)) {
            item->setChecked(on);
        }
    }
}

void WindowDialogs::BoardWidth(int width) {
    if (window_ != nullptr) {
        window_->SetBoardWidth(width);
    }
}

}  // namespace miradel
