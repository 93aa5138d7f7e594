/*
 * Builds StoreError values from SQLite failures. The message names the place, adds plain words for
 * the common primary result codes and keeps the engine's own text and code; Busy and Damaged
 * classify the stored code.
 */
#include "store/StoreError.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace miradel {

namespace {

// What the administrator should understand from the primary result code.
const char* PlainWords(int primary) {
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "база данных занята другим подключением или программой";
        case SQLITE_FULL:
            return "диск заполнен";
        case SQLITE_READONLY:
            return "файл базы данных доступен только для чтения";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "файл базы данных поврежден (проверьте и восстановите его)";
        case SQLITE_CANTOPEN:
            return "файл базы данных не открывается";
        case SQLITE_IOERR:
            return "ошибка ввода-вывода в файле базы данных";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "нет доступа к файлу базы данных";
        case SQLITE_CONSTRAINT:
            return "значение не подходит для поля";
        default:
            return nullptr;
    }
}

}  // namespace

bool StoreError::Busy() const {
    // SQLite keeps the primary result code in the low 8 bits of an extended code, so 517 & 0xff
    // gives 5, which is SQLITE_BUSY.
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool StoreError::Damaged() const {
    const int primary = code_ & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

StoreError EngineError(const std::string& where, int code, const std::string& engineMessage) {
    const char* words = PlainWords(code & 0xff);
    std::string message = where + ": ";
    // For codes that have no words here, the message carries the engine's text alone.
    if (words != nullptr) {
        message += words;
        message += " (" + engineMessage + ")";
    } else {
        message += engineMessage;
    }
    return StoreError(message, code);
}

StoreError EngineError(const std::string& where, const SQLite::Exception& error) {
    // Falls back to the primary code when the extended code is not positive.
    int code = error.getExtendedErrorCode();
    if (code <= 0) {
        code = error.getErrorCode();
    }
    return EngineError(where, code, error.what());
}

}  // namespace miradel
