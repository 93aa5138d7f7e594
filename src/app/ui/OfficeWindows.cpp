/*
 * Maps each office model type to a modal window on the WindowRoute, so that the route opens the
 * matching dialog for a model and gets back a bool for the operator's answer. Each handler builds
 * its dialog only when called, with the window returned by `parent` at that moment, runs it with
 * exec() and turns the outcome into that bool. RegisterOfficeWindows adds the booth-facing dialogs
 * and then the setup and service windows through RegisterSetupWindows. The handlers copy the
 * callbacks but hold `prompt` by reference, so the prompt must outlive the route's use of them.
 */
#include "app/ui/OfficeWindows.h"

#include "app/office/Login.h"
#include "app/office/desk/AboutModel.h"
#include "app/ui/AboutWindow.h"
#include "app/ui/AdvanceDialog.h"
#include "app/ui/AppLogWindow.h"
#include "app/ui/BoothNumberDialog.h"
#include "app/ui/BoothSettingsDialog.h"
#include "app/ui/ComPortWindow.h"
#include "app/ui/LoginDialog.h"
#include "app/ui/MainOptionsWindow.h"
#include "app/ui/PasswordsWindow.h"
#include "app/ui/PrinterSetupWindow.h"

namespace miradel {

namespace {

// Each setup and service window answers true only when its dialog closes as Accepted; the About
// handler ignores its model, since AboutWindow takes none.
void RegisterSetupWindows(WindowRoute& views, OperatorPrompt& prompt,
                          const std::function<QWidget*()>& parent) {
    views.Register<MainOptionsModel>([parent](MainOptionsModel& model) {
        return MainOptionsWindow(model, parent()).exec() == QDialog::Accepted;
    });
    views.Register<ComPortModel>([parent](ComPortModel& model) {
        return ComPortWindow(model, parent()).exec() == QDialog::Accepted;
    });
    views.Register<PrinterSetupModel>([parent](PrinterSetupModel& model) {
        return PrinterSetupWindow(model, parent()).exec() == QDialog::Accepted;
    });
    // Only the passwords window shows message boxes, so only this handler captures the prompt, by
    // reference.
    views.Register<PasswordsModel>([&prompt, parent](PasswordsModel& model) {
        return PasswordsWindow(model, prompt, parent()).exec() == QDialog::Accepted;
    });
    views.Register<AppLogViewer>([parent](AppLogViewer& viewer) {
        return AppLogWindow(viewer, parent()).exec() == QDialog::Accepted;
    });
    views.Register<AboutModel>(
        [parent](AboutModel&) { return AboutWindow(parent()).exec() == QDialog::Accepted; });
}

}  // namespace

void RegisterOfficeWindows(WindowRoute& views, OperatorPrompt& prompt,
                           std::function<QWidget*()> parent,
                           std::function<void(AdvanceDialog*)> shown,
                           std::function<void(int topic)> help) {
    // The answer ignores how exec() ended: it is true when the model holds a result or a top-up
    // was asked for, and false otherwise.
    views.Register<AdvanceDialogModel>([parent, shown, help](AdvanceDialogModel& model) {
        AdvanceDialog dialog(model, parent());
        dialog.SetHelp(help);
        if (shown) {
            // `shown` gets the dialog before exec() so booth calls can reach it while it is open,
            // and gets nullptr after exec() returns, before the dialog is destroyed at the end of
            // the lambda. An empty `shown` is skipped both times.
            shown(&dialog);
        }
        dialog.exec();
        if (shown) {
            shown(nullptr);
        }
        return !model.Result().IsNone() || model.TopUpAsked();
    });
    views.Register<BoothSettingsModel>([parent](BoothSettingsModel& model) {
        BoothSettingsDialog dialog(model, parent());
        // Accepted alone is not enough: the model must also hold an outcome.
        return dialog.exec() == QDialog::Accepted && model.Outcome().has_value();
    });
    views.Register<BoothNumberModel>([parent](BoothNumberModel& model) {
        // An empty answer leaves the model untouched. The result is read from the model's Typed(),
        // not from `typed`, so the model decides whether the text counts, and a value it already
        // held also counts.
        std::optional<std::string> typed = AskBoothNumber(parent());
        if (typed) {
            model.Apply(std::move(*typed));
        }
        return model.Typed().has_value();
    });
    views.Register<PassportModel>([parent](PassportModel& model) {
        // Same pattern as the booth number: the model's Typed() decides the answer.
        std::optional<std::string> typed = AskLoginPassword(parent());
        if (typed) {
            model.Apply(std::move(*typed));
        }
        return model.Typed().has_value();
    });
    RegisterSetupWindows(views, prompt, parent);
}

}  // namespace miradel
