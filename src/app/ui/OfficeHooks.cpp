/*
 * Builds the main window's read-only hooks over a running office: caption, date, tariff text and,
 * when offered, the remote label's look.
 */
#include "app/ui/OfficeHooks.h"
#include "app/office/Office.h"
#include "remote/RemoteLabel.h"

namespace miradel {

// Every hook captures `office` by reference, so the office must outlive the window.
MainWindowHooks OfficeHooks(Office& office) {
    MainWindowHooks hooks;
    hooks.caption = [&office] { return office.Caption(); };
    hooks.today = [&office] { return office.Now(); };
    hooks.tariff = [&office] {
        // MainWindow::Refresh paints exactly "Тариф - обычный" black and any other text red, so
        // this string must match it.
        return std::string(office.PreferentialTariff() ? "Тариф - льготный" : "Тариф - обычный");
    };
    // Without an offered remote model the hook stays empty.
    if (const RemoteLabelModel* remote = office.Offered<RemoteLabelModel>()) {
        hooks.remote = [remote] { return remote->Latest(); };
    }
    return hooks;
}

}  // namespace miradel
