#pragma once
// The desk commands' dialogs as the main window shows them: Qt message boxes through the
// office's prompt, and every window by its model's type: the office's own, and those each part
// registers.
#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/office/desk/DeskDialogs.h"
#include "app/ui/MainWindow.h"
#include "app/ui/OfficeWindows.h"
#include "app/ui/PanelFeed.h"

namespace miradel {

struct WindowFactories {
    // The Qt windows by their model's type, each subsystem's registered by its ui library
    // (RegisterCashDeskWindows, RegisterPeripheralsWindows ...); a model without one opens the
    // "not yet available" note.
    WindowRoute views;
    // The booths' states as the panels last showed them (for the calendar); null: asked
    // through the engine.
    const BoothStateSource* paintedBooths = nullptr;
    // Opens a file with the desktop's application for it (help pages, hdop.log).
    std::function<bool(const std::filesystem::path&)> openFile;
};

class WindowDialogs final : public DeskDialogs {
  public:
    // The office's own windows (RegisterOfficeWindows) are registered here, unless the
    // factories' views bring one for the same model (a test's stand-in).
    WindowDialogs(OperatorPrompt& prompt, PanelPublisher& publisher, WindowFactories factories)
        : prompt_(prompt), publisher_(publisher), factories_(std::move(factories)) {
        WindowRoute views;
        RegisterOfficeWindows(
            views, prompt, [this]() -> QWidget* { return window_; },
            [this](AdvanceDialog* dialog) {
                if (shown_) {
                    shown_(dialog);
                }
            },
            [this](int topic) {
                if (help_) {
                    help_(topic);
                }
            });
        views.TakeFrom(factories_.views);
        factories_.views = std::move(views);
    }

    // The window the dialogs belong to; set once it exists.
    void SetWindow(MainWindow* window) { window_ = window; }
    // The open advance dialog is told to whoever relays the booth's calls to it.
    void SetDialogShown(std::function<void(AdvanceDialog*)> shown) { shown_ = std::move(shown); }
    void SetHelp(std::function<void(int topic)> help) { help_ = std::move(help); }

    void Show(const PromptRequest& message) override;
    bool Confirm(const PromptRequest& question) override;
    bool ShowWindow(std::type_index type, void* model) override;
    bool OpenFile(const std::filesystem::path& file) override;
    void CloseMainWindow() override;
    void ShowPrivileges(bool on) override;
    void BoardWidth(int width) override;
    void PanelsChanged() override { publisher_.PublishSoon(); }
    void MenusChanged(const MenuSetup& menus) override;
    const BoothStateSource* PaintedBoothStates() const override { return factories_.paintedBooths; }

  private:
    OperatorPrompt& prompt_;
    PanelPublisher& publisher_;
    WindowFactories factories_;
    MainWindow* window_ = nullptr;
    std::function<void(AdvanceDialog*)> shown_;
    std::function<void(int)> help_;
};

}  // namespace miradel
