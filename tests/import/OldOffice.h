#pragma once
// An old office's folder for the import's tests: Paradox tables written with pxlib's writer in
// the catalogue's layouts, values given the way an operator reads them (UTF-8 texts, which go
// into the file as Windows-1251, calendar dates and times of day).
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ParadoxWriter.h"
#include "RowConversion.h"
#include "common/Cp1251.h"
#include "store/TableCatalogue.h"
#include "support/TempDir.h"

namespace miradel::testing {

using paradox::Value;
using Record = std::vector<Value>;

inline Value Null() {
    return {};
}
inline Value Int(int64_t n) {
    return {Value::Kind::Integer, n, 0, {}};
}
inline Value Real(double x) {
    return {Value::Kind::Real, 0, x, {}};
}
inline Value Text(const std::string& utf8) {
    return {Value::Kind::Bytes, 0, 0, Utf8ToCp1251(utf8)};
}
inline Value Day(int year, int month, int day) {
    return Int(import::ParadoxDay(year, month, day));
}
inline Value At(int hour, int minute, int second, int ms = 0) {
    return Int(((hour * 60 + minute) * 60 + second) * 1000 + ms);
}

class OldOffice {
  public:
    // A table of the catalogue in its own layout; `file` names it as the old office did.
    void Table(const std::string& table, const std::vector<Record>& records,
               const std::string& file = {}) {
        const TableDef* def = FindTableDef(table);
        ASSERT_NE(def, nullptr) << table;
        Table(paradox::ParadoxFieldsOf(*def), records, file.empty() ? table + ".db" : file);
    }
    // A table in a layout of the test's own.
    void Table(const std::vector<paradox::Field>& fields, const std::vector<Record>& records,
               const std::string& file) {
        std::string error;
        auto writer = paradox::Writer::Create(dir / file, fields, error);
        ASSERT_TRUE(writer) << error;
        for (const Record& record : records) {
            ASSERT_TRUE(writer->Append(record)) << file;
        }
    }
    void File(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    // Every file of the folder with its bytes and time of change, to show nothing changed.
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> Snapshot()
        const {
        std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = {
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                entry.last_write_time()};
        }
        return files;
    }

    TempDir dir;
};

// The rows of a store table as display-free text: "NULL", numbers, texts as stored.
inline std::vector<std::vector<std::string>> Rows(const std::filesystem::path& folder,
                                                  const std::string& database,
                                                  const std::string& sql) {
    SQLite::Database db(folder / database, SQLite::OPEN_READONLY);
    SQLite::Statement query(db, sql);
    std::vector<std::vector<std::string>> rows;
    while (query.executeStep()) {
        std::vector<std::string> row;
        for (int i = 0; i < query.getColumnCount(); ++i) {
            const SQLite::Column c = query.getColumn(i);
            row.push_back(c.isNull() ? "NULL" : c.getString());
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace miradel::testing
