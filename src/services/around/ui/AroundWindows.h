#pragma once
// The dial-around windows by their models' types: " Автообзвон" (AroundSettingsModel),
// " Информация" (AroundInfoModel, shown without holding the main window, once), "База данных
// автодозвона" (AroundCorrectionModel), "Сводка по автодозвону" (AroundReportModel) and the
// file dialogs (AroundFileChoice).
#include <functional>

#include "common/OperatorPrompt.h"
#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

void RegisterAroundWindows(WindowRoute& views, OperatorPrompt& prompt,
                           std::function<QWidget*()> parent);

}  // namespace miradel
