/*
 * Turns a PendingJournal into a self-checking byte image and back, and saves, loads and removes
 * the file that holds it. Writer appends fixed-width little-endian fields to a growing buffer.
 * Reader walks a byte range with a sticky failure flag, so a run of reads can be checked once with
 * Ok(). Encoding always writes the third format: the magic, the revision, each unit's records and
 * money moves, the money state, then a checksum over everything before it. Decoding picks the
 * format from the magic and verifies the checksum before parsing anything. It refuses the whole
 * file on an unknown kind, a rejected record, move or talk, a truncation, or trailing bytes.
 */
#include "store/PendingJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/AtomicFile.h"
#include "common/LittleEndian.h"

namespace miradel {

namespace {

// The first format had no unit ids and no revision; the second has both; the third writes
// each row as an open record (its table, and its fields by name and kind) and each talk's
// booth kind. The first two wrote the office's four kinds of row in fixed layouts, and every
// talk was an automatic booth's.
enum class Format { kFirst = 1, kSecond = 2, kThird = 3 };
constexpr char kMagicFirst[8] = {'M', 'R', 'D', 'P', 'E', 'N', 'D', '1'};
constexpr char kMagicSecond[8] = {'M', 'R', 'D', 'P', 'E', 'N', 'D', '2'};
// This is the only magic EncodePendingJournal writes; the other two are recognised on reading
// only. All three have the same length, which DecodePendingJournal relies on when it compares
// sizeof kMagic bytes against each of them.
constexpr char kMagic[8] = {'M', 'R', 'D', 'P', 'E', 'N', 'D', '3'};
constexpr std::size_t kMaxPendingBytes = 64u << 20;  // far beyond any real backlog
// Upper bound on any count or byte length read from the file. Reader::Count fails the read above
// it, so a damaged length cannot drive a huge allocation or a long loop.
constexpr uint32_t kMaxCount = 1u << 20;

// The fixed layouts of the first two formats.
enum LegacyRow : uint8_t { kRowCall = 1, kRowAdvance = 2, kRowUnclaimed = 3, kRowPrintJob = 4 };

// Hashes exactly the range given. The encoder runs it over the magic and body, and the decoder
// over everything but the final four bytes, so both must cover the same range.
uint32_t Checksum(const uint8_t* data, std::size_t size) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 16777619u;
    }
    return hash;
}

