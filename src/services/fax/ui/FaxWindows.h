#pragma once
// The fax desk's windows by their models' types: "Входящий факс" (PageCountModel), " Факс"
// (FaxWindowModel) and "Отчет по входящим факсам" (FaxReportModel). The program and the
// window tests register them the same way.
#include <functional>

#include "common/OperatorPrompt.h"
#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

// `parent` gives the window each dialog belongs to, when it opens.
void RegisterFaxWindows(WindowRoute& views, OperatorPrompt& prompt,
                        std::function<QWidget*()> parent);

}  // namespace miradel
