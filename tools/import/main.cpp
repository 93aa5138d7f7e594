// miradel-import: brings an old office's Paradox tables and files into a working folder.

#include <chrono>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "OfficeImport.h"
#include "common/InstallLayout.h"
#include "common/WorkingFolder.h"

namespace {

// These are the statuses the usage text promises: 0 when every record arrived, 1 when something
// did not or the import was refused, 2 for bad usage.
constexpr int kExitArrived = 0;
constexpr int kExitNotAll = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage =
    "usage: miradel-import --from OLD_FOLDER [--to WORKING_FOLDER] [--append]\n"
    "       miradel-import --version | --help\n"
    "\n"
    "Brings an old office into a working folder: the Paradox tables of its catalogue (INFO.db,\n"
    "AVANSINFO.db, RETSUMMA.db, REFER.db, NS.DB, … with their .mb memo files) into new\n"
    "APPD.sqlite and APPZ.sqlite, texts from Windows-1251 and Paradox dates and times into the\n"
    "store's forms; and its own files (app.cfg, kabin.cfg, kassa.dat, the texts, tariffs,\n"
    "report settings and logs) copied as they are. The old folder is only read.\n"
    "Without --to the working folder is the office's own: the service's /var/lib/miradel when\n"
    "STATE_DIRECTORY says so, else $XDG_DATA_HOME/miradel/office. A working folder that already\n"
    "holds an office (rows in its databases, or its own files that differ) is refused;\n"
    "--append adds the old tables' rows to its databases and keeps its files. An office must\n"
    "not run in the folder meanwhile (stop the service: systemctl stop miradel).\n"
    "Prints each table's records read and written, every record not brought with the reason,\n"
    "the files copied, and the count and sum of the unpaid unclaimed balances of the old\n"
    "office and of the working folder before and after.\n"
    "Exit status: 0 everything arrived, 1 something did not or the import was refused, 2 bad\n"
    "usage.\n";

// Writes the message and the full usage to stderr and returns the usage status, so callers can
// return its result directly.
int UsageError(std::string_view message) {
    std::cerr << "miradel-import: " << message << "\n" << kUsage;
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    miradel::import::ImportOptions options;
    // Arguments are handled left to right. --help or --version ends the run with status 0 as soon
    // as it is reached, but an unknown argument placed before it fails first. A repeated --from or
    // --to keeps the last folder.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kExitArrived;
        }
        if (arg == "--version") {
            std::cout << "miradel-import " << miradel::ProgramVersion() << "\n";
            return kExitArrived;
        }
        if (arg == "--append") {
            options.append = true;
        } else if (arg == "--from" || arg == "--to") {
            // A missing or empty folder after --from or --to is refused, so an empty path from the
            // command line never reaches ImportOptions. The folder argument is consumed by the ++i
            // below.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return UsageError(arg + " needs a folder");
            }
            (arg == "--from" ? options.source : options.target) = args[++i];
        } else {
            return UsageError("unknown argument " + arg);
        }
    }
    if (options.source.empty()) {
        return UsageError("give the old office's folder with --from");
    }
    if (options.target.empty()) {
        options.target = miradel::DefaultOfficeFolder();
    }
    std::cout << "miradel-import: " << options.source.string() << " -> " << options.target.string()
              << (options.append ? " (append)" : "") << std::endl;
    const auto started = std::chrono::steady_clock::now();
    const miradel::import::ImportResult result = miradel::import::ImportOffice(
        options, [](const std::string& line) { std::cout << line << std::endl; });
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
    // A refused import exits with 1 and skips the timing line.
    if (result.refused) {
        std::cout << "nothing was written" << std::endl;
        return kExitNotAll;
    }
    // The elapsed time is cut down to tenths, not rounded: 3.47 s prints as 3.4. Any problem count
    // gives status 1 even though the import finished.
    std::cout << (result.Clean()
                      ? "done"
                      : "done with problems: " + std::to_string(result.problems) + " (see above)")
              << " in " << static_cast<int64_t>(seconds.count() * 10) / 10.0 << " s" << std::endl;
    return result.Clean() ? kExitArrived : kExitNotAll;
}
