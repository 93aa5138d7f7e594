#include "app/ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace miradel {

QString InstallQtTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The office's own texts are Russian: an English (or unset) system language would leave
    // Qt's buttons English beside them, so Russian comes instead.
    const QLocale system = QLocale::system();
    const bool english = system.language() == QLocale::English || system.language() == QLocale::C;
    for (const QLocale& locale : {english ? QLocale(QLocale::Russian, QLocale::Russia) : system,
                                  QLocale(QLocale::Russian, QLocale::Russia)}) {
        // Owned by the application: it lives as long as the texts it translates.
        auto* translator = new QTranslator(&app);
        if (translator->load(locale, "qtbase", "_", folder)) {
            QCoreApplication::installTranslator(translator);
            return locale.name();
        }
        delete translator;
    }
    return {};
}

}  // namespace miradel
