/*
 * Registers one handler per model type with the window route. Each handler builds its Qt dialog on
 * the stack, runs it modally and returns whether the dialog's result counts as done.
 */
#include "cashdesk/ui/CashDeskWindows.h"

#include "cashdesk/ui/KassaWindow.h"
#include "cashdesk/ui/TopUpDialog.h"

namespace miradel {

void RegisterCashDeskWindows(WindowRoute& views, CashDeskServices& cashDesk, OperatorPrompt& prompt,
                             std::function<void(int topic)> help,
                             std::function<QWidget*()> parent) {
    // cashDesk and prompt are captured by reference, so both must outlive every later use of the
    // route. help and parent are copied, and parent() is called anew each time a window opens.
    views.Register<KassaWindowModel>([&cashDesk, &prompt, help, parent](KassaWindowModel& model) {
        KassaWindow window(
            model, [&cashDesk] { return cashDesk.Desk(); }, [&cashDesk] { return cashDesk.Now(); },
            cashDesk.Output(), prompt, help, parent());
        // The cash window's exec returns the model's own result code, so any code other than
        // kKassaNotCollected counts as done.
        return window.exec() != kKassaNotCollected;
    });
    views.Register<TopUpDialogModel>([&prompt, help, parent](TopUpDialogModel& model) {
        TopUpDialog dialog(model, prompt, help, parent());
        return dialog.exec() == QDialog::Accepted;
    });
}

}  // namespace miradel
