#include "store/Schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <string>

#include "store/MoneyJournal.h"
#include "store/StoreError.h"

namespace miradel {

namespace {

// Counts tables other than SQLite's internal ones (names starting with sqlite_). This tells an
// empty new file apart from a foreign file that never set a version.
bool HasUserTables(SQLite::Database& db) {
    SQLite::Statement query(db,
                            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT "
                            "LIKE 'sqlite_%'");
    query.executeStep();
    return query.getColumn(0).getInt64() > 0;
}

void CreateCatalogue(SQLite::Database& db, Alias alias) {
    for (const TableDef* table : TablesOf(alias)) {
        db.exec(CreateTableSql(*table, table->name));
        for (const std::string& sql : CreateIndexSql(*table, table->name)) {
            db.exec(sql);
        }
    }
    // Only the call office file (APPD) also gets the money journal tables.
    if (alias == Alias::APPD) {
        CreateMoneyJournalTables(db);
    }
}

void SetVersion(SQLite::Database& db, int version) {
    // The version is an int turned to text, so only a number is placed in the statement.
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

}  // namespace

const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> migrations = {
        {Alias::APPD, 2, [](SQLite::Database& db) { CreateMoneyJournalTables(db); }},
        {Alias::APPZ, 2, [](SQLite::Database&) {}},
        {Alias::APPD, 3, [](SQLite::Database& db) { AddMoneyJournalMark(db); }},
        {Alias::APPZ, 3, [](SQLite::Database&) {}},
        {Alias::APPD, 4, [](SQLite::Database& db) { AddRunningCallKind(db); }},
        {Alias::APPZ, 4, [](SQLite::Database&) {}},
    };
    return migrations;
}

int SchemaVersionOf(SQLite::Database& db) {
    return db.execAndGet("PRAGMA user_version").getInt();
}

void PrepareSchema(SQLite::Database& db, Alias alias, int targetVersion,
                   const std::vector<Migration>& migrations) {
    const std::string where = db.getFilename();
    try {
        int version = SchemaVersionOf(db);
        if (version > targetVersion) {
            throw StoreError(where + ": записан более новой версией программы (схема " +
                             std::to_string(version) + ", эта версия знает до " +
                             std::to_string(targetVersion) + "); файл оставлен как есть");
        }
        if (version == targetVersion) {
            return;
        }
        if (version == 0) {
            // BEGIN IMMEDIATE so that two connections starting together cannot both create.
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            // Checked again under the write lock. If another connection created the catalogue in
            // the meantime, this one commits an empty transaction.
            if (SchemaVersionOf(db) == 0) {
                if (HasUserTables(db)) {
                    throw StoreError(where +
                                     ": таблицы есть, а версии схемы нет; это не база данных "
                                     "переговорного пункта, файл оставлен как есть");
                }
                CreateCatalogue(db, alias);
                SetVersion(db, targetVersion);
            }
            transaction.commit();
            return;
        }
        while (true) {
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            version = SchemaVersionOf(db);  // another connection may have moved it on
            if (version >= targetVersion) {
                break;
            }
            bool found = false;
            for (const Migration& step : migrations) {
                // Every migration for this alias and the next version runs, not only the first one
                // found, all in the same transaction as the version bump.
                if (step.alias == alias && step.toVersion == version + 1) {
                    step.apply(db);
                    found = true;
                }
            }
            if (!found) {
                throw StoreError(where + ": нет перехода со схемы " + std::to_string(version) +
                                 " на " + std::to_string(version + 1));
            }
            // The version is set inside the same transaction, so a failed step rolls back with it
            // and the file stays at the last committed version. For example, going from 2 to 4
            // takes two passes (2→3, then 3→4), and a third pass sees 4 and breaks.
            SetVersion(db, version + 1);
            transaction.commit();
        }
    } catch (const SQLite::Exception& error) {
        throw EngineError(where, error);
    }
}

}  // namespace miradel
