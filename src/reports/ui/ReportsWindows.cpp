/*
 * Ties each report and store model type to a modal dialog in the window route. Each handler builds
 * its dialog on the stack with the parent given at that moment, runs it and returns whether it was
 * accepted.
 */
#include "reports/ui/ReportsWindows.h"

#include "reports/ui/CallSummaryWindow.h"
#include "reports/ui/FiscalProtocolWindow.h"
#include "reports/ui/OfficeReportWindow.h"
#include "reports/ui/PurgeWindowView.h"
#include "reports/ui/RepairWindows.h"

namespace miradel {

void RegisterReportsWindows(WindowRoute& views, OperatorPrompt& prompt,
                            std::function<QWidget*()> parent) {
    views.Register<CallSummaryModel>([&prompt, parent](CallSummaryModel& model) {
        // prompt is captured by reference and must outlive the route's handlers.
        return CallSummaryWindow(model, prompt, parent()).exec() == QDialog::Accepted;
    });
    views.Register<OfficeReportModel>([&prompt, parent](OfficeReportModel& model) {
        return OfficeReportWindow(model, prompt, parent()).exec() == QDialog::Accepted;
    });
    RegisterFiscalProtocolWindow(views, prompt, parent);
    views.Register<PurgeWindowModel>([&prompt, parent](PurgeWindowModel& model) {
        return PurgeWindowView(model, prompt, parent()).exec() == QDialog::Accepted;
    });
    views.Register<ReindexWindowModel>([&prompt, parent](ReindexWindowModel& model) {
        // Reindex and repair have no accepting button; their handlers return true however the
        // dialog closes.
        ReindexWindow(model, prompt, parent()).exec();
        return true;
    });
    views.Register<RepairWindowModel>([&prompt, parent](RepairWindowModel& model) {
        RepairWindow(model, prompt, parent()).exec();
        return true;
    });
}

}  // namespace miradel
