#include "app/ui/WindowDialogs.h"

#include <QApplication>

#include "app/desk/DeskCommands.h"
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

std::optional<std::string> WindowDialogs::PrivilegesPassword() {
    return factories_.privilegesPassword ? factories_.privilegesPassword() : std::nullopt;
}

std::optional<std::string> WindowDialogs::BoothNumber() {
    return factories_.boothNumber ? factories_.boothNumber() : std::nullopt;
}

std::optional<BoothSettingsOutcome> WindowDialogs::BoothSettings(int panel,
                                                                 const BoothSnapshot& booth,
                                                                 int32_t aroundPanel) {
    BoothSettingsDialog dialog(panel, booth.kind, booth.boothNumber, aroundPanel, window_);
    if (dialog.exec() != QDialog::Accepted || !dialog.Outcome()) {
        return std::nullopt;
    }
    return *dialog.Outcome();
}

AdvanceDialogOutcome WindowDialogs::RunAdvanceDialog(int, const BoothSnapshot& booth) {
    if (factories_.advanceDialog) {
        return factories_.advanceDialog(booth);
    }
    AdvanceDialog dialog(booth, window_);
    dialog.SetHelp(help_);
    if (shown_) {
        shown_(&dialog);
    }
    dialog.exec();
    if (shown_) {
        shown_(nullptr);
    }
    return {dialog.Result(), dialog.TopUpPanel().has_value(), dialog.Model().Shown()};
}

std::optional<int32_t> WindowDialogs::TopUp(int panel, int boothNumber) {
    return factories_.topUp ? factories_.topUp(panel, boothNumber) : std::nullopt;
}

int WindowDialogs::Kassa(KassaMode mode) {
    return factories_.kassa ? factories_.kassa(mode) : kKassaNotCollected;
}

bool WindowDialogs::LcdSettings(LcdSettingsModel& window) {
    if (!factories_.lcdSettings) {
        Show({kNotYetAvailable, "ЖКИ - терминалы", PromptButtons::Ok, PromptIcon::Information});
        return false;
    }
    return factories_.lcdSettings(window);
}

bool WindowDialogs::Lamps(LampsModel& window) {
    if (!factories_.lamps) {
        Show({kNotYetAvailable, "Освещение", PromptButtons::Ok, PromptIcon::Information});
        return false;
    }
    return factories_.lamps(window);
}

bool WindowDialogs::Window(MenuCommand command) {
    auto it = factories_.windows.find(command);
    if (it == factories_.windows.end() || !it->second) {
        return false;
    }
    it->second();
    return true;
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
