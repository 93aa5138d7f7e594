/*
 * Starts a detached program for a workbook: the first spreadsheet program found on the path, else
 * the desktop's handler for the file, else a warning to the operator.
 */
#include "reports/ui/SpreadsheetLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace miradel {

bool OpenSpreadsheet(const std::filesystem::path& file, OperatorPrompt& prompt) {
    const QString path = QString::fromStdString(file.string());
    bool started = false;
    // Only the first program found is tried; if it fails to start, the desktop handler is used,
    // not the second name.
    for (const char* program : {"localc", "libreoffice"}) {
        const QString calc = QStandardPaths::findExecutable(program);
        if (!calc.isEmpty()) {
            const QStringList arguments =
                program == std::string("localc") ? QStringList{path} : QStringList{"--calc", path};
            started = QProcess::startDetached(calc, arguments);
            break;
        }
    }
    if (!started) {
        started = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    if (!started) {
        prompt.Ask({"Не найдена программа электронных таблиц, чтобы открыть файл " + file.string() +
                        ".\nУстановите LibreOffice Calc или откройте файл вручную.",
                    kSpreadsheetCaption, PromptButtons::Ok, PromptIcon::Warning});
    }
    return started;
}

}  // namespace miradel
