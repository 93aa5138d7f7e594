#pragma once
// The office's own windows by their models' types: the advance dialog (AdvanceDialogModel),
// "Кабина N" (BoothSettingsModel), "Ввести номер" (BoothNumberModel) and "Паспорт" for the
// temporary privileges (PassportModel). Every windowed office has them, so WindowDialogs
// registers them itself.
#include <functional>

#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

class AdvanceDialog;

// `parent` gives the window each dialog belongs to, when it opens; `shown` hears of the open
// advance dialog (and of nullptr once it closed), for the booth's calls to reach it; `help`
// opens a help topic.
void RegisterOfficeWindows(WindowRoute& views, std::function<QWidget*()> parent,
                           std::function<void(AdvanceDialog*)> shown,
                           std::function<void(int topic)> help);

}  // namespace miradel
