/*
 * Writes Paradox tables through pxlib. ParadoxFieldsOf maps catalogue field definitions to Paradox
 * kinds and lengths. Writer::Create opens the table, on disk or in an fmemopen buffer when a
 * memory bound is given, and sizes one record buffer as the sum of the field lengths. Append packs
 * each row into that buffer field by field and hands it to pxlib. The destructor closes the
 * document and, for an in-memory table, copies the bytes written to the real path.
 */
#include "ParadoxWriter.h"

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cstring>

namespace miradel::paradox {

namespace {

// The header keeps the document as void* so pxlib's types stay out of it; this recovers the
// pxdoc_t.
pxdoc_t* Doc(void* doc) {
    return static_cast<pxdoc_t*>(doc);
}

// Error handler given to PX_new3 that discards pxlib's messages, so failures are seen only through
// return values.
void Quiet(pxdoc_t*, int, const char*, void*) {}

}  // namespace

// Integers, dates and times get fixed Paradox widths; only Alpha and Memo take the catalogue
// width, so a Str of width 30 becomes Alpha 30.
std::vector<Field> ParadoxFieldsOf(const TableDef& table) {
    std::vector<Field> fields;
    for (const FieldDef& f : table.fields) {
        const std::string name(f.name);
        switch (f.type) {
            case FieldType::AutoInc:
                fields.push_back({name, FieldKind::AutoInc, 4});
                break;
            case FieldType::Int16:
                fields.push_back({name, FieldKind::Short, 2});
                break;
            case FieldType::Int32:
                fields.push_back({name, FieldKind::Long, 4});
                break;
            case FieldType::Str:
                fields.push_back({name, FieldKind::Alpha, f.width});
                break;
            case FieldType::Date:
                fields.push_back({name, FieldKind::Date, 4});
                break;
            case FieldType::Time:
                fields.push_back({name, FieldKind::Time, 4});
                break;
            case FieldType::Memo:
                fields.push_back({name, FieldKind::Memo, f.width});
                break;
        }
    }
    return fields;
}

std::unique_ptr<Writer> Writer::Create(const std::filesystem::path& db,
                                       const std::vector<Field>& fields, std::string& error,
                                       std::size_t memoryBound) {
    std::unique_ptr<Writer> writer(new Writer());
    writer->path_ = db;
    pxdoc_t* doc = PX_new3(Quiet, nullptr, nullptr, nullptr, nullptr);
    writer->doc_ = doc;
    // pxlib keeps the field list and frees it with the document: it is allocated its way.
    auto* list = static_cast<pxfield_t*>(
        doc->malloc(doc, sizeof(pxfield_t) * fields.size(), "Paradox fields"));
    // The sum of field lengths is the layout Append fills, with fields back to back in this order;
    // for example Short 2 + Alpha 20 + Long 4 gives a 26-byte record.
    std::size_t recordSize = 0;
    bool memo = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        list[i].px_fname = PX_strdup(doc, fields[i].name.c_str());
        // The kind's enumerator value is passed to pxlib as the field type code.
        list[i].px_ftype = static_cast<char>(fields[i].kind);
        list[i].px_flen = fields[i].length;
        list[i].px_fdc = 0;
        recordSize += std::size_t(fields[i].length);
        memo = memo || fields[i].kind == FieldKind::Memo;
    }
    if (memoryBound > 0) {
        writer->memory_.resize(memoryBound);
        // The buffer is fixed at memoryBound bytes. If fmemopen fails and leaves memoryFile_ null,
        // the check below refuses the table rather than writing to the disk file.
        writer->memoryFile_ = fmemopen(writer->memory_.data(), memoryBound, "w+");
    }
    const int created = writer->memoryFile_ != nullptr
                            ? PX_create_fp(doc, list, static_cast<int>(fields.size()),
                                           writer->memoryFile_, pxfFileTypNonIndexDB)
                            : PX_create_file(doc, list, static_cast<int>(fields.size()), db.c_str(),
                                             pxfFileTypNonIndexDB);
    if ((memoryBound > 0 && writer->memoryFile_ == nullptr) || created < 0) {
        error = "pxlib cannot create " + db.string();
        return nullptr;
    }
    // The code page is set after creation, to match the Windows-1251 bytes that callers pass in.
    PX_set_value(doc, "codepage", 1251);
    // The memo file sits beside the table with the .mb extension, and it stays on disk even when
    // the table itself is built in memory.
    if (memo &&
        PX_set_blob_file(doc, std::filesystem::path(db).replace_extension(".mb").c_str()) < 0) {
        error = "pxlib cannot create the memo file of " + db.string();
        return nullptr;
    }
    writer->fields_ = fields;
    writer->record_.resize(recordSize);
    return writer;
}

// Order matters here. PX_close finishes the table through the stream before its size is taken, and
// fclose flushes the fmemopen buffer into memory_ before memory_ is copied out. Only the ftell
// size is written, not the whole bound.
Writer::~Writer() {
    if (doc_ != nullptr) {
        PX_close(Doc(doc_));
        PX_delete(Doc(doc_));
    }
    if (memoryFile_ != nullptr) {
        std::fseek(memoryFile_, 0, SEEK_END);
        const long size = std::ftell(memoryFile_);
        std::fclose(memoryFile_);
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (out != nullptr) {
            std::fwrite(memory_.data(), 1, static_cast<std::size_t>(std::max(size, 0L)), out);
            std::fclose(out);
        }
    }
}

bool Writer::Append(const std::vector<Value>& values) {
    pxdoc_t* doc = Doc(doc_);
    std::fill(record_.begin(), record_.end(), '\0');  // every field empty to begin with
    char* data = record_.data();
    // Values beyond the field count are ignored, and fields beyond the value count keep their zero
    // bytes. data advances by each field's length whether or not a value was written, which keeps
    // later fields at their offsets.
    for (std::size_t i = 0; i < fields_.size() && i < values.size(); ++i) {
        const Value& v = values[i];
        const int length = fields_[i].length;
        if (v.kind != Value::Kind::Null) {
            switch (fields_[i].kind) {
                case FieldKind::Alpha: {
                    std::string text = v.bytes;
                    PX_put_data_alpha(doc, data, length, text.data());
                    break;
                }
                case FieldKind::Short:
                    PX_put_data_short(doc, data, length, static_cast<short>(v.integer));
                    break;
                case FieldKind::Logical:
                    PX_put_data_byte(doc, data, length, static_cast<char>(v.integer));
                    break;
                case FieldKind::Number:
                case FieldKind::Currency:
                case FieldKind::Timestamp:
                    PX_put_data_double(doc, data, length, v.real);
                    break;
                case FieldKind::Memo:
                case FieldKind::FormattedMemo: {
                    std::string text = v.bytes;
                    // A failed memo write abandons the record before PX_put_record, so nothing is
                    // appended.
                    if (PX_put_data_blob(doc, data, length, text.data(),
                                         static_cast<int>(text.size())) < 0) {
                        return false;
                    }
                    break;
                }
                // Raw bytes are cut to the field length; a shorter value leaves the rest of the
                // field zeroed.
                case FieldKind::Bytes:
                    std::memcpy(data, v.bytes.data(),
                                std::min<std::size_t>(v.bytes.size(), length));
                    break;
                default:  // Long, AutoInc, Date, Time
                    PX_put_data_long(doc, data, length, static_cast<int>(v.integer));
                    break;
            }
        }
        data += length;
    }
    return PX_put_record(doc, record_.data()) >= 0;
}

}  // namespace miradel::paradox
