#pragma once
// The cash desk's windows by their models' types: the cash window (KassaWindowModel) and the
// top-up dialog (TopUpDialogModel). The program and the window tests register them the same
// way.
#include <functional>

#include "cashdesk/CashDeskServices.h"
#include "common/OperatorPrompt.h"
#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

// `help` opens a help topic (may be empty: F1 does nothing); `parent` gives the window each
// dialog belongs to, when it opens.
void RegisterCashDeskWindows(WindowRoute& views, CashDeskServices& cashDesk, OperatorPrompt& prompt,
                             std::function<void(int topic)> help, std::function<QWidget*()> parent);

}  // namespace miradel
