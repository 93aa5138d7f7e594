#include "app/ui/OfficeWindows.h"

#include "app/ui/BoothSettingsDialog.h"

namespace miradel {

void RegisterOfficeWindows(WindowRoute& views, std::function<QWidget*()> parent) {
    views.Register<BoothSettingsModel>([parent](BoothSettingsModel& model) {
        BoothSettingsDialog dialog(model, parent());
        return dialog.exec() == QDialog::Accepted && model.Outcome().has_value();
    });
}

}  // namespace miradel
