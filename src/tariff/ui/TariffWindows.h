#pragma once
// The tariff part's windows by their models' types: "Календарь" (CalendarWindowModel). The
// program and the window tests register them the same way.
#include <functional>

#include "common/OperatorPrompt.h"
#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

// `prompt` shows the calendar's message boxes; `parent` gives the window each dialog belongs
// to, when it opens.
void RegisterTariffWindows(WindowRoute& views, OperatorPrompt& prompt,
                           std::function<QWidget*()> parent);

}  // namespace miradel
