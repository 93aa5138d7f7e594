/*
 * Registers how a LinkDebugServices model is shown. The DebugWindow is created on the first
 * request and stored in the caller's pointer. Every later request only shows and raises that same
 * window.
 */
#include "controller/ui/ControllerWindows.h"

#include "controller/LinkDebugServices.h"
#include "controller/ui/DebugWindow.h"

namespace miradel {

void RegisterControllerWindows(WindowRoute& views, std::unique_ptr<DebugWindow>& window,
                               std::function<QWidget*()> parent) {
    // The route keeps a reference to `window`, so the caller's pointer must outlive the route.
    views.Register<LinkDebugServices>([&window, parent](LinkDebugServices& link) {
        if (!window) {
            ExchangeDebugView& view = link.DebugView();
            // The window reads the view directly and sends its work to the engine thread through
            // the link, so the link must outlive the window.
            window = std::make_unique<DebugWindow>(
                link.DebugModel(), [&view] { return view.Read(); },
                [&link](std::function<void()> work) { link.PostToEngine(std::move(work)); },
                parent());
        }
        window->show();
        window->raise();
        // Always reports the window as applied.
        return true;
    });
}

}  // namespace miradel
