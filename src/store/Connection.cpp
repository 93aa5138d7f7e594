/*
 * Opens one database file of the working folder for the store and names its place in error texts.
 * Before opening, the constructor refuses a missing file, a missing work folder or a file that
 * cannot be written. Once the file is open, it reads the catalogue and refuses a newer schema.
 * Unless the mode is read-only, it then switches the file to WAL with full sync and prepares the
 * schema.
 */
#include "store/Connection.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
#include <unistd.h>

#include "store/Schema.h"
#include "store/StoreError.h"

namespace miradel {

namespace fs = std::filesystem;

Connection::Connection(const fs::path& workDir, Alias alias, OpenMode mode, std::string name)
    : alias_(alias),
      mode_(mode),
      name_(name.empty() ? DatabaseFileName(alias) : std::move(name)),
      file_(workDir / DatabaseFileName(alias)) {
    const std::string where = file_.string();
    std::error_code ignored;
    if (mode != OpenMode::CreateIfMissing && !fs::exists(file_, ignored)) {
        throw StoreError(where + ": файл базы данных не найден");
    }
    if (mode == OpenMode::CreateIfMissing && !fs::is_directory(workDir, ignored)) {
        throw StoreError(where + ": рабочая папка " + workDir.string() + " не найдена");
    }
    // A file the program may not write would fail on the first call record; say so at once.
    if (mode != OpenMode::ReadOnly && fs::exists(file_, ignored) &&
        ::access(file_.c_str(), W_OK) != 0) {
        throw StoreError(where + ": файл базы данных доступен только для чтения", SQLITE_READONLY);
    }
    // FULLMUTEX has the engine serialise use of the one handle across threads. ReadOnly replaces
    // the whole set, so that mode never creates or writes the file.
    int flags = SQLite::OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::CreateIfMissing) {
        flags |= SQLite::OPEN_CREATE;
    }
    if (mode == OpenMode::ReadOnly) {
        flags = SQLite::OPEN_READONLY | SQLITE_OPEN_FULLMUTEX;
    }
    try {
        db_ = std::make_unique<SQLite::Database>(file_, flags, busyTimeoutMs_);
        // The first read of a damaged file fails here rather than deep inside a writer.
        db_->execAndGet("SELECT count(*) FROM sqlite_master");
        // A newer file is refused before anything here writes to it.
        const int version = SchemaVersionOf(*db_);
        if (version > kSchemaVersion) {
            throw StoreError(where + ": записан более новой версией программы (схема " +
                             std::to_string(version) + ", эта версия знает до " +
                             std::to_string(kSchemaVersion) + "); файл оставлен как есть");
        }
        if (mode != OpenMode::ReadOnly) {
            const std::string journal = db_->execAndGet("PRAGMA journal_mode = WAL").getString();
            if (journal != "wal") {
                throw StoreError(where + ": не удается перевести файл в режим WAL (" + journal +
                                 ")");
            }
            db_->exec("PRAGMA synchronous = FULL");
            PrepareSchema(*db_, alias);
        }
    } catch (const SQLite::Exception& error) {
        throw EngineError(where, error);
    }
}

Connection::~Connection() = default;

void Connection::SetBusyTimeout(int ms) {
    auto lock = Lock();
    db_->setBusyTimeout(ms);
    // The stored value is updated under the same lock as the handle, so the two stay equal.
    busyTimeoutMs_ = ms;
}

std::string Connection::Where(std::string_view table) const {
    // Uses the alias's file name, not name_: with a table the text is "file: TABLE", and with an
    // empty table it is the file name alone.
    std::string where = DatabaseFileName(alias_);
    if (!table.empty()) {
        where += ": ";
        where += table;
    }
    return where;
}

}  // namespace miradel
