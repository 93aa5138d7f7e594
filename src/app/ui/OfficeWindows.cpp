#include "app/ui/OfficeWindows.h"

#include "app/office/Login.h"
#include "app/ui/AdvanceDialog.h"
#include "app/ui/BoothNumberDialog.h"
#include "app/ui/BoothSettingsDialog.h"
#include "app/ui/LoginDialog.h"

namespace miradel {

void RegisterOfficeWindows(WindowRoute& views, std::function<QWidget*()> parent,
                           std::function<void(AdvanceDialog*)> shown,
                           std::function<void(int topic)> help) {
    views.Register<AdvanceDialogModel>([parent, shown, help](AdvanceDialogModel& model) {
        AdvanceDialog dialog(model, parent());
        dialog.SetHelp(help);
        if (shown) {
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
        return dialog.exec() == QDialog::Accepted && model.Outcome().has_value();
    });
    views.Register<BoothNumberModel>([parent](BoothNumberModel& model) {
        std::optional<std::string> typed = AskBoothNumber(parent());
        if (typed) {
            model.Apply(std::move(*typed));
        }
        return model.Typed().has_value();
    });
    views.Register<PassportModel>([parent](PassportModel& model) {
        std::optional<std::string> typed = AskLoginPassword(parent());
        if (typed) {
            model.Apply(std::move(*typed));
        }
        return model.Typed().has_value();
    });
}

}  // namespace miradel
