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

std::string EmulatorFile(RegisterModel model, const char* suffix) {
    return std::string(model == RegisterModel::kMercury130F ? "m130f-emu" : "m114f-emu") + suffix;
}

std::vector<std::string> CheckFiscal(const std::filesystem::path& folder, FiscalFigures& figures,
                                     RegisterModel model) {
    const bool m114 = model == RegisterModel::kMercury1141F;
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
                    // The 130Ф takes the line's charge, the 114.1Ф a price and a quantity.
                    const double sale = m114 ? static_cast<double>(r.price) * r.quantity
                                             : static_cast<double>(r.amount);
                    total += std::llround(sale * 100.0);
                }
            });
            if (check) {
                ++figures.settlementJobs;
                figures.journalTotal += total;
            }
        }
    }
    std::ifstream tape(folder / EmulatorFile(model, ".tape"));
    static const std::regex header(R"(^ЧЕК \d{4})");
    static const std::regex sum(R"(^ИТОГ\s+=(\d+)\.(\d\d))");
    // A check counts once the register printed its fiscal sign ("ФП") and did not annul it.
    // The emulator writes its tape line by line and its state after the operation, so a kill
    // in between leaves a check on the paper that the register never took: without its sign
    // when cut before the close (and printed again under the same number), or annulled at the
    // next start when cut after it. Neither is a document.
    static const std::regex annulledNumber(R"(^ЧЕК (\d{4}) АННУЛИРОВАН)");
    static const std::regex number(R"(ЧЕК (\d{4}))");
    static const std::regex sales(R"(^ПРОДАЖИ\s+=(\d+)\.(\d\d))");
    int checkNumber = -1;
    int lastNumber = -2;
    bool lastCounted = false;
    int64_t lastTotal = 0;
    int64_t sinceZ = 0;
    std::string report;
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
        if (m114) {
            // The 114.1Ф prints a check whole when it closes, its fiscal sign last; an
            // annulled one never reaches the tape but its own line. When the office was killed
            // after the check reached the paper but before the register took it as closed, the
            // register annuls it at the next start: the check above with the same number is
            // no document.
            if (std::regex_search(line, m, annulledNumber)) {
                ++figures.annulled;
                if (std::stoi(m[1]) == lastNumber && lastCounted) {
                    --figures.checks;
                    figures.printedTotal -= lastTotal;
                    sinceZ -= lastTotal;
                    lastCounted = false;
                }
            } else if (line == "ФП") {
                ++figures.checks;
                figures.printedTotal += checkTotal;
                sinceZ += checkTotal;
                lastTotal = checkTotal;
                lastNumber = checkNumber;
                lastCounted = true;
                checkTotal = 0;
            } else if (std::regex_search(line, m, number)) {
                checkNumber = std::stoi(m[1]);
            } else if (std::regex_search(line, m, sum)) {
                checkTotal = std::stoll(m[1]) * 100 + std::stoll(m[2]);
            } else if (line.rfind("X-ОТЧЕТ", 0) == 0 || line.rfind("Z-ОТЧЕТ", 0) == 0) {
                report = line.substr(0, line.find(' '));
            } else if (!report.empty() && std::regex_search(line, m, sales)) {
                // The register's own books: its day's sales are the checks on its tape.
                const int64_t booked = std::stoll(m[1]) * 100 + std::stoll(m[2]);
                if (booked != sinceZ) {
                    problems.push_back(
                        fmt::format("the register's {} books sales of {} but its checks total {}",
                                    report, booked, sinceZ));
                }
                if (report == "Z-ОТЧЕТ") {
                    sinceZ = 0;
                }
                report.clear();
            }
            continue;
        }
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
    if (!m114) {
        endCheck();
    }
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
