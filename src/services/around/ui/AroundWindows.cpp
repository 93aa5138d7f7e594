/*
 * Registers one handler per dial-around model type with the WindowRoute, each showing the matching
 * file chooser or dialog and returning a bool. The file-choice and settings handlers return the
 * operator's answer, the correction and report handlers return true after their modal run, and the
 * information handler returns false. Each handler calls parent() when it runs.
 */
#include "services/around/ui/AroundWindows.h"

#include <QFileDialog>
#include <QPointer>

#include "services/around/AroundFileChoice.h"
#include "services/around/ui/AroundDialogs.h"

namespace miradel {

namespace {

// "текст, данные|*.txt;*.dat; |Все файлы|*.*" in Qt's form.
QString QtFilter(const std::string& filter) {
    // Splits on '|' into description and pattern pairs, dropping a trailing odd part. For the list
    // filter this gives "текст, данные (*.txt *.dat)" and "Все файлы (*.*)", joined by ";;".
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i].trimmed() + " (" + patterns.simplified() + ")";
    }
    return out.join(";;");
}

}  // namespace

void RegisterAroundWindows(WindowRoute& views, OperatorPrompt& prompt,
                           std::function<QWidget*()> parent) {
    views.Register<AroundFileChoice>([parent](AroundFileChoice& choice) {
        const QString chosen = QFileDialog::getOpenFileName(
            parent(), QString::fromStdString(choice.title),
            QString::fromStdString(choice.folder.string()), QtFilter(choice.filter));
        choice.chosen = chosen.toStdString();
        return !chosen.isEmpty();
    });
    // prompt is captured by reference, so it must outlive the route's handlers.
    views.Register<AroundSettingsModel>([&prompt, parent](AroundSettingsModel& model) {
        return AroundSettingsDialog(model, prompt, parent()).exec() == QDialog::Accepted;
    });
    views.Register<AroundCorrectionModel>([&prompt, parent](AroundCorrectionModel& model) {
        AroundCorrectionDialog(model, prompt, parent()).exec();
        return true;
    });
    views.Register<AroundReportModel>([&prompt, parent](AroundReportModel& model) {
        AroundReportDialog(model, prompt, parent()).exec();
        return true;
    });
    // One information window at a time, left open while the office goes on.
    auto shown = std::make_shared<QPointer<AroundInfoDialog>>();
    // The model is copied into the dialog. The dialog deletes itself on close, which nulls the
    // shared QPointer, so a later call builds a new window; while one is open it is only raised.
    views.Register<AroundInfoModel>([parent, shown](AroundInfoModel& model) {
        if (*shown) {
            (*shown)->raise();
            (*shown)->activateWindow();
            return false;
        }
        *shown = new AroundInfoDialog(model, parent());
        (*shown)->show();
        return false;
    });
}

}  // namespace miradel
