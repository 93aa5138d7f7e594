#pragma once
// The peripherals' windows by their models' types: "ЖКИ - терминалы" (LcdSettingsModel) and
// "Освещение" (LampsModel). The program and the window tests register them the same way.
#include <functional>

#include "common/OperatorPrompt.h"
#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

// `parent` gives the window each dialog belongs to, when it opens.
void RegisterPeripheralsWindows(WindowRoute& views, OperatorPrompt& prompt,
                                std::function<QWidget*()> parent);

}  // namespace miradel
