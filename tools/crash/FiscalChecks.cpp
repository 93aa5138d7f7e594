#include "FiscalChecks.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <thread>

#include "printing/DocumentCodec.h"

namespace miradel::crash {

namespace {

int UnfinishedJobs(const std::filesystem::path& folder) {
    try {
        SQLite::Database db(folder / "APPD.sqlite", SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM PRINTJOB WHERE STATE IN (0, 1)").getInt();
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

bool WaitForPrintJobs(const std::filesystem::path& folder, int tenths) {
    for (int i = 0;; ++i) {
        if (UnfinishedJobs(folder) == 0) {
            return true;
        }
        if (i >= tenths) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::vector<std::string> CheckFiscal(const std::filesystem::path& folder, FiscalFigures& figures) {
    std::vector<std::string> problems;
    SQLite::Database db(folder / "APPD.sqlite", SQLite::OPEN_READONLY);
    {
        SQLite::Statement left(db, "SELECT ID, STATE FROM PRINTJOB WHERE STATE IN (0, 1, 3)");
        while (left.executeStep()) {
            problems.push_back(fmt::format("fiscal document {} was never printed (state {})",
                                           left.getColumn(0).getInt64(),
                                           left.getColumn(1).getInt()));
        }
    }
    {
        SQLite::Statement done(db, "SELECT DOC FROM PRINTJOB WHERE STATE = 2");
        while (done.executeStep()) {
            const auto* p = static_cast<const uint8_t*>(done.getColumn(0).getBlob());
            const std::vector<uint8_t> bytes(p, p + done.getColumn(0).getBytes());
            const std::optional<CheckQueue> document = DecodeDocument(bytes);
            if (!document) {
                problems.push_back("a printed fiscal document cannot be read back");
                continue;
            }
            bool check = false;
            int64_t total = 0;
            document->ForEach([&](const DataCheck& r) {
                check = check || r.command == kCheckClose;
                if (r.command == kCheckSale) {
                    total += std::llround(static_cast<double>(r.amount) * 100.0);
                }
            });
            if (check) {
                ++figures.settlementJobs;
                figures.journalTotal += total;
            }
        }
    }
    std::ifstream tape(folder / "m130f-emu.tape");
    static const std::regex header(R"(^ЧЕК \d{4})");
    static const std::regex sum(R"(^ИТОГ\s+=(\d+)\.(\d\d))");
    // A check counts once the register printed its fiscal sign ("ФП") and did not annul it.
    // The emulator writes its tape line by line and its state after the operation, so a kill
    // in between leaves a check on the paper that the register never took: without its sign
    // when cut before the close (and printed again under the same number), or annulled at the
    // next start when cut after it. Neither is a document.
    bool inCheck = false;
    bool signed_ = false;
    bool annulled = false;
    int64_t checkTotal = 0;
    const auto endCheck = [&] {
        if (inCheck && signed_ && !annulled) {
            ++figures.checks;
            figures.printedTotal += checkTotal;
        }
        inCheck = signed_ = annulled = false;
        checkTotal = 0;
    };
    for (std::string line; std::getline(tape, line);) {
        std::smatch m;
        if (std::regex_search(line, header)) {
            endCheck();
            inCheck = true;
        } else if (line.rfind("ЧЕК АННУЛИРОВАН", 0) == 0) {
            ++figures.annulled;
            annulled = true;
        } else if (line.rfind("ФП ", 0) == 0) {
            signed_ = true;
        } else if (std::regex_search(line, m, sum)) {
            checkTotal = std::stoll(m[1]) * 100 + std::stoll(m[2]);
        }
    }
    endCheck();
    if (figures.checks != figures.settlementJobs) {
        problems.push_back(
            fmt::format("{} settlement checks on the tape for {} settlement "
                        "documents printed",
                        figures.checks, figures.settlementJobs));
    }
    if (figures.printedTotal != figures.journalTotal) {
        problems.push_back(
            fmt::format("the checks on the tape total {} but the settlement "
                        "documents {}",
                        figures.printedTotal, figures.journalTotal));
    }
    return problems;
}

}  // namespace miradel::crash
