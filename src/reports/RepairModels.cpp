/*
 * Provides maintenance over the tables of both databases. MaintenanceTables gathers the catalogued
 * tables of APPD and APPZ and sorts them. The reindex model works on one table or on all of them,
 * opening a fresh connection per table and collecting failures instead of stopping. The repair
 * model reads a table's properties, verifies it, rebuilds it, or runs the pass over everything,
 * turning store errors into results or kept prompts rather than letting them escape. Tables the
 * catalogue does not know are looked for in APPD.
 */
#include "reports/RepairModels.h"

#include <strings.h>

#include <algorithm>

#include <SQLiteCpp/Statement.h>

#include "store/Connection.h"
#include "store/StoreError.h"
#include "store/TableCatalogue.h"

namespace miradel {

namespace {

Alias AliasOf(const std::string& table) {
    const TableDef* def = FindTableDef(table);
    // An uncatalogued name is taken as an APPD table, and the store reports it if it is not there.
    return def != nullptr ? def->alias : Alias::APPD;
}

}  // namespace

std::vector<std::string> MaintenanceTables() {
    std::vector<std::string> tables;
    for (const Alias alias : {Alias::APPD, Alias::APPZ}) {
        for (const TableDef* def : TablesOf(alias)) {
            tables.emplace_back(def->name);
        }
    }
    // The names are sorted without regard to case, so "avans" and "AVANSINFO" order as if both
    // were upper case.
    std::sort(tables.begin(), tables.end(), [](const std::string& a, const std::string& b) {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return tables;
}

ReindexWindowModel::ReindexWindowModel(std::filesystem::path workDir)
    : workDir_(std::move(workDir)) {}

std::vector<std::string> ReindexWindowModel::List() const {
    std::vector<std::string> list{std::string(kAllTablesEntry)};
    const std::vector<std::string> tables = MaintenanceTables();
    list.insert(list.end(), tables.begin(), tables.end());
    return list;
}

std::vector<ReindexWindowModel::Failure> ReindexWindowModel::Regenerate(const std::string& entry) {
    std::vector<Failure> failures;
    std::vector<std::string> tables;
    if (entry == kAllTablesEntry) {
        tables = MaintenanceTables();
    } else {
        tables.push_back(entry);
    }
    ReindexProgress progress;
    // The wrapper makes progress calls harmless when no callback is set, and it reads show at each
    // call, not at setup.
    progress.show = [this](int panel, const std::string& text) {
        if (show) {
            show(panel, text);
        }
    };
    // Only the all-tables pass counts down in panel 2.
    const bool pass = entry == kAllTablesEntry;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (pass && show) {
            // With 5 tables, this shows "Осталось - 5 таблиц" before the first table and "Осталось
            // - 1 таблиц" before the last.
            show(2, "Осталось - " + std::to_string(tables.size() - i) + " таблиц");
        }
        std::optional<std::string> reason;
        try {
            // Each table gets its own connection; a store error on one table becomes its failure,
            // and the loop goes on to the next.
            Connection db(workDir_, AliasOf(tables[i]), OpenMode::ExistingOnly, "reindex");
            reason = ReindexTable(db, tables[i], progress);
        } catch (const StoreError& error) {
            reason = error.what();
        }
        if (reason) {
            failures.push_back({tables[i], ReindexFailureText(tables[i], *reason)});
        }
    }
    // Panel 2 is cleared after the pass so the countdown does not remain.
    if (pass && show) {
        show(2, "");
    }
    return failures;
}

RepairWindowModel::RepairWindowModel(std::filesystem::path workDir, const Clock& clock)
    : workDir_(std::move(workDir)), clock_(clock) {}

std::string RepairWindowModel::PathOf(const std::string& table) const {
    return (workDir_ / DatabaseFileName(AliasOf(table))).string() + ": " + table;
}

std::vector<std::pair<std::string, std::string>> RepairWindowModel::Properties(
    const std::string& table) const {
    const TableDef* def = FindTableDef(table);
    if (def == nullptr) {
        return {};
    }
    // The record as the catalogue lays it out: numbers, dates and times in their machine sizes,
    // texts in their widths.
    int recordSize = 0;
    // Int16 counts 2 bytes, texts and memos their width, and every other type 4; an Int16, a text
    // of width 20 and a date give 26.
    for (const FieldDef& field : def->fields) {
        switch (field.type) {
            case FieldType::Int16:
                recordSize += 2;
                break;
            case FieldType::Str:
            case FieldType::Memo:
                recordSize += field.width;
                break;
            default:
                recordSize += 4;
        }
    }
    // These placeholders remain for whatever the file cannot supply.
    std::string indexes = "-";
    std::string version = "-";
    std::string encoding = "-";
    std::string pageSize = "-";
    std::string level = "-";
    try {
        Connection db(workDir_, def->alias, OpenMode::ReadOnly, "properties");
        auto lock = db.Lock();
        SQLite::Database& raw = db.Db();
        SQLite::Statement list(raw, "SELECT count(*) FROM pragma_index_list(?)");
        list.bind(1, std::string(def->name));
        if (list.executeStep()) {
            indexes = list.getColumn(0).getString();
        }
        version = raw.execAndGet("PRAGMA user_version").getString();
        encoding = raw.execAndGet("PRAGMA encoding").getString();
        pageSize = raw.execAndGet("PRAGMA page_size").getString();
        level = "SQLite " + raw.execAndGet("SELECT sqlite_version()").getString();
    } catch (const std::exception&) {
        // A file that cannot be read shows what the catalogue knows.
    }
    // Properties, references and passwords have no counterpart in the store and are always shown
    // as "0".
    return {{"К-во полей:", std::to_string(def->fields.size())},
            {"Размер записи:", std::to_string(recordSize)},
            {"Индексы:", indexes},
            {"Свойства:", "0"},
            {"Ссылки:", "0"},
            {"Реструктурированная версия:", version},
            {"Пароли:", "0"},
            {"Код страницы:", encoding},
            {"Размер блока:", pageSize},
            {"Уровень таблицы:", level}};
}

VerifyResult RepairWindowModel::Verify(const std::string& table) {
    try {
        Connection db(workDir_, AliasOf(table), OpenMode::ReadOnly, "verify");
        return VerifyTable(db, table);
    } catch (const StoreError& error) {
        VerifyResult result;
        result.problems.push_back(error.what());
        return result;  // not completed: "Верификацию невозможно провести."
    }
}

RebuildResult RepairWindowModel::Rebuild(const std::string& table) {
    try {
        Connection db(workDir_, AliasOf(table), OpenMode::ExistingOnly, "repair");
        return RebuildTable(db, table);
    } catch (const StoreError& error) {
        RebuildResult result;
        result.detail = error.what();
        return result;
    }
}

RepairPassResult RepairWindowModel::RepairAll() {
    // The prompts are cleared so that Told() holds only this pass's messages.
    told_.asked.clear();
    std::vector<std::unique_ptr<Connection>> open;
    std::vector<Connection*> databases;
    // A database that fails to open is reported through told_ and left out, and the pass runs on
    // the ones that did open.
    for (const Alias alias : {Alias::APPD, Alias::APPZ}) {
        try {
            open.push_back(
                std::make_unique<Connection>(workDir_, alias, OpenMode::ExistingOnly, "repair"));
            databases.push_back(open.back().get());
        } catch (const StoreError& error) {
            told_.Ask({error.what(), kRepairTitle, PromptButtons::Ok, PromptIcon::Error});
        }
    }
    // The unique_ptrs in open keep the connections alive until the pass returns, and databases
    // lends them as raw pointers.
    return RepairAllTables(databases, LogFile(), clock_, told_);
}

}  // namespace miradel
