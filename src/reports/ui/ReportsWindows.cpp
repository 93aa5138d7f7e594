#include "reports/ui/ReportsWindows.h"

#include "reports/ui/CallSummaryWindow.h"
#include "reports/ui/OfficeReportWindow.h"

namespace miradel {

void RegisterReportsWindows(WindowRoute& views, OperatorPrompt& prompt,
                            std::function<QWidget*()> parent) {
    views.Register<CallSummaryModel>([&prompt, parent](CallSummaryModel& model) {
        return CallSummaryWindow(model, prompt, parent()).exec() == QDialog::Accepted;
    });
    views.Register<OfficeReportModel>([&prompt, parent](OfficeReportModel& model) {
        return OfficeReportWindow(model, prompt, parent()).exec() == QDialog::Accepted;
    });
}

}  // namespace miradel
