/*
 * Registers a handler with the window route for each peripherals model type. Each handler builds
 * the matching dialog, runs it modally and reports whether it was accepted.
 */
#include "peripherals/ui/PeripheralsWindows.h"

#include "peripherals/ui/LampsWindow.h"
#include "peripherals/ui/LcdSettingsWindow.h"

namespace miradel {

void RegisterPeripheralsWindows(WindowRoute& views, OperatorPrompt& prompt,
                                std::function<QWidget*()> parent) {
    views.Register<LcdSettingsModel>([&prompt, parent](LcdSettingsModel& model) {
        // `parent()` is called each time a dialog opens, not at registration. `prompt` is held by
        // reference, so it must outlive the registered handlers.
        return LcdSettingsWindow(model, prompt, parent()).exec() == QDialog::Accepted;
    });
    views.Register<LampsModel>([&prompt, parent](LampsModel& model) {
        return LampsWindow(model, prompt, parent()).exec() == QDialog::Accepted;
    });
}

}  // namespace miradel
