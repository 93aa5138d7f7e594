/*
 * Reads an old office's Paradox table without letting pxlib walk its data. Open checks the
 * header's fixed part itself. It then gives pxlib, through fmemopen, a copy of the header whose
 * record count and block chain are cleared, so pxlib parses only the field list. WalkBlocks then
 * follows the chain of data blocks in the real file, keeping each block's record offset and count
 * and noting any damage. ReadNext goes through those blocks in order, decodes each field with
 * pxlib's PX_get_data_* functions, and decodes memos with MemoValue over the .mb file. The
 * destructor releases pxlib's document before closing both files.
 */
#include "ParadoxTable.h"

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "MemoFile.h"

namespace miradel::paradox {

namespace {

// The header's fixed part, checked before pxlib is given the file: what pxlib would take on
// trust (sizes, counts) and could lead it astray on a damaged table.
constexpr std::size_t kFixedHeader = 0x58;
constexpr std::size_t kBlockHeader = 6;  // next block, previous block, last record's offset

// Reads a little-endian 16-bit value at `at` in the fixed header; the bytes 0x34 0x12 give 0x1234.
// The callers keep `at + 1` below 0x58.
uint16_t Little16(const std::array<unsigned char, kFixedHeader>& h, std::size_t at) {
    return uint16_t(h[at] | h[at + 1] << 8);
}

// The same for 32 bits; the caller keeps `at + 3` below 0x58.
uint32_t Little32(const std::array<unsigned char, kFixedHeader>& h, std::size_t at) {
    return uint32_t(h[at]) | uint32_t(h[at + 1]) << 8 | uint32_t(h[at + 2]) << 16 |
           uint32_t(h[at + 3]) << 24;
}

// doc_ is held as void*; this turns it back into pxlib's type for each call.
pxdoc_t* Doc(void* doc) {
    return static_cast<pxdoc_t*>(doc);
}

// pxlib's error handler. `data` is the Table's errors_, passed to PX_new3. Warnings are dropped
// and messages are joined with "; ". Appending stops once the text reaches 4096 characters, so the
// last message may carry it past that. A null message is written as "?".
void CollectError(pxdoc_t*, int level, const char* message, void* data) {
    auto& errors = *static_cast<std::string*>(data);
    if (level != PX_Warning && errors.size() < 4096) {
        errors += errors.empty() ? "" : "; ";
        errors += message != nullptr ? message : "?";
    }
}

// The size of the kinds pxlib decodes into a number; 0 for the others.
int FixedSize(FieldKind kind) {
    // Open refuses a field of one of these kinds whose header length differs, for example a Long
    // declared as 3 bytes.
    switch (kind) {
        case FieldKind::Logical:
            return 1;
        case FieldKind::Short:
            return 2;
        case FieldKind::Long:
        case FieldKind::AutoInc:
        case FieldKind::Date:
        case FieldKind::Time:
            return 4;
        case FieldKind::Number:
        case FieldKind::Currency:
        case FieldKind::Timestamp:
            return 8;
        default:
            return 0;
    }
}

}  // namespace

// The switch has no default, so a code outside the enum falls through to the hex text below; 0x2A
// gives "type 0x2A".
std::string KindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Alpha:
            return "Alpha";
        case FieldKind::Date:
            return "Date";
        case FieldKind::Short:
            return "Short";
        case FieldKind::Long:
            return "Long";
        case FieldKind::Currency:
            return "Money";
        case FieldKind::Number:
            return "Number";
        case FieldKind::Logical:
            return "Logical";
        case FieldKind::Memo:
            return "Memo";
        case FieldKind::Blob:
            return "Binary";
        case FieldKind::FormattedMemo:
            return "Formatted memo";
        case FieldKind::Ole:
            return "OLE";
        case FieldKind::Graphic:
            return "Graphic";
        case FieldKind::Time:
            return "Time";
        case FieldKind::Timestamp:
            return "Timestamp";
        case FieldKind::AutoInc:
            return "Autoincrement";
        case FieldKind::Bcd:
            return "BCD";
        case FieldKind::Bytes:
            return "Bytes";
    }
    // kind is one byte, so "type 0x" and two hex digits always fit in 16 characters.
    char code[16];
    std::snprintf(code, sizeof(code), "type 0x%02X", unsigned(kind));
    return code;
}

