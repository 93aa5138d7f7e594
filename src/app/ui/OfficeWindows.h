#pragma once
// The office's own windows by their models' types: "Кабина N" (BoothSettingsModel), "Ввести
// номер" (BoothNumberModel) and "Паспорт" for the temporary privileges (PassportModel). Every
// windowed office has them, so WindowDialogs registers them itself.
#include <functional>

#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

// `parent` gives the window each dialog belongs to, when it opens.
void RegisterOfficeWindows(WindowRoute& views, std::function<QWidget*()> parent);

}  // namespace miradel
