#pragma once
// Paradox tables written with pxlib's own writer, in the layouts of the office's catalogue:
// the fixtures of the import's tests and the measurement's generated office. Values are given
// as the reader returns them (Windows-1251 bytes, day numbers, milliseconds).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ParadoxTable.h"
#include "store/TableCatalogue.h"

namespace miradel::paradox {

// The catalogue's fields as a Paradox table has them: AutoInc, Short, Long, Alpha of the
// field's width, Date, Time, and a memo keeping its width in the record.
std::vector<Field> ParadoxFieldsOf(const TableDef& table);

class Writer {
  public:
    // Creates `db` (and `<db stem>.mb` beside it when a field is a memo). With `memoryBound`
    // the table is built in memory (pxlib seeks and reads back a hundred times a record) and
    // written out when the writer closes; it must hold the whole table.
    static std::unique_ptr<Writer> Create(const std::filesystem::path& db,
                                          const std::vector<Field>& fields, std::string& error,
                                          std::size_t memoryBound = 0);
    ~Writer();  // writes the header and closes the files
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // One record, a value per field; a Null value leaves the field empty.
    bool Append(const std::vector<Value>& values);

  private:
    Writer() = default;
    void* doc_ = nullptr;  // pxdoc_t
    std::filesystem::path path_;
    std::vector<char> memory_;  // the table while it is built in memory
    std::FILE* memoryFile_ = nullptr;
    std::vector<Field> fields_;
    std::vector<char> record_;
};

}  // namespace miradel::paradox
