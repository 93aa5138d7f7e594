// miradel-sim: a whole office day in virtual time, with the money checks at its end.
//
//   miradel-sim [--booths N] [--hours H] [--seed S] [--clients PER_BOOTH_HOUR]
//               [--line-faults PER_HOUR] [--garbage PER_HOUR] [--collections N]
//               [--fiscal m130f|m114f] [--fiscal-faults PER_HOUR] [--lcd on|off]
//               [--kinds all|automatic] [--incoming PER_HOUR] [--around NUMBERS]
//               [--workdir DIR] [--report FILE]
//               [--crash-soak KILLS [--kill-ms MIN-MAX]]
//
// Prints a summary and every violated invariant; --report writes the same as JSON. Exit
// status: 0 every invariant held, 1 a violation, 2 bad usage or the office did not start.
//
// --crash-soak runs the days as separate processes killed at random moments (after MIN..MAX ms
// of wall time, 20..600 by default) and started again, with the money journal checked after
// every kill and each day's checks at its end, until KILLS kills are spent.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "CrashSoak.h"
#include "OfficeDay.h"

using namespace miradel::sim;

namespace {

// Prints the usage text to standard error and returns 2, the exit status for bad usage, so that
// every rejecting branch of the parser can simply `return Usage();`.
int Usage() {
    std::cerr
        << "usage: miradel-sim [--booths N] [--hours H] [--seed S] [--clients PER_BOOTH_HOUR]\n"
           "                   [--line-faults PER_HOUR] [--garbage PER_HOUR] "
           "[--collections N]\n"
           "                   [--fiscal m130f|m114f] [--fiscal-faults PER_HOUR]\n"
           "                   [--lcd on|off] [--kinds all|automatic] [--incoming PER_HOUR]\n"
           "                   [--around NUMBERS]\n"
           "                   [--workdir DIR] [--report FILE]\n"
           "                   [--crash-soak KILLS [--kill-ms MIN-MAX]]\n";
    return 2;
}

// Runs the crash soak once and turns its report into output and an exit status. Wall time is
// measured around the whole soak, so it includes every restart of the day's process. Returns 0
// when no violation was found, 1 when there was one, and 2 when the soak threw.
int RunSoak(const SoakOptions& soak, bool ownFolder) {
    const auto begun = std::chrono::steady_clock::now();
    SoakReport report;
    try {
        // Any exception from the soak is treated like an office that did not start: it is reported
        // on standard error and gives exit status 2, with no summary printed.
        report = RunCrashSoak(soak);
    } catch (const std::exception& e) {
        std::cerr << "miradel-sim: " << e.what() << "\n";
        return 2;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    std::printf(
        "crash soak: %d kills (and %d by the register right after a print, %d by the office as "
        "it handed money.pending over), %d stops by SIGTERM, %d runs, %d whole days of %d "
        "booths ended with every check, in %.1f s wall\n",
        report.kills, report.killedAtPrint, report.killedAtHandOver, report.stops, report.runs,
        report.daysCompleted, soak.day.booths, wall);
    for (const std::string& v : report.violations) {
        std::printf("VIOLATION: %s\n", v.c_str());
    }
    std::printf("violations %zu\n", report.violations.size());
    // The temporary folder is deleted only when this program created it and nothing was violated.
    // A folder given with --workdir, or one that holds a violation, is kept and its path is
    // printed so it can be inspected.
    if (ownFolder && report.violations.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(soak.day.folder, ec);
    } else {
        std::printf("working folder: %s\n", soak.day.folder.c_str());
    }
    return report.violations.empty() ? 0 : 1;
}

}  // namespace

// Reads the flags as flag-and-value pairs into DayOptions and SoakOptions, then adjusts and checks
// the combination, makes a working folder if none was given, and runs either the crash soak or one
// day.
int main(int argc, char** argv) {
    DayOptions options;
    std::string report;
    bool ownFolder = true;
    SoakOptions soak;
    bool soaking = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Every flag takes a value, so a flag in last position with nothing after it is bad
            // usage; the value is then consumed by advancing `i` a second time.
            if (i + 1 >= argc) {
                return Usage();
            }
            const std::string value = argv[++i];
            if (arg == "--booths") {
                // The std::stoi and std::stod calls throw on text that holds no number; the catch
                // below turns that into the usage message and status 2.
                options.booths = std::stoi(value);
            } else if (arg == "--hours") {
                options.hours = std::stod(value);
            } else if (arg == "--seed") {
                options.seed = std::stoull(value);
            } else if (arg == "--clients") {
                options.clientsPerBoothHour = std::stod(value);
            } else if (arg == "--line-faults") {
                options.lineFaultsPerHour = std::stod(value);
            } else if (arg == "--garbage") {
                options.garbagePerHour = std::stod(value);
            } else if (arg == "--collections") {
                options.collectionsPerDay = std::stod(value);
            } else if (arg == "--fiscal") {
                if (value == "m130f") {
                    // The plug-in path comes from a build-time macro; the register model keeps its
                    // default of kMercury130F.
                    options.fiscalEmulator = MIRADEL_M130F_EMULATOR;
                } else if (value == "m114f") {
                    options.fiscalEmulator = MIRADEL_M114F_EMULATOR;
                    // m114f must also switch the model, because with the 114.1Ф the desk prints X
                    // and Z reports.
                    options.fiscalModel = miradel::crash::RegisterModel::kMercury1141F;
                } else {
                    return Usage();
                }
            } else if (arg == "--fiscal-faults") {
                options.fiscalFaultsPerHour = std::stod(value);
            } else if (arg == "--around") {
                options.aroundNumbers = std::stoi(value);
            } else if (arg == "--workdir") {
                options.folder = value;
                // A folder the caller names is not owned by this run, so it is never removed at
                // the end.
                ownFolder = false;
            } else if (arg == "--report") {
                report = value;
            } else if (arg == "--kinds") {
                if (value != "all" && value != "automatic") {
                    return Usage();
                }
                options.everyKind = value == "all";
            } else if (arg == "--incoming") {
                options.incomingPerHour = std::stod(value);
            } else if (arg == "--lcd") {
                if (value != "on" && value != "off") {
                    return Usage();
                }
                options.lcdLine = value == "on";
            } else if (arg == "--crash-soak") {
                soak.kills = std::stoi(value);
                // A negative kill count leaves soaking off, so the run is a single ordinary day;
                // zero still selects the soak.
                soaking = soak.kills >= 0;
            } else if (arg == "--kill-ms") {
                // Parses a range written as "MIN-MAX", e.g. "50-300" gives 50 and 300. Both
                // numbers must be read, MIN must be at least 1 and MAX not below MIN, so "100-100"
                // is accepted.
                if (std::sscanf(value.c_str(), "%d-%d", &soak.minKillMs, &soak.maxKillMs) != 2 ||
                    soak.minKillMs < 1 || soak.maxKillMs < soak.minKillMs) {
                    return Usage();
                }
            } else {
                return Usage();
            }
        }
    } catch (const std::exception&) {
        return Usage();
    }
    // The clamp comes before the range check below. So `--booths 16 --around 5` runs with 15
    // booths instead of being refused, while `--booths 0` is still refused.
    if (options.aroundNumbers > 0) {
        options.booths = std::min(options.booths, 15);  // panel 16 is the dial-around line
        // The remote-line, universal and fax booths' positions include panel 16: a dial-around
        // day plays automatic booths beside its line.
        options.everyKind = false;
    }
    // Accepted ranges are 1 to 16 booths and more than 0 up to 24 opening hours.
    if (options.booths < 1 || options.booths > 16 || options.hours <= 0 || options.hours > 24 ||
        options.aroundNumbers < 0) {
        return Usage();
    }
    if (ownFolder) {
        // In memory where the machine has it: every save is synced to disk, and a day of
        // syncs on a disk would measure the disk, not the office.
        std::string pattern = std::filesystem::is_directory("/dev/shm")
                                  ? "/dev/shm/miradel-sim-XXXXXX"
                                  : "/tmp/miradel-sim-XXXXXX";
        // mkdtemp fills in the XXXXXX in place in the string's buffer, so `pattern` afterwards
        // holds the created folder's name.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return 2;
        }
        options.folder = pattern;
    }

    // The soak copies the options after the folder has been chosen, so its runs use the same
    // folder and the same cleanup rule. Kills right after a print are asked for only when a
    // register emulator was selected.
    if (soaking) {
        soak.day = options;
        soak.killAfterPrint = !options.fiscalEmulator.empty();
        return RunSoak(soak, ownFolder);
    }

    DayReport day;
    // Wall time covers only RunOfficeDay, not parsing or folder creation.
    const auto begun = std::chrono::steady_clock::now();
    try {
        day = RunOfficeDay(options);
    } catch (const std::exception& e) {
        std::cerr << "miradel-sim: " << e.what() << "\n";
        return 2;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    // On Linux, ru_maxrss is in kilobytes, so dividing it by 1024 below gives MiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    // Hours are simulatedMs / 3.6e6. The speed is simulated seconds per wall second: a 14-hour day
    // is 50,400,000 ms, that is 50,400 s, and if it runs in 12 s of wall time it prints 4200×.
    std::printf("%d booths, %.1f simulated hours in %.2f s wall (%.0f× real time), peak %ld MiB\n",
                options.booths, day.simulatedMs / 3.6e6, wall, day.simulatedMs / 1000.0 / wall,
                usage.ru_maxrss / 1024);
    std::printf(
        "clients %d, calls answered %d, billed %d (%lld s), refused advances %d, "
        "hang-ups mid-dial %d, unanswered %d, unpriced numbers %d, top-ups %d, "
        "settlements %d, collections %d, inductor turns %d, shift changes %d, "
        "dialled by tones %d, terminal screens %d\n",
        day.clients, day.calls, day.callsBilled, static_cast<long long>(day.billedSeconds),
        day.advancesRefused, day.midDialHangUps, day.unanswered, day.unpricedNumbers, day.topUps,
        day.settlements, day.collections, day.inductorTurns, day.shiftChanges, day.toneDialling,
        day.terminalScreens);
    // The dial-around figures are printed only when a dial-around line was played.
    if (options.aroundNumbers > 0) {
        std::printf("dial-around: numbers taken %d, attempts recorded %d, messages delivered %d\n",
                    day.aroundTaken, day.aroundRecorded, day.aroundDelivered);
    }
    std::printf(
        "universal and fax booths: rings %d, incoming talks %d, faxes in %d, page counts taken "
        "%d (refused %d), faxes settled %d for %.2f; outgoing talks on the remote-line, "
        "universal and fax booths %d\n",
        day.rings, day.incomingTalks, day.faxesIn, day.faxesRecorded, day.pageRefusals,
        day.faxesSettled, day.faxIncome / 100.0, day.talksOfOtherKinds);
    std::printf(
        "money: taken %.2f, charged %.2f, settled %.2f, held %.2f, collected %.2f; "
        "receipt documents %d\n",
        day.advancesTaken / 100.0, day.charged / 100.0, day.settled / 100.0, day.held / 100.0,
        day.collected / 100.0, day.receiptFiles);
    // The till's counters as the cash window names them.
    static const char* kCounters[] = {"Аванс АПП", "Аванс ЗС", "Факс",    "АПП",
                                      "ЗС",        "Платежи",  "Остаток", "Итого"};
    // All amounts are hundredths and are printed with two decimals. Every counter after the first
    // is preceded by a comma, which gives "till: Аванс АПП 0.00, Аванс ЗС …".
    std::printf("till:");
    for (int i = 0; i < 8; ++i) {
        std::printf("%s %s %.2f", i == 0 ? "" : ",", kCounters[i], day.till[i] / 100.0);
    }
    std::printf("\n");
    std::printf("answered talks by why they were billed or not:\n");
    // std::map iterates in key order, so the reasons come out sorted by their text and not by
    // count.
    for (const auto& [reason, count] : day.talkReasons) {
        std::printf("  %5d  %s\n", count, reason.c_str());
    }
    std::printf(
        "faults: line stops acknowledging %d, garbage bursts %d, register answers lost %d\n",
        day.lineFaults, day.garbageBursts, day.fiscalFaults);
    // The tape figures exist only when a register emulator was used, so without one this line is
    // left out.
    if (!options.fiscalEmulator.empty()) {
        std::printf(
            "fiscal: checks on the tape %d (annulled %d), printed %.2f; X reports %d, "
            "Z reports %d\n",
            day.fiscalChecks, day.fiscalAnnulled, day.fiscalPrinted / 100.0, day.xReports,
            day.zReports);
    }
    for (const std::string& refusal : day.deskRefusals) {
        std::printf("refused: %s\n", refusal.c_str());
    }
    for (const std::string& v : day.violations) {
        std::printf("VIOLATION: %s\n", v.c_str());
    }
    std::printf("%s\n", day.violations.empty() ? "every invariant held" : "invariants violated");
    if (!report.empty()) {
        // The JSON is written after the text summary and also carries the measured wall seconds.
        std::ofstream(report) << ReportJson(options, day, wall) << "\n";
    }
    // The cleanup rule is the same as in the soak: only an owned folder from a run with no
    // violation is deleted.
    if (ownFolder && day.violations.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(options.folder, ec);
    } else {
        std::printf("working folder: %s\n", options.folder.c_str());
    }
    // The exit status depends only on violations. Desk refusals are printed but do not change it.
    return day.violations.empty() ? 0 : 1;
}
