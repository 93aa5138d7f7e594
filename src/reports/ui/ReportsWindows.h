#pragma once
// The reports' and the data store's windows by their models' types: "Сводка звонков АПП"
// (CallSummaryModel), "Отчет АПП" (OfficeReportModel), the purge windows (PurgeWindowModel),
// "Индексы" (ReindexWindowModel), "Верификация и восстановление таблиц" (RepairWindowModel) and
// "Протокол работы фискального принтера" (FiscalProtocolViewerModel). The
// program and the window tests register them the same way.
#include <functional>

#include "common/OperatorPrompt.h"
#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

// `parent` gives the window each dialog belongs to, when it opens.
void RegisterReportsWindows(WindowRoute& views, OperatorPrompt& prompt,
                            std::function<QWidget*()> parent);

}  // namespace miradel