std::unique_ptr<Table> Table::Open(const std::filesystem::path& db,
                                   const std::optional<std::filesystem::path>& mb,
                                   std::string& error) {
    // Every error message below begins with the file's name.
    const std::string name = db.filename().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(db, ec)) {
        error = name + " is not a regular file";
        return nullptr;
    }
    const auto fileSize = std::filesystem::file_size(db, ec);
    // The constructor is private, hence the plain new. From here on, every early return lets the
    // destructor close whatever was already opened.
    std::unique_ptr<Table> table(new Table());
    table->file_ = std::fopen(db.c_str(), "rb");
    if (table->file_ == nullptr || ec) {
        error = name + " cannot be opened";
        return nullptr;
    }
    std::array<unsigned char, kFixedHeader> header{};
    if (fileSize < kFixedHeader ||
        std::fread(header.data(), 1, header.size(), table->file_) != header.size()) {
        error = name + " is too short for a Paradox table (" + std::to_string(fileSize) + " bytes)";
        return nullptr;
    }
    // The fixed part holds the record size at 0x00, the header size at 0x02, the file type at
    // 0x04, the block size in KiB at 0x05, the record count at 0x06 and the field count at 0x21. A
    // byte 4 at 0x05 gives blocks of 4096 bytes.
    const std::size_t recordSize = Little16(header, 0x00);
    const std::size_t headerSize = Little16(header, 0x02);
    const unsigned fileType = header[0x04];
    const std::size_t blockSize = std::size_t(header[0x05]) * 1024;
    const uint32_t records = Little32(header, 0x06);  // as the header counts them
    const unsigned fieldCount = Little16(header, 0x21);
    // Data tables only (keyed 0 or unkeyed 2), in blocks of 1..32 KiB.
    if ((fileType != 0 && fileType != 2) || recordSize == 0 || headerSize < kFixedHeader ||
        headerSize > fileSize || blockSize == 0 || blockSize > 32 * 1024 || fieldCount == 0 ||
        fieldCount > 255 || recordSize + kBlockHeader > blockSize) {
        // Among the checks above, the header must cover at least the fixed part and fit in the
        // file. Each block must hold its six-byte head and at least one record.
        error = name + " does not have a Paradox table's header";
        return nullptr;
    }
    // pxlib is given the header alone, its blocks' count and chain cleared: it walks a chain
    // without looking for loops, and the walk here does that.
    table->headerCopy_.resize(headerSize);
    // The fixed part was already read; the whole header is read again from the start.
    std::rewind(table->file_);
    if (std::fread(table->headerCopy_.data(), 1, headerSize, table->file_) != headerSize) {
        error = name + " cannot be read";
        return nullptr;
    }
    // Only the copy is cleared; firstBlock_ and headerRecords_ are taken later from the untouched
    // `header` array.
    for (std::size_t at : {0x06, 0x07, 0x08, 0x09, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11}) {
        table->headerCopy_[at] = '\0';  // records, blocks in use, first and last block
    }
    // headerCopy_ backs this stream, so it must not be resized while headerFile_ is open; the
    // destructor closes the stream before the members go.
    table->headerFile_ = fmemopen(table->headerCopy_.data(), headerSize, "rb");
    if (table->headerFile_ == nullptr) {
        error = name + ": its header cannot be handed to pxlib";
        return nullptr;
    }
    // The handler gets the address of errors_. The Table is on the heap and cannot be copied, so
    // that address stays valid for the document's life.
    pxdoc_t* doc =
        PX_new3(CollectError, nullptr, nullptr, nullptr, static_cast<void*>(&table->errors_));
    if (doc == nullptr) {
        error = name + ": pxlib cannot start";
        return nullptr;
    }
    table->doc_ = doc;
    doc->warnings = px_false;  // pxlib prints its warnings itself; the checks here say more
    // Whatever CollectError gathered is added to the message.
    if (PX_open_fp(doc, table->headerFile_) < 0) {
        error = name + " cannot be read as a Paradox table" +
                (table->errors_.empty() ? std::string() : ": " + table->errors_);
        return nullptr;
    }
    const pxhead_t* head = doc->px_head;
    std::size_t offset = 0;
    // Offsets add up the lengths. Fields of 10 (Alpha), 4 (Long) and 8 (Number) bytes sit at 0, 10
    // and 14, and the record is 22 bytes.
    for (int i = 0; i < PX_get_num_fields(doc); ++i) {
        const pxfield_t* field = PX_get_field(doc, i);
        // A length of zero or less is refused, so every offset lies past the one before.
        if (field == nullptr || field->px_flen <= 0) {
            error = name + ": field " + std::to_string(i + 1) + " cannot be read";
            return nullptr;
        }
        const auto kind = static_cast<FieldKind>(field->px_ftype);
        const std::string fieldName = field->px_fname != nullptr ? field->px_fname : "";
        // pxlib decodes a number into a variable of its own size, copying as many bytes as the
        // header says the field has: a damaged length would overrun its stack.
        if (const int size = FixedSize(kind); size != 0 && field->px_flen != size) {
            error = fmt::format("{}: field {} is {} of {} bytes, not {}", name, fieldName,
                                KindName(kind), field->px_flen, size);
            return nullptr;
        }
        // fields_ and offsets_ stay parallel; ReadNext indexes both by field number.
        table->fields_.push_back({fieldName, kind, field->px_flen});
        table->offsets_.push_back(static_cast<int>(offset));
        offset += static_cast<std::size_t>(field->px_flen);
    }
    // The summed lengths, pxlib's record size and the header's own record size must all agree, and
    // pxlib must have seen every field the header counts.
    if (offset != recordSize || static_cast<std::size_t>(head->px_recordsize) != recordSize ||
        table->fields_.size() != fieldCount) {
        error = name + ": its fields take " + std::to_string(offset) + " bytes, its records " +
                std::to_string(recordSize);
        return nullptr;
    }
    table->recordSize_ = recordSize;
    table->blockSize_ = blockSize;
    table->headerSize_ = headerSize;
    table->headerRecords_ = records;
    table->firstBlock_ = Little16(header, 0x0E);
    // Damage found by the walk does not make Open fail; it is only reported through Damage(), and
    // Records() counts what the walk found.
    table->WalkBlocks(fileSize);
    table->codePage_ = head->px_doscodepage;

    // The .mb file is loaded only when a memo field exists and a path is given; otherwise memo_
    // stays null and MemoValue receives nullptr.
    bool memo = false;
    for (const Field& field : table->fields_) {
        memo = memo || field.kind == FieldKind::Memo || field.kind == FieldKind::FormattedMemo;
    }
    if (memo && mb) {
        std::string why;
        std::optional<MemoFile> file = MemoFile::Load(*mb, why);
        if (!file) {
            error = name + ": " + why;
            return nullptr;
        }
        table->memo_ = std::make_unique<MemoFile>(std::move(*file));
    }
    return table;
}

