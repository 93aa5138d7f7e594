/*
 * Registers one opener per fax-desk model type. Each opener builds its dialog on the stack under
 * whatever window parent() returns at that moment and runs it modally; only the page-count opener
 * reports whether the dialog was accepted.
 */
#include "services/fax/ui/FaxWindows.h"

#include "services/fax/ui/FaxReportWindow.h"
#include "services/fax/ui/FaxWindow.h"
#include "services/fax/ui/PageCountDialog.h"

namespace miradel {

void RegisterFaxWindows(WindowRoute& views, OperatorPrompt& prompt,
                        std::function<QWidget*()> parent) {
    // prompt is captured by reference, so it must outlive the route's openers; parent is copied
    // and called anew on every open.
    views.Register<PageCountModel>([&prompt, parent](PageCountModel& model) {
        return PageCountDialog(model, prompt, parent()).exec() == QDialog::Accepted;
    });
    views.Register<FaxWindowModel>([&prompt, parent](FaxWindowModel& model) {
        FaxWindow(model, prompt, parent()).exec();
        return true;
    });
    views.Register<FaxReportModel>([&prompt, parent](FaxReportModel& model) {
        FaxReportWindow(model, prompt, parent()).exec();
        return true;
    });
}

}  // namespace miradel
