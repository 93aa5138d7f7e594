/*
 * Registers a window for CalendarWindowModel that opens a CalendarWindow modally over whatever
 * parent() returns at that moment, and returns whether the dialog was accepted.
 */
#include "tariff/ui/TariffWindows.h"

#include "tariff/ui/CalendarWindow.h"

namespace miradel {

void RegisterTariffWindows(WindowRoute& views, OperatorPrompt& prompt,
                           std::function<QWidget*()> parent) {
    views.Register<CalendarWindowModel>([&prompt, parent](CalendarWindowModel& model) {
        return CalendarWindow(model, prompt, parent()).exec() == QDialog::Accepted;
    });
}

}  // namespace miradel