// The document is closed before it is deleted, and the header stream pxlib read from is closed
// only after both.
Table::~Table() {
    if (doc_ != nullptr) {
        PX_close(Doc(doc_));
        PX_delete(Doc(doc_));
    }
    if (headerFile_ != nullptr) {
        std::fclose(headerFile_);
    }
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void Table::WalkBlocks(uint64_t fileSize) {
    // Block n (from 1) follows the header at (n - 1) block sizes; its first six bytes are the
    // next block's number, the previous one's, and the offset of its last record (negative
    // when it holds none).
    const uint64_t inFile = (fileSize - headerSize_ + blockSize_ - 1) / blockSize_;
    // inFile rounds up, so a partial last block still counts. With a 2048-byte header, 4096-byte
    // blocks and a file of 2048 + 3 × 4096 + 100 bytes, inFile is 4. Index 0 of visited is unused
    // because block numbers start at 1.
    std::vector<bool> visited(inFile + 1, false);
    // A first block of 0 means the table holds no blocks. The walk ends at a next number of 0 or
    // at the first damage found.
    for (uint64_t n = firstBlock_; n != 0;) {
        if (n > inFile) {
            damage_.push_back(fmt::format("block {} is outside the file", n));
            break;
        }
        if (visited[n]) {
            damage_.push_back(fmt::format("the chain of blocks comes back to block {}", n));
            break;
        }
        visited[n] = true;
        const uint64_t at = headerSize_ + (n - 1) * blockSize_;
        unsigned char head[kBlockHeader] = {};
        if (at + kBlockHeader > fileSize || std::fseek(file_, long(at), SEEK_SET) != 0 ||
            std::fread(head, 1, kBlockHeader, file_) != kBlockHeader) {
            damage_.push_back(fmt::format("block {} is cut off", n));
            break;
        }
        // last is read as a signed 16-bit value, so 0xFFFF becomes -1, which means the block is
        // empty.
        const uint64_t next = uint64_t(head[0] | head[1] << 8);
        const auto last = static_cast<int16_t>(head[4] | head[5] << 8);
        int count = 0;
        // last must be a whole number of records and leave the last record inside the block. With
        // 22-byte records and last 44, the block holds 3 records.
        if (last >= 0) {
            if (std::size_t(last) % recordSize_ != 0 ||
                std::size_t(last) + recordSize_ > blockSize_ - kBlockHeader) {
                damage_.push_back(fmt::format(
                    "block {} cannot hold the records it counts (last at byte {}); they are "
                    "left out",
                    n, last));
            } else {
                count = int(std::size_t(last) / recordSize_) + 1;
            }
        }
        // Counts the whole records from this block's data to the end of the file. The check above
        // keeps at + 6 within fileSize, so this cannot underflow.
        const uint64_t whole = (fileSize - at - kBlockHeader) / recordSize_;
        if (uint64_t(count) > whole) {
            damage_.push_back(
                fmt::format("block {} is cut off after {} of its {} records", n, whole, count));
            count = int(whole);
        }
        // Empty blocks are not kept, so every kept block has at least one record.
        if (count > 0) {
            blocks_.push_back({long(at + kBlockHeader), count});
            records_ += count;
        }
        n = next;
    }
    if (records_ != headerRecords_) {
        damage_.push_back(fmt::format("the header counts {} records, its blocks hold {}",
                                      headerRecords_, records_));
    }
}

// Each call takes one record and moves the position forward; after Records() calls, every further
// call fails with "there are no more records".
bool Table::ReadNext(std::vector<Value>& values, std::string& error) {
    pxdoc_t* doc = Doc(doc_);
    while (block_ < blocks_.size() && inBlock_ >= blocks_[block_].records) {
        ++block_;
        inBlock_ = 0;
    }
    if (block_ >= blocks_.size()) {
        error = "there are no more records";
        return false;
    }
    const Block& block = blocks_[block_];
    // A block's records are all read at once on its first record; the following calls take them
    // from blockBytes_.
    if (inBlock_ == 0) {
        blockBytes_.resize(std::size_t(block.records) * recordSize_);
        if (std::fseek(file_, block.offset, SEEK_SET) != 0 ||
            std::fread(blockBytes_.data(), 1, blockBytes_.size(), file_) != blockBytes_.size()) {
            inBlock_ = block.records;  // the block's records are lost; the next call goes on
            error = "the block's records cannot be read";
            return false;
        }
    }
    // inBlock_ moves on before the fields are decoded, so a memo failure below still leaves the
    // next call on the following record.
    char* record = blockBytes_.data() + std::size_t(inBlock_++) * recordSize_;
    // values is reused across calls; each element is reset to Null before it is filled.
    values.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        Value& v = values[i];
        v = Value{};
        char* data = record + offsets_[i];
        const int length = fields_[i].length;
        const FieldKind kind = fields_[i].kind;
        // A blank field is all zero bytes. pxlib tells that only for some types (a blank Long
        // reads as -2147483648), so every fixed-size field is looked at here first.
        const bool fixedSize = kind != FieldKind::Alpha && kind != FieldKind::Memo &&
                               kind != FieldKind::FormattedMemo && kind != FieldKind::Blob &&
                               kind != FieldKind::Bytes && kind != FieldKind::Ole &&
                               kind != FieldKind::Graphic;
        if (fixedSize && std::all_of(data, data + length, [](char c) { return c == '\0'; })) {
            continue;
        }
        switch (kind) {
            // Alpha stops at the first NUL or at the field's length. An empty text stays Null, and
            // the bytes are kept in the table's code page as they are.
            case FieldKind::Alpha: {
                std::size_t n = 0;
                while (n < std::size_t(length) && data[n] != '\0') {
                    ++n;
                }
                if (n > 0) {
                    v.kind = Value::Kind::Bytes;
                    v.bytes.assign(data, n);
                }
                break;
            }
            case FieldKind::Short: {
                short value = 0;
                // A value is set only when pxlib reports success; otherwise the field stays Null.
                if (PX_get_data_short(doc, data, length, &value) > 0) {
                    v.kind = Value::Kind::Integer;
                    v.integer = value;
                }
                break;
            }
            case FieldKind::Long:
            case FieldKind::AutoInc:
            case FieldKind::Date:
            case FieldKind::Time: {
                long value = 0;
                if (PX_get_data_long(doc, data, length, &value) > 0) {
                    v.kind = Value::Kind::Integer;
                    v.integer = value;
                }
                break;
            }
            case FieldKind::Logical: {
                char value = 0;
                if (PX_get_data_byte(doc, data, length, &value) > 0) {
                    v.kind = Value::Kind::Integer;
                    // Any nonzero logical byte becomes 1.
                    v.integer = value != 0 ? 1 : 0;
                }
                break;
            }
            case FieldKind::Number:
            case FieldKind::Currency:
            case FieldKind::Timestamp: {
                double value = 0;
                if (PX_get_data_double(doc, data, length, &value) > 0) {
                    v.kind = Value::Kind::Real;
                    v.real = value;
                }
                break;
            }
            case FieldKind::Memo:
            case FieldKind::FormattedMemo: {
                std::string why;
                std::optional<std::string> text =
                    MemoValue(std::string_view(data, std::size_t(length)), memo_.get(), why);
                if (!text) {
                    error = fields_[i].name + ": " + why;
                    return false;
                }
                // An empty memo stays Null, like an empty Alpha.
                if (!text->empty()) {
                    v.kind = Value::Kind::Bytes;
                    v.bytes = std::move(*text);
                }
                break;
            }
            default:
                // Kept as bytes; the conversion refuses what the office has no use for.
                v.kind = Value::Kind::Bytes;
                v.bytes.assign(data, std::size_t(length));
                break;
        }
    }
    return true;
}

}  // namespace miradel::paradox
