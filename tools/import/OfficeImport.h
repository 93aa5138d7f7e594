#pragma once
// Bringing an old office's tables and files into a working folder: the fifteen Paradox tables
// of its catalogue into a new APPD.sqlite and APPZ.sqlite, and its own files (the state files
// app.cfg, kabin.cfg, kassa.dat, the texts, tariffs, report settings and logs) copied as they
// are. The source folder is only read.
//
// Into a working folder that already holds an office (rows in its databases, or files of its
// own that differ from the old office's) nothing is written unless `append` is set; then the
// tables' rows are added to its own (autoincrement numbers given anew) and its files are kept.
// Each database is written in one transaction: a failure leaves it as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace miradel::import {

struct ImportOptions {
    std::filesystem::path source;  // the old office's folder (its .db tables and files)
    std::filesystem::path target;  // the working folder
    bool append = false;
};

// The unpaid unclaimed balances (RETSUMMA rows with FLAG 0): how many and their sum, in
// hundredths, read as the cash window reads them.
struct UnpaidBalances {
    int64_t count = 0;
    int64_t sum = 0;
    friend bool operator==(const UnpaidBalances&, const UnpaidBalances&) = default;
};

struct TableCounts {
    std::string table;
    bool found = false;  // the old office has the table
    int64_t read = 0;    // records read from it
    int64_t written = 0;
    bool failed = false;  // the table could not be read or converted at all
};

struct ImportResult {
    bool refused = false;  // nothing was written (see the lines why)
    std::vector<TableCounts> tables;
    int64_t problems = 0;         // records not brought, tables not read, files not copied
    UnpaidBalances unpaidOld;     // in the old office's RETSUMMA
    UnpaidBalances unpaidBefore;  // in the working folder's store before the import
    UnpaidBalances unpaidAfter;   // and after it

    // Every unpaid balance of the old office arrived, and none was lost or made.
    bool BalancesArrived() const {
        return unpaidAfter.count == unpaidBefore.count + unpaidOld.count &&
               unpaidAfter.sum == unpaidBefore.sum + unpaidOld.sum;
    }
    bool Clean() const { return !refused && problems == 0 && BalancesArrived(); }
};

// Runs the import; every line of its report goes to `out` as it comes (the tables' counts,
// each record not brought with its reason, the files, the balances).
ImportResult ImportOffice(const ImportOptions& options,
                          const std::function<void(const std::string&)>& out);

// The money text of the office's tables ("12.05") in hundredths, as the cash window reads it:
// text that is no amount counts 0.
int64_t UnclaimedAmount(const std::string& text);

}  // namespace miradel::import
