#pragma once
// The controller link's windows by their models' types: " Debug window" (LinkDebugServices).
// The window is not modal and there is one: opening it again brings it to the front. It
// stays, hidden when closed, until the program drops it before the office stops.
#include <functional>
#include <memory>

#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

class DebugWindow;

// `window` holds the debug window once it was first opened; `parent` gives the window it
// belongs to.
void RegisterControllerWindows(WindowRoute& views, std::unique_ptr<DebugWindow>& window,
                               std::function<QWidget*()> parent);

}  // namespace miradel
