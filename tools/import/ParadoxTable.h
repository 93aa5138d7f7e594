#pragma once
// Reading an office's Paradox table (.db, with its memo file .mb) through pxlib, Debian's
// Paradox library: the header, the fields and each record's values as the file holds them.
// Nothing is ever written to the files.
//
// pxlib reads the header and the field list and decodes each field's bytes. The chain of data
// blocks is walked here, and pxlib never sees it: pxlib follows a chain that loops for ever,
// and looks every record up from the first block again (a million records take minutes); this
// walk checks each block against the file and stops where the chain comes back. Memo values past
// their leading bytes are read from the .mb file here too, by a bounds-checked reader of its block
// layout, because pxlib's own .mb reader (0.6.8) overruns its stack on opening any memo file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace miradel::paradox {

// pxlib's field type codes.
enum class FieldKind : uint8_t {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

// "Alpha", "Long" … for messages; "type 0x2A" for a code Paradox does not have.
std::string KindName(FieldKind kind);

struct Field {
    std::string name;
    FieldKind kind;
    int length = 0;  // bytes in the record
};

// One value as the file holds it: Integer for Short, Long, AutoInc, Logical, Date (days from
// 1 January of year 1, that day being 1) and Time (milliseconds from midnight); Real for
// Number, Currency and Timestamp (milliseconds, day 1 as for Date); Bytes for Alpha (up to
// its first NUL) and memos (the whole text); Null for an empty field.
struct Value {
    enum class Kind { Null, Integer, Real, Bytes };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;
};

class MemoFile;

class Table {
  public:
    // Opens `db` read-only, and `mb` when the table has memo fields and the file is given.
    // Null with `error` set when the file is not a Paradox table this reader can take.
    static std::unique_ptr<Table> Open(const std::filesystem::path& db,
                                       const std::optional<std::filesystem::path>& mb,
                                       std::string& error);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::vector<Field>& Fields() const { return fields_; }
    // The records the header counts, and those found in the chain of data blocks.
    int64_t HeaderRecords() const { return headerRecords_; }
    int64_t Records() const { return records_; }
    // What is wrong with the chain of blocks (a block outside the file, a loop, a block whose
    // record count cannot be), one line each; the records of such blocks are not counted.
    const std::vector<std::string>& Damage() const { return damage_; }
    int CodePage() const { return codePage_; }

    // The next record of the chain into `values`, one per field; false with `error` when it
    // cannot be read (a memo that is not where its record says). Records() calls in all.
    bool ReadNext(std::vector<Value>& values, std::string& error);

  private:
    struct Block {
        long offset;  // of its first record in the file
        int records;
    };
    Table() = default;
    void WalkBlocks(uint64_t fileSize);

    void* doc_ = nullptr;  // pxdoc_t
    std::FILE* file_ = nullptr;
    std::vector<char> headerCopy_;  // what pxlib reads: the header without its block chain
    std::FILE* headerFile_ = nullptr;
    std::unique_ptr<MemoFile> memo_;
    std::vector<Field> fields_;
    std::vector<int> offsets_;
    std::size_t recordSize_ = 0;
    std::size_t blockSize_ = 0;
    std::size_t headerSize_ = 0;
    uint64_t firstBlock_ = 0;
    std::vector<Block> blocks_;
    std::vector<std::string> damage_;
    int64_t headerRecords_ = 0;
    int64_t records_ = 0;
    int codePage_ = 0;
    // The reading position: the block, the record in it, and the block's bytes.
    std::size_t block_ = 0;
    int inBlock_ = 0;
    std::vector<char> blockBytes_;
    std::string errors_;  // what pxlib reported
};

}  // namespace miradel::paradox
