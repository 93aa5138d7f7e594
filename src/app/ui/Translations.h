#pragma once
// Qt's own texts (the standard buttons "OK", "Cancel", "Yes" …, the file dialogs) in the
// office's language.
#include <QString>

class QCoreApplication;

namespace miradel {

// Installs Qt's translations for the system's language when Qt has them and it is not English,
// otherwise Russian.
// Returns the language installed, or an empty text when no translation was found (Qt's own
// texts then stay English; the caller tells the engineer).
QString InstallQtTranslations(QCoreApplication& app);

}  // namespace miradel