// Each value goes out at a fixed width through WriteI32. Strings and byte arrays are prefixed with
// their length as a 32-bit count.
class Writer {
  public:
    void I32(int32_t v) {
        uint8_t b[4];
        WriteI32(b, v);
        out_.insert(out_.end(), b, b + 4);
    }
    // Writes the low word first, then the high word, matching Reader::I64. The unsigned shift
    // keeps the high half exact for negative values.
    void I64(int64_t v) {
        I32(static_cast<int32_t>(v));
        I32(static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
    }
    void U8(uint8_t v) { out_.push_back(v); }
    void Bytes(const std::vector<uint8_t>& bytes) {
        I32(static_cast<int32_t>(bytes.size()));
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    void Text(const std::string& text) {
        I32(static_cast<int32_t>(text.size()));
        out_.insert(out_.end(), text.begin(), text.end());
    }
    // Writes eight 32-bit fields in this fixed order. Reader::When reads them back in the same
    // order, so the two lists must change together.
    void When(const LocalDateTime& t) {
        for (int v :
             {t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths, t.weekday}) {
            I32(v);
        }
    }
    std::vector<uint8_t>& Out() { return out_; }

  private:
    std::vector<uint8_t> out_;
};

// Every read goes through Need. After the first failure, every later read returns zero or empty
// without moving, so callers may read a whole group and test Ok() once.
class Reader {
  public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Ok() const { return ok_; }
    int32_t I32() {
        if (!Need(4)) {
            return 0;
        }
        const int32_t v = ReadI32(data_ + at_);
        at_ += 4;
        return v;
    }
    int64_t I64() {
        const auto low = static_cast<uint32_t>(I32());
        const auto high = static_cast<uint32_t>(I32());
        return static_cast<int64_t>((uint64_t{high} << 32) | low);
    }
    uint8_t U8() {
        if (!Need(1)) {
            return 0;
        }
        return data_[at_++];
    }
    uint32_t Count() {
        const int32_t n = I32();
        // A negative count, or one above kMaxCount, marks the reader failed and yields 0, which
        // ends any loop driven by it.
        if (n < 0 || static_cast<uint32_t>(n) > kMaxCount) {
            ok_ = false;
            return 0;
        }
        return static_cast<uint32_t>(n);
    }
    std::vector<uint8_t> Bytes() {
        // The length comes from Count, so it is at most kMaxCount before Need checks it against
        // the bytes left.
        const uint32_t n = Count();
        if (!Need(n)) {
            return {};
        }
        std::vector<uint8_t> v(data_ + at_, data_ + at_ + n);
        at_ += n;
        return v;
    }
    std::string Text() {
        const std::vector<uint8_t> v = Bytes();
        return std::string(v.begin(), v.end());
    }
    LocalDateTime When() {
        LocalDateTime t;
        for (int* v : {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, &t.hundredths,
                       &t.weekday}) {
            *v = I32();
        }
        return t;
    }
    // Used after Ok() to refuse trailing bytes; it is true only when every byte of the range was
    // consumed.
    bool AtEnd() const { return at_ == size_; }

  private:
    bool Need(std::size_t n) {
        // at_ never passes size_, so size_ - at_ cannot wrap. Comparing it with n avoids forming
        // the sum at_ + n.
        if (!ok_ || size_ - at_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Writes a count, then for each field its name, its kind byte and a payload that depends on the
// kind; ReadFields mirrors this and must stay in step. Money goes out as its 32-bit amount only,
// and dates and times as three 32-bit numbers each.
void WriteFields(Writer& w, const std::vector<RecordField>& fields) {
    w.I32(static_cast<int32_t>(fields.size()));
    for (const RecordField& f : fields) {
        w.Text(f.name);
        w.U8(static_cast<uint8_t>(KindOf(f.value)));
        switch (KindOf(f.value)) {
            case RecordValueKind::kInteger:
                w.I64(std::get<int64_t>(f.value));
                break;
            case RecordValueKind::kMoney:
                w.I32(std::get<RecordMoney>(f.value).amount);
                break;
            case RecordValueKind::kText:
                w.Text(std::get<std::string>(f.value));
                break;
            case RecordValueKind::kDate: {
                const RecordDate& d = std::get<RecordDate>(f.value);
                w.I32(d.year);
                w.I32(d.month);
                w.I32(d.day);
                break;
            }
            case RecordValueKind::kTime: {
                const RecordTime& t = std::get<RecordTime>(f.value);
                w.I32(t.hour);
                w.I32(t.minute);
                w.I32(t.second);
                break;
            }
            case RecordValueKind::kBytes:
                w.Bytes(std::get<RecordBytes>(f.value));
                break;
        }
    }
}

// A record is its action byte, its table name, its fields and then its key fields, in that order.
void WriteRecord(Writer& w, const JournalRecord& record) {
    w.U8(static_cast<uint8_t>(record.action));
    w.Text(record.table);
    WriteFields(w, record.fields);
    WriteFields(w, record.key);
}

// Nothing for a kind of value no office writes.
std::optional<std::vector<RecordField>> ReadFields(Reader& r) {
    std::vector<RecordField> fields;
    const uint32_t count = r.Count();
    // The loop also stops as soon as the reader fails, so a corrupt count cannot spin through
    // empty reads.
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        RecordField f;
        f.name = r.Text();
        switch (static_cast<RecordValueKind>(r.U8())) {
            case RecordValueKind::kInteger:
                f.value = r.I64();
                break;
            case RecordValueKind::kMoney:
                f.value = RecordMoney{r.I32()};
                break;
            case RecordValueKind::kText:
                f.value = r.Text();
                break;
            case RecordValueKind::kDate: {
                RecordDate d;
                d.year = r.I32();
                d.month = r.I32();
                d.day = r.I32();
                f.value = d;
                break;
            }
            case RecordValueKind::kTime: {
                RecordTime t;
                t.hour = r.I32();
                t.minute = r.I32();
                t.second = r.I32();
                f.value = t;
                break;
            }
            case RecordValueKind::kBytes:
                f.value = r.Bytes();
                break;
            default:
                // When the kind byte itself could not be read, the reader has already failed. The
                // fields so far go back, and the decoder's final Ok() check reports a truncation
                // rather than an unknown kind.
                if (!r.Ok()) {
                    return fields;  // cut short: the caller reports it
                }
                return std::nullopt;
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

std::optional<JournalRecord> ReadRecord(Reader& r) {
    JournalRecord record;
    const uint8_t action = r.U8();
    // Only insert and update are accepted; any other action byte leaves the record unreadable for
    // the caller.
    if (action != static_cast<uint8_t>(RecordAction::kInsert) &&
        action != static_cast<uint8_t>(RecordAction::kUpdate)) {
        return std::nullopt;
    }
    record.action = static_cast<RecordAction>(action);
    record.table = r.Text();
    auto fields = ReadFields(r);
    if (!fields) {
        return std::nullopt;
    }
    record.fields = std::move(*fields);
    auto key = ReadFields(r);
    if (!key) {
        return std::nullopt;
    }
    record.key = std::move(*key);
    return record;
}

// A row of the first two formats, as the record it is.
std::optional<JournalRecord> ReadLegacyRow(Reader& r) {
    // Each case reads its row's fields in the fixed order the older formats wrote them, then makes
    // an open record with RecordOf. Booth and operator numbers were stored as 32-bit values and
    // are narrowed to 16 bits here.
    switch (r.U8()) {
        case kRowCall: {
            CallRow c;
            c.call.boothNumber = static_cast<int16_t>(r.I32());
            c.call.dialled = r.Text();
            c.call.durationSeconds = r.I32();
            c.call.charge = r.I32();
            c.call.start = r.When();
            c.ticket = r.I32();
            c.operatorNumber = static_cast<int16_t>(r.I32());
            c.advance = r.I32();
            c.rest = r.I32();
            c.tariff = r.I32();
            return RecordOf(c);
        }
        case kRowAdvance: {
            AdvanceLogRow a;
            a.ticket = r.I32();
            a.amount = r.I32();
            a.flag = static_cast<int16_t>(r.I32());
            a.operatorNumber = static_cast<int16_t>(r.I32());
            a.when = r.When();
            return RecordOf(a);
        }
        case kRowUnclaimed: {
            UnclaimedRow u;
            u.ticket = r.I32();
            u.balance = r.I32();
            u.advance = r.I32();
            u.boothNumber = static_cast<int16_t>(r.I32());
            u.operatorNumber = static_cast<int16_t>(r.I32());
            u.when = r.When();
            return RecordOf(u);
        }
        case kRowPrintJob: {
            PrintJobRow p;
            p.id = r.I64();
            p.ticket = r.I32();
            p.document = r.Bytes();
            return RecordOf(p);
        }
        default:
            return std::nullopt;
    }
}

// Writes the fields in the order ReadMove reads them; the panel and booth number go out widened to
// 32 bits.
void WriteMove(Writer& w, const MoneyMove& m) {
    w.U8(static_cast<uint8_t>(m.kind));
    w.I32(m.panel);
    w.I32(m.boothNumber);
    w.I32(m.ticket);
    w.I32(m.amount);
    w.When(m.when);
}

// The kind as read, checked by the caller (MoneyMoveProblem).
MoneyMove ReadMove(Reader& r) {
    MoneyMove m;
    m.kind = static_cast<MoneyMoveKind>(r.U8());
    m.panel = static_cast<int16_t>(r.I32());
    m.boothNumber = static_cast<int16_t>(r.I32());
    m.ticket = r.I32();
    m.amount = r.I32();
    m.when = r.When();
    return m;
}

// Same order as ReadRunning: the flat flag is a single byte, and the booth kind comes last as the
// 32-bit code from KindCode.
void WriteRunning(Writer& w, const RunningCall& c) {
    w.I32(c.panel);
    w.I32(c.boothNumber);
    w.I32(c.ticket);
    w.Text(c.digits);
    w.I32(c.tariff);
    w.I32(c.elapsed);
    w.I32(c.remaining);
    w.U8(c.flat ? 1 : 0);
    w.I32(c.numberLength);
    w.I32(c.advanceLeft);
    w.I32(c.advanceTaken);
    w.I32(c.operatorNumber);
    w.When(c.start);
    w.I32(KindCode(c.kind));
}

// The format matters only for the last field, since files before the third format carry no booth
// kind.
RunningCall ReadRunning(Reader& r, Format format) {
    RunningCall c;
    c.panel = static_cast<int16_t>(r.I32());
    c.boothNumber = static_cast<int16_t>(r.I32());
    c.ticket = r.I32();
    c.digits = r.Text();
    c.tariff = r.I32();
    c.elapsed = r.I32();
    c.remaining = r.I32();
    c.flat = r.U8() != 0;
    c.numberLength = r.I32();
    c.advanceLeft = r.I32();
    c.advanceTaken = r.I32();
    c.operatorNumber = static_cast<int16_t>(r.I32());
    c.start = r.When();
    // An unknown code is kept as read, for RunningCallProblem to refuse.
    c.kind = format == Format::kThird ? static_cast<BoothKind>(r.I32()) : BoothKind::kAvtomat;
    return c;
}

}  // namespace

std::vector<uint8_t> EncodePendingJournal(const PendingJournal& pending) {
    Writer w;
    // Counts are written as 32-bit values ahead of their items.
    w.Out().insert(w.Out().end(), kMagic, kMagic + sizeof kMagic);
    w.I64(pending.revision);
    w.I32(static_cast<int32_t>(pending.units.size()));
    for (const JournalUnit& unit : pending.units) {
        w.I64(unit.id);
        w.I32(static_cast<int32_t>(unit.rows.size()));
        for (const JournalRecord& row : unit.rows) {
            WriteRecord(w, row);
        }
        w.I32(static_cast<int32_t>(unit.moves.size()));
        for (const MoneyMove& move : unit.moves) {
            WriteMove(w, move);
        }
    }
    const MoneyState& s = pending.state;
    w.Bytes(s.kassa);
    w.Bytes(s.kabin);
    w.I32(static_cast<int32_t>(s.counters.size()));
    // Each counter goes out as an offset and value pair, in the order the state holds them.
    for (const auto& [offset, value] : s.counters) {
        w.I32(offset);
        w.I32(value);
    }
    w.I32(static_cast<int32_t>(s.running.size()));
    for (const RunningCall& c : s.running) {
        WriteRunning(w, c);
    }
    // The checksum covers the buffer as it stands, magic included, and becomes its final four
    // bytes.
    const uint32_t sum = Checksum(w.Out().data(), w.Out().size());
    w.I32(static_cast<int32_t>(sum));
    // Moves the finished buffer out of the Writer instead of copying it.
    return std::move(w.Out());
}

std::optional<PendingJournal> DecodePendingJournal(const std::vector<uint8_t>& bytes,
                                                   std::string& error) {
    std::optional<Format> format;
    // Anything shorter than the magic plus the checksum cannot be a journal. It falls through with
    // no format and gets the not-a-journal error.
    if (bytes.size() >= sizeof kMagic + 4) {
        for (const auto& [magic, which] :
             {std::pair{kMagicFirst, Format::kFirst}, std::pair{kMagicSecond, Format::kSecond},
              std::pair{kMagic, Format::kThird}}) {
            if (std::memcmp(bytes.data(), magic, sizeof kMagic) == 0) {
                format = which;
            }
        }
    }
    if (!format) {
        error = "это не журнал отложенных движений денег";
        return std::nullopt;
    }
    const bool first = *format == Format::kFirst;
    // The size is at least 12 here, so body is at least the magic's length. For example, a 12-byte
    // file whose checksum matches has an empty body: its first read fails, and the final check
    // reports the file as cut short.
    const std::size_t body = bytes.size() - 4;
    // Checked before any parsing, so a damaged file is refused before any of its fields is used.
    if (static_cast<uint32_t>(ReadI32(bytes.data() + body)) != Checksum(bytes.data(), body)) {
        error = "контрольная сумма не совпадает: файл поврежден";
        return std::nullopt;
    }
    // The Reader covers the body only: the magic has already been matched, and the trailing
    // checksum is not part of it.
    Reader r(bytes.data() + sizeof kMagic, body - sizeof kMagic);
    PendingJournal pending;
    pending.revision = first ? kUnknownRevision : r.I64();
    const uint32_t units = r.Count();
    for (uint32_t u = 0; u < units && r.Ok(); ++u) {
        JournalUnit unit;
        unit.id = first ? 0 : r.I64();
        // Only a negative id is refused; first-format units all carry 0.
        if (unit.id < 0) {
            error = "отрицательный номер движения";
            return std::nullopt;
        }
        const uint32_t rows = r.Count();
        for (uint32_t i = 0; i < rows && r.Ok(); ++i) {
            // Third-format files hold open records, while the two older formats hold fixed rows
            // that are converted to records here.
            auto row = *format == Format::kThird ? ReadRecord(r) : ReadLegacyRow(r);
            if (!row) {
                error = "неизвестный вид записи";
                return std::nullopt;
            }
            // A record the catalogue does not take would hold up every movement after it.
            if (const std::string problem = JournalRecordProblem(*row);
                r.Ok() && !problem.empty()) {
                // Reached only while the reader is still sound. A row cut short is reported
                // instead by the truncation check after the loops.
                error = "запись не подходит к таблице: " + problem;
                return std::nullopt;
            }
            unit.rows.push_back(std::move(*row));
        }
        const uint32_t moves = r.Count();
        for (uint32_t i = 0; i < moves && r.Ok(); ++i) {
            // Each move is checked as soon as it is read; as with rows, a move cut short is left
            // to the final truncation check.
            unit.moves.push_back(ReadMove(r));
            if (const std::string problem = MoneyMoveProblem(unit.moves.back());
                r.Ok() && !problem.empty()) {
                error = problem;
                return std::nullopt;
            }
        }
        pending.units.push_back(std::move(unit));
    }
    MoneyState& s = pending.state;
    // The state follows all units. If a read failed earlier, these come back empty and the failure
    // is caught at the end.
    s.kassa = r.Bytes();
    s.kabin = r.Bytes();
    const uint32_t counters = r.Count();
    for (uint32_t i = 0; i < counters && r.Ok(); ++i) {
        // The offset is read in its own statement because the evaluation order of the two
        // emplace_back arguments is unspecified.
        const int32_t offset = r.I32();
        s.counters.emplace_back(offset, r.I32());
    }
    const uint32_t running = r.Count();
    for (uint32_t i = 0; i < running && r.Ok(); ++i) {
        s.running.push_back(ReadRunning(r, *format));
        if (const std::string problem = RunningCallProblem(s.running.back());
            r.Ok() && !problem.empty()) {
            error = problem;
            return std::nullopt;
        }
    }
    // A failed Ok() covers every short read above, and a false AtEnd() covers bytes left over
    // after the last talk.
    if (!r.Ok() || !r.AtEnd()) {
        error = "файл оборван или содержит лишние данные";
        return std::nullopt;
    }
    return pending;
}

std::string SavePendingJournal(const std::filesystem::path& folder, const PendingJournal& pending) {
    // The journal is encoded in memory first. The result of WriteFileAtomically is returned
    // unchanged: empty on success.
    return WriteFileAtomically(folder / kPendingJournalName, EncodePendingJournal(pending));
}

std::string RemovePendingJournal(const std::filesystem::path& folder,
                                 const std::function<void()>& removed) {
    const std::filesystem::path path = folder / kPendingJournalName;
    // A missing file (ENOENT) counts as removed, so removing twice is not an error. errno is read
    // here before any other call can change it.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return "Ошибка удаления файла " + path.string() + ": " + std::strerror(errno);
    }
    if (removed) {
        // Runs once the name is gone, before the folder sync.
        removed();
    }
    // Until the folder is synced, a power cut may bring the file back: harmless, since its
    // units and state are known for old ones, so a folder that cannot be synced (a file system
    // that refuses it) is left to the system rather than have the removal tried for ever.
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to open or sync the directory is not reported; the function still returns success.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

PendingLoad LoadPendingJournal(const std::filesystem::path& folder) {
    PendingLoad load;
    const std::filesystem::path path = folder / kPendingJournalName;
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link at this name is refused as not a
    // regular file.
    const auto status = std::filesystem::symlink_status(path, ec);
    // An error from the status query is treated like a missing file: the load comes back with
    // neither a journal nor an error.
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        return load;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        load.error = "Вместо файла " + path.string() + " - не обычный файл";
        return load;
    }
    // The size is checked before reading, so a file over kMaxPendingBytes is never read into
    // memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxPendingBytes) {
        load.error = ec ? "Ошибка проверки файла " + path.string() + ": " + ec.message()
                        : "Файл " + path.string() + " слишком большой";
        return load;
    }
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        load.error = "Ошибка чтения файла " + path.string();
        return load;
    }
    std::string error;
    load.pending = DecodePendingJournal(*bytes, error);
    if (!load.pending) {
        // The decoder's reason is prefixed with the file's path.
        load.error = path.string() + ": " + error;
    }
    return load;
}

}  // namespace miradel
