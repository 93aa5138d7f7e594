#pragma once
// The office's own windows by their models' types: the advance dialog (AdvanceDialogModel),
// "Кабина N" (BoothSettingsModel), "Ввести номер" (BoothNumberModel), "Паспорт" for the
// temporary privileges (PassportModel), and the setup and service windows: "Главные опции"
// (MainOptionsModel), "COM-port" (ComPortModel), "Setup Printer" (PrinterSetupModel), the
// passwords (PasswordsModel), "View log." (AppLogViewer) and "О программе" (AboutModel).
// Every windowed office has them, so WindowDialogs registers them itself.
#include <functional>

#include "common/OperatorPrompt.h"
#include "module/WindowRoute.h"

class QWidget;

namespace miradel {

class AdvanceDialog;

// `prompt` shows a window's message boxes; `parent` gives the window each dialog belongs to, when
// it opens; `shown` hears of the open advance dialog (and of nullptr once it closed), for the
// booth's calls to reach it; `help` opens a help topic.
void RegisterOfficeWindows(WindowRoute& views, OperatorPrompt& prompt,
                           std::function<QWidget*()> parent,
                           std::function<void(AdvanceDialog*)> shown,
                           std::function<void(int topic)> help);

}  // namespace miradel
