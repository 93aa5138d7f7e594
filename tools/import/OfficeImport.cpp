/*
 * Brings an old office folder into a working folder: its Paradox tables into the two SQLite
 * stores, APPD and APPZ, then its own files copied byte for byte. ImportOffice first refuses a bad
 * source or target, a running office, or a target that already holds rows or different files
 * unless append is set. It then imports each store's tables in one transaction per store, through
 * TableImport. Each table is opened, planned, has its indexes dropped, has its rows converted and
 * inserted, and has its indexes made again. Unpaid RETSUMMA balances are counted in the old table
 * and in the store before and after. All progress goes through `out`.
 */
#include "OfficeImport.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "ParadoxTable.h"
#include "RowConversion.h"
#include "app/channel/SingleInstance.h"
#include "cashdesk/AmountText.h"
#include "common/AtomicFile.h"
#include "common/Cp1251.h"
#include "store/Connection.h"
#include "store/StoreError.h"
#include "store/TableCatalogue.h"

namespace miradel::import {

namespace {

namespace fs = std::filesystem;
using Out = std::function<void(const std::string&)>;

// The old office's own files the new one reads, by the names it reads them under. The state
// files first: they are the office's money and booths.
constexpr const char* kStateFiles[] = {"app.cfg", "kabin.cfg", "kassa.dat"};
// Copied after the state files, in this order.
constexpr const char* kOtherFiles[] = {"ticket.cfg", "avans.cfg",  "incass.cfg", "lcd.cfg",
                                       "prefix.dat", "year.dat",   "ravans.cfg", "retsumma.cfg",
                                       "entfax.cfg", "repfax.cfg", "repzak.cfg", "hround.cfg",
                                       "rpay.cfg",   "reppay.cfg", "rkabin.cfg", "report.cfg",
                                       "repstr.cfg", "hdop.log",   "app.log"};

// Only ASCII letters change; other bytes, such as names in other encodings, pass through.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

// The old folder's regular files by their names in lower case: a Windows folder's names come
// in any case (INFO.DB, Info.db, APP.CFG).
std::map<std::string, fs::path> FilesOf(const fs::path& folder) {
    // A folder that cannot be listed gives an empty or partial map, and entries whose type cannot
    // be read are skipped. When two names differ only in case, emplace keeps the one listed first.
    std::map<std::string, fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code typeError;
        if (entry.is_regular_file(typeError)) {
            files.emplace(Lower(entry.path().filename().string()), entry.path());
        }
    }
    return files;
}

// "kz_.dat" (7 characters) is excluded by the length check; "kz_1.dat" is taken.
bool TariffFile(const std::string& lower) {
    // kz_N.dat and zt_N.dat, one pair per tariff zone file.
    return (lower.rfind("kz_", 0) == 0 || lower.rfind("zt_", 0) == 0) && lower.size() > 7 &&
           lower.substr(lower.size() - 4) == ".dat";
}

// The office files of the old folder: its name for each, and where it is.
std::vector<std::pair<std::string, fs::path>> OfficeFiles(
    const std::map<std::string, fs::path>& files) {
    // State files come first, then the others, then tariff files in name order (the map's order),
    // under their lower-case names.
    std::vector<std::pair<std::string, fs::path>> found;
    for (const char* name : kStateFiles) {
        if (auto it = files.find(name); it != files.end()) {
            found.emplace_back(name, it->second);
        }
    }
    for (const char* name : kOtherFiles) {
        if (auto it = files.find(name); it != files.end()) {
            found.emplace_back(name, it->second);
        }
    }
    for (const auto& [lower, path] : files) {
        if (TariffFile(lower)) {
            found.emplace_back(lower, path);
        }
    }
    return found;
}

std::optional<std::string> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Files made by root in a folder that belongs to someone else (the service's miradel user)
// are given to the folder's owner, so the office can write them.
void GiveToFolderOwner(const fs::path& folder, const fs::path& file) {
    struct stat owner {};
    // Only when running as root and the folder belongs to someone other than root. A failed chown
    // is ignored.
    if (::geteuid() != 0 || ::stat(folder.c_str(), &owner) != 0 || owner.st_uid == 0) {
        return;
    }
    [[maybe_unused]] const int ignored = ::chown(file.c_str(), owner.st_uid, owner.st_gid);
}

// Rows in every table of a database file that is already there (none for a missing file).
std::vector<std::pair<std::string, int64_t>> RowsIn(const fs::path& folder, Alias alias) {
    std::vector<std::pair<std::string, int64_t>> rows;
    std::error_code ec;
    // A missing file gives no rows and is not created, since it is opened read-only only when it
    // exists.
    if (!fs::exists(folder / DatabaseFileName(alias), ec)) {
        return rows;
    }
    Connection connection(folder, alias, OpenMode::ReadOnly);
    auto lock = connection.Lock();
    SQLite::Statement tables(connection.Db(),
                             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                             "LIKE 'sqlite_%' ORDER BY name");
    while (tables.executeStep()) {
        const std::string name = tables.getColumn(0).getString();
        const int64_t count =
            connection.Db().execAndGet("SELECT count(*) FROM " + QuoteName(name)).getInt64();
        if (count > 0) {
            rows.emplace_back(name, count);
        }
    }
    return rows;
}

// A row is unpaid when FLAG is null or 0. A null amount still counts the row but adds 0.
UnpaidBalances Unpaid(Connection& appd) {
    UnpaidBalances unpaid;
    auto lock = appd.Lock();
    SQLite::Statement rows(appd.Db(),
                           "SELECT RET_SUMMA FROM RETSUMMA WHERE FLAG IS NULL OR "
                           "FLAG = 0");
    while (rows.executeStep()) {
        ++unpaid.count;
        const SQLite::Column amount = rows.getColumn(0);
        unpaid.sum += amount.isNull() ? 0 : UnclaimedAmount(amount.getString());
    }
    return unpaid;
}

std::string Money(int64_t hundredths) {
    const int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    // The sign is written apart from the magnitude, so -150 becomes "-1.50".
    return fmt::format("{}{}.{:02}", hundredths < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

std::string Figures(const UnpaidBalances& u) {
    return fmt::format("{} for {}", u.count, Money(u.sum));
}

// One table of the old office into its twin of the store, inside the caller's transaction.
class TableImport {
  public:
    TableImport(const TableDef& def, Connection& store, bool append, ImportResult& result,
                const Out& out)
        : def_(def), store_(store), append_(append), result_(result), out_(out) {}

    void Run(const std::map<std::string, fs::path>& files) {
        // The counts entry is added first, so every catalogue table appears in the result, even
        // when it is missing or fails.
        TableCounts& counts = result_.tables.emplace_back();
        counts.table = std::string(def_.name);
        const std::string stem = Lower(std::string(def_.name));
        const auto db = files.find(stem + ".db");
        if (db == files.end()) {
            out_(fmt::format("{}: not in the old office, nothing to bring", def_.name));
            return;
        }
        counts.found = true;
        std::optional<fs::path> mb;
        // The .mb file is optional; without it Table::Open gets nullopt.
        if (auto it = files.find(stem + ".mb"); it != files.end()) {
            mb = it->second;
        }
        std::string error;
        std::unique_ptr<paradox::Table> table = paradox::Table::Open(db->second, mb, error);
        if (!table) {
            Fail(counts, error);
            return;
        }
        const TablePlan plan = PlanTable(def_, table->Fields());
        if (!plan.refusal.empty()) {
            Fail(counts, db->second.filename().string() + ": " + plan.refusal);
            return;
        }
        for (const std::string& note : plan.notes) {
            out_(fmt::format("{}: {}", def_.name, note));
        }
        // Code page 0 or 1251 is read without a note.
        if (table->CodePage() != 0 && table->CodePage() != 1251) {
            out_(
                fmt::format("{}: the table says code page {}; its texts are read as "
                            "Windows-1251, the office's",
                            def_.name, table->CodePage()));
        }
        for (const std::string& damage : table->Damage()) {
            Problem(fmt::format("{}: {}", def_.name, damage));
        }
        Prepare(plan);
        // The indexes are made again once the rows are in: one sort each instead of a
        // million scattered updates (inside the transaction, so a failure keeps them as they
        // were).
        for (const IndexDef& index : def_.indexes) {
            store_.Db().exec("DROP INDEX IF EXISTS " + QuoteName(index.name));
        }
        std::vector<paradox::Value> values;
        for (int64_t i = 0; i < table->Records(); ++i) {
            const std::string where = fmt::format("{} record {}", def_.name, i + 1);
            // A record that cannot be read is skipped and the next one tried; it is not counted as
            // read.
            if (!table->ReadNext(values, error)) {
                Problem(where + ": " + error);
                continue;
            }
            ++counts.read;
            CountUnpaid(plan, values);
            std::string problem;
            const auto row = ConvertRow(plan, values, problem);
            if (!row) {
                Problem(where + ": " + problem);
                continue;
            }
            // A refused row counts as a problem but does not end the transaction.
            if (Insert(*row, problem)) {
                ++counts.written;
            } else {
                Problem(where + ": " + problem);
            }
        }
        for (const std::string& sql : CreateIndexSql(def_, def_.name)) {
            store_.Db().exec(sql);
        }
        out_(fmt::format("{}: {} read, {} written", def_.name, counts.read, counts.written));
        if (def_.name == "RETSUMMA") {
            out_(fmt::format("RETSUMMA: unpaid unclaimed balances of the old office: {}",
                             Figures(result_.unpaidOld)));
        }
    }

  private:
    void Problem(const std::string& line) {
        ++result_.problems;
        out_(line);
    }
    void Fail(TableCounts& counts, const std::string& why) {
        counts.failed = true;
        Problem(fmt::format("{}: not brought: {}", def_.name, why));
    }

    void Prepare(const TablePlan& plan) {
        std::string columns;
        std::string marks;
        for (std::size_t i = 0; i < def_.fields.size(); ++i) {
            // Appended rows get the store's next numbers; an empty store keeps the old ones.
            if (append_ && def_.fields[i].type == FieldType::AutoInc) {
                continue;
            }
            columns += (columns.empty() ? "" : ", ") + QuoteName(def_.fields[i].name);
            marks += marks.empty() ? "?" : ", ?";
            bound_.push_back(i);
        }
        (void)plan;
        insert_ = std::make_unique<SQLite::Statement>(
            store_.Db(),
            fmt::format("INSERT INTO {} ({}) VALUES ({})", QuoteName(def_.name), columns, marks));
    }

    bool Insert(const std::vector<StoredValue>& row, std::string& problem) {
        try {
            // Reset before binding again, so one prepared statement serves every row. The row is
            // indexed by catalogue field, so it must hold all the fields.
            insert_->reset();
            for (std::size_t k = 0; k < bound_.size(); ++k) {
                const StoredValue& value = row[bound_[k]];
                const int index = static_cast<int>(k) + 1;
                // int64 binds as an integer, a string as text, and any other alternative as NULL.
                if (const auto* n = std::get_if<int64_t>(&value)) {
                    insert_->bind(index, *n);
                } else if (const auto* text = std::get_if<std::string>(&value)) {
                    insert_->bind(index, *text);
                } else {
                    insert_->bind(index);
                }
            }
            insert_->exec();
            return true;
        } catch (const SQLite::Exception& error) {
            // A row the store refuses (two records with one AUTO number): only that row.
            problem = std::string("the store refuses it: ") + error.what();
            return false;
        }
    }

    // The old office's unpaid balances, from every record read, whether or not it converts.
    void CountUnpaid(const TablePlan& plan, const std::vector<paradox::Value>& values) {
        if (def_.name != "RETSUMMA") {
            return;
        }
        auto source = [&](std::string_view field) -> const paradox::Value* {
            const int at = def_.FieldIndex(field);
            // A catalogue field goes through plan.sources to a record value; -1 at either step
            // gives nullptr.
            const int index = at < 0 ? -1 : plan.sources[std::size_t(at)];
            return index < 0 ? nullptr : &values[std::size_t(index)];
        };
        const paradox::Value* flag = source("FLAG");
        // Any other FLAG kind, or a nonzero integer, counts as paid.
        const bool unpaid = flag == nullptr || flag->kind == paradox::Value::Kind::Null ||
                            (flag->kind == paradox::Value::Kind::Integer && flag->integer == 0);
        if (!unpaid) {
            return;
        }
        const paradox::Value* amount = source("RET_SUMMA");
        ++result_.unpaidOld.count;
        // The amount is converted from CP1251 before it is parsed. A non-byte amount still counts
        // the record but adds nothing.
        if (amount != nullptr && amount->kind == paradox::Value::Kind::Bytes) {
            result_.unpaidOld.sum += UnclaimedAmount(Cp1251ToUtf8(amount->bytes));
        }
    }

    const TableDef& def_;
    Connection& store_;
    bool append_;
    ImportResult& result_;
    const Out& out_;
    std::vector<std::size_t> bound_;  // the catalogue fields the INSERT binds, in order
    std::unique_ptr<SQLite::Statement> insert_;
};

// Whether the working folder may take the old office: false with the reasons written out.
bool MayImport(const ImportOptions& options,
               const std::vector<std::pair<std::string, fs::path>>& officeFiles, const Out& out) {
    bool may = true;
    // Every reason is written before refusing, not just the first.
    for (Alias alias : {Alias::APPD, Alias::APPZ}) {
        const auto rows = RowsIn(options.target, alias);
        if (rows.empty() || options.append) {
            continue;
        }
        std::string list;
        for (const auto& [table, count] : rows) {
            list += fmt::format("{}{} {}", list.empty() ? "" : ", ", table, count);
        }
        out(
            fmt::format("refused: {} already holds rows ({}); --append adds the old office's "
                        "rows to them",
                        (options.target / DatabaseFileName(alias)).string(), list));
        may = false;
    }
    // Files are not copied in append mode, so they are not compared.
    if (options.append) {
        return may;
    }
    for (const auto& [name, path] : officeFiles) {
        std::error_code ec;
        const fs::path there = options.target / name;
        if (!fs::exists(there, ec)) {
            continue;
        }
        // Both sides are compared as optionals: two unreadable files count as equal, and one
        // unreadable file counts as different.
        if (ReadBytes(there) != ReadBytes(path)) {
            out(
                fmt::format("refused: {} is already there and differs from the old office's; "
                            "move it away, or bring only the tables with --append",
                            there.string()));
            may = false;
        }
    }
    return may;
}

void CopyFiles(const ImportOptions& options,
               const std::vector<std::pair<std::string, fs::path>>& officeFiles,
               ImportResult& result, const Out& out) {
    if (options.append) {
        if (!officeFiles.empty()) {
            out("files: not copied (--append keeps the working folder's own)");
        }
        return;
    }
    for (const auto& [name, path] : officeFiles) {
        const fs::path there = options.target / name;
        const std::optional<std::string> bytes = ReadBytes(path);
        std::string error = bytes ? std::string() : "cannot be read";
        std::error_code ec;
        // A file already there is not written again. MayImport has found it equal to the old one,
        // and it is reported as copied with the source's size.
        if (bytes && !fs::exists(there, ec)) {
            // An empty string means the write succeeded.
            error = WriteFileAtomically(there, std::vector<uint8_t>(bytes->begin(), bytes->end()));
            GiveToFolderOwner(options.target, there);
        }
        if (!error.empty()) {
            ++result.problems;
            out(fmt::format("{}: not copied: {}", name, error));
        } else {
            out(fmt::format("{}: copied ({} bytes)", name, bytes->size()));
        }
    }
}

}  // namespace

int64_t UnclaimedAmount(const std::string& text) {
    // An amount that cannot be read counts as 0.
    return ReadAmount(text).value_or(0);
}

ImportResult ImportOffice(const ImportOptions& options, const Out& out) {
    ImportResult result;
    std::error_code ec;
    if (!fs::is_directory(options.source, ec)) {
        out("refused: " + options.source.string() + " is not a folder");
        result.refused = true;
        return result;
    }
    fs::create_directories(options.target, ec);
    if (!fs::is_directory(options.target, ec)) {
        out("refused: the working folder " + options.target.string() + " cannot be made");
        result.refused = true;
        return result;
    }
    // An error comparing the two folders counts as not the same folder.
    if (fs::equivalent(options.source, options.target, ec)) {
        out("refused: the old office and the working folder are the same folder");
        result.refused = true;
        return result;
    }
    // The claim lives until ImportOffice returns, covering the whole import.
    SingleInstance claim;
    if (claim.ClaimFolder(options.target) == SingleInstance::Claim::kAlreadyRunning) {
        out("refused: an office runs in " + options.target.string() + "; stop it first");
        result.refused = true;
        return result;
    }
    const std::map<std::string, fs::path> files = FilesOf(options.source);
    const auto officeFiles = OfficeFiles(files);
    try {
        if (!MayImport(options, officeFiles, out)) {
            result.refused = true;
            return result;
        }
        // Remembered before the connections create the files, so only files made here are given to
        // the folder's owner.
        bool created[2] = {};
        for (Alias alias : {Alias::APPD, Alias::APPZ}) {
            created[int(alias)] = !fs::exists(options.target / DatabaseFileName(alias), ec);
        }
        Connection appd(options.target, Alias::APPD, OpenMode::CreateIfMissing);
        Connection appz(options.target, Alias::APPZ, OpenMode::CreateIfMissing);
        // Taken before any table is written, to compare with the count afterwards.
        result.unpaidBefore = Unpaid(appd);
        out(fmt::format("unpaid unclaimed balances here before the import: {}",
                        Figures(result.unpaidBefore)));
        // One transaction per store. A throw rolls back only the current store's transaction: APPD
        // stays committed when APPZ fails.
        for (Connection* store : {&appd, &appz}) {
            auto lock = store->Lock();
            // A large page cache: a million rows are written in one transaction.
            store->Db().exec("PRAGMA cache_size = -65536");
            // IMMEDIATE takes the write lock at the start, before any table is read.
            SQLite::Transaction transaction(store->Db(), SQLite::TransactionBehavior::IMMEDIATE);
            for (const TableDef* def : TablesOf(store->alias())) {
                TableImport(*def, *store, options.append, result, out).Run(files);
            }
            transaction.commit();
        }
        result.unpaidAfter = Unpaid(appd);
        for (Alias alias : {Alias::APPD, Alias::APPZ}) {
            if (created[int(alias)]) {
                GiveToFolderOwner(options.target, options.target / DatabaseFileName(alias));
            }
        }
    } catch (const SQLite::Exception& error) {
        ++result.problems;
        out(fmt::format("failed: the store: {}; nothing of that database was written",
                        error.getErrorStr()));
        return result;
    } catch (const StoreError& error) {
        ++result.problems;
        out(fmt::format("failed: {}", error.what()));
        return result;
    }
    // Reached only after both stores are committed; a store failure returns before any file is
    // copied.
    CopyFiles(options, officeFiles, result, out);
    out(fmt::format("unpaid unclaimed balances: old office {}; this office before {}, after {}{}",
                    Figures(result.unpaidOld), Figures(result.unpaidBefore),
                    Figures(result.unpaidAfter),
                    result.BalancesArrived() ? ": all arrived" : ": NOT ALL ARRIVED"));
    return result;
}

}  // namespace miradel::import
