// miradel-crash: kills a busy headless office at random moments and proves that no money and
// no record is lost. The booth controller simulator plays clients on all 16 booths over a
// pseudo-terminal (the last three a remote-line, a universal and a fax booth) while this tool, as
// the operator, takes advances, tops them up and settles booths through the office's control
// socket. At a random moment the office is killed with SIGKILL (one life in four: stopped with
// SIGTERM, which must end it cleanly, with the state files equal to the journal) and started again.
// One life in five the tool holds the database locked for a few seconds, so that movements go to
// money.pending, and the office kills itself when the database takes them back
// (MIRADEL_JOURNAL_FAULT), after the commit or after the file's unlink. After the last kill the
// office is started once more, stopped with SIGTERM, and the folder is checked: the till balances,
// the state files match the money journal, every acknowledged movement is there exactly once, every
// billed call is in the call table and in the till, and the money taken equals the money charged,
// paid back and still held.
#include <fmt/format.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "ControlClient.h"
#include "FiscalChecks.h"
#include "Invariants.h"
#include "KabSim.h"
#include "OfficeProcess.h"
#include "PseudoTerminal.h"
#include "common/AtomicFile.h"
#include "common/Scheduler.h"
#include "simulators/demo/DemoFolder.h"
#include "state/AppConfig.h"
#include "state/AppConfigFields.h"

namespace miradel::crash {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "qzr40316258";

struct Options {
    int kills = 200;
    unsigned seed = 1;
    std::string program;
    std::string workdir;
    int minMs = 200;   // earliest kill after the office is up
    int maxMs = 8000;  // latest
    bool verbose = false;
    int booths = 16;       // the clients play on panels 1..booths
    std::string fiscal;    // "m130f": receipts on the 130Ф emulator, killed mid-print too
    std::string emulator;  // its plug-in; by default beside the program's lib folder
};

constexpr const char* kUsage =
    "usage: miradel-crash [--kills N] [--seed S] [--program PATH] [--workdir DIR]\n"
    "                     [--min-ms MS] [--max-ms MS] [--booths N]\n"
    "                     [--fiscal m130f [--emulator PATH]]\n"
    "                     [--verbose]\n";

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (arg == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (!(v = value())) {
            return std::nullopt;
        }
        try {
            if (arg == "--kills") {
                o.kills = std::stoi(*v);
            } else if (arg == "--seed") {
                o.seed = static_cast<unsigned>(std::stoul(*v));
            } else if (arg == "--program") {
                o.program = *v;
            } else if (arg == "--workdir") {
                o.workdir = *v;
            } else if (arg == "--min-ms") {
                o.minMs = std::stoi(*v);
            } else if (arg == "--max-ms") {
                o.maxMs = std::stoi(*v);
            } else if (arg == "--booths") {
                o.booths = std::stoi(*v);
            } else if (arg == "--fiscal" && *v == "m130f") {
                o.fiscal = *v;
            } else if (arg == "--emulator") {
                o.emulator = *v;
            } else {
                return std::nullopt;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (o.kills < 0 || o.minMs < 0 || o.maxMs < o.minMs || o.booths < 1 || o.booths > 16) {
        return std::nullopt;
    }
    return o;
}

// The clients in the booths, as the simulator plays them.
class Booths {
  public:
    Booths(kabsim::KabSim& sim, RealScheduler& scheduler) : sim_(sim), scheduler_(scheduler) {}
    void Lift(int line) {
        Post([this, line] { sim_.Lift(line); });
    }
    void HangUp(int line) {
        Post([this, line] { sim_.HangUp(line); });
    }
    void Dial(int line, int digit) {
        Post([this, line, digit] { sim_.Dial(line, digit); });
    }
    void Answer(int line) {
        Post([this, line] { sim_.Answer(line); });
    }

  private:
    void Post(std::function<void()> work) { scheduler_.Post(std::move(work)); }
    kabsim::KabSim& sim_;
    RealScheduler& scheduler_;
};

enum class Client { kAway, kSwitchedOn, kDialling, kTalking };

struct BoothModel {
    Client client = Client::kAway;
    int32_t receipt = 0;
    int talks = 0;              // since the advance: a settlement after talks prints a receipt
    Clock::time_point until{};  // end of the talk, or of the dialling
};

class Operator {
  public:
    Operator(const Options& options, Booths& booths, Acknowledged& acks)
        : options_(options), booths_(booths), acks_(acks), random_(options.seed) {}

    // One life of the office until the kill moment; false when the office never came up.
    // `between` runs before each of the operator's actions.
    bool Live(ControlClient& control, Clock::time_point killAt,
              const std::function<void()>& between = {}) {
        for (auto& b : model_) {
            if (b.client != Client::kAway) {
                b.client = Client::kSwitchedOn;  // the booth comes back with its advance
            }
        }
        while (Clock::now() < killAt) {
            if (between) {
                between();
            }
            const int panel = Pick(0, options_.booths - 1);
            Act(control, panel);
            if (!control.Connected()) {
                return true;
            }
            // A register prints a receipt in about a second: the operator works at its pace.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(Pick(20, options_.fiscal.empty() ? 250 : 900)));
        }
        return true;
    }

    // After a restart: the clients put their handsets down and the booths are read again.
    void Resync(ControlClient& control) {
        for (int line = 0; line < 16; ++line) {
            booths_.HangUp(line);
        }
        const auto answer = control.Ask("show booths", 5s);
        if (!answer) {
            return;
        }
        static const std::regex row(
            R"(^booth (\d+) kind \d+ number \d+ state (\d+) .* receipt (\d+)$)");
        for (const std::string& line : *answer) {
            std::smatch m;
            if (std::regex_match(line, m, row)) {
                BoothModel& b = model_[std::stoi(m[1]) - 1];
                const std::optional<BoothState> state = BoothStateFromCode(std::stoi(m[2]));
                const bool off = state == BoothState::kAbsent || state == BoothState::kSwitchedOff;
                b.client = off ? Client::kAway : Client::kSwitchedOn;
                b.receipt = std::stoi(m[3]);
            }
        }
    }

  private:
    // The controller line carries one message at a time: a few clients dial at once.
    static constexpr int kMostDialling = 4;

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    int Busy() const {
        int busy = 0;
        for (const BoothModel& b : model_) {
            busy += b.client == Client::kDialling ? 1 : 0;
        }
        return busy;
    }

    void Act(ControlClient& control, int panel) {
        BoothModel& b = model_[panel];
        const std::string n = std::to_string(panel + 1);
        switch (b.client) {
            case Client::kAway: {
                const int32_t amount = Pick(1, 30) * 100 + Pick(0, 1) * 50;
                const auto answer = control.Ask(
                    fmt::format("advance {} {}.{:02}", n, amount / 100, amount % 100), 5s);
                if (answer && answer->back().rfind("ok", 0) == 0) {
                    if (auto r = ReceiptIn(answer->back())) {
                        acks_.advances[*r] = amount;
                        b.receipt = *r;
                        b.client = Client::kSwitchedOn;
                        b.talks = 0;
                    }
                }
                return;
            }
            case Client::kSwitchedOn: {
                const int choice = Pick(0, 9);
                if (choice < 5 && Busy() < kMostDialling) {
                    booths_.Lift(panel);
                    for (char c : fmt::format("8495{:07}", Pick(0, 9999999))) {
                        booths_.Dial(panel, c == '0' ? 10 : c - '0');
                    }
                    b.client = Client::kDialling;
                    b.until = Clock::now() + 2500ms;  // the digits take the line a while
                } else if (choice < 7 || (b.talks == 0 && Pick(0, 3) != 0)) {
                    if (choice >= 7) {
                        return;  // most clients talk before they leave
                    }
                    const int32_t amount = Pick(1, 10) * 100;
                    const auto key = std::make_pair(b.receipt, amount);
                    ++acks_.topUpsSent[key];
                    const auto answer = control.Ask(
                        fmt::format("topup {} {}.{:02}", n, amount / 100, amount % 100), 5s);
                    if (answer && answer->back().rfind("ok", 0) == 0) {
                        if (auto r = ReceiptIn(answer->back()); r && *r == b.receipt) {
                            ++acks_.topUps[key];
                        }
                    }
                } else {
                    const char* how[] = {"calc", "print", "unclaimed"};
                    const auto answer =
                        control.Ask(fmt::format("settle {} {}", n, how[Pick(0, 2)]), 5s);
                    if (answer && answer->back().rfind("ok", 0) == 0) {
                        if (auto r = ReceiptIn(answer->back())) {
                            acks_.settlements.push_back(*r);
                        }
                        b.client = Client::kAway;
                    } else if (answer) {
                        b.client = Client::kAway;  // it holds nothing any more (used up)
                    }
                }
                return;
            }
            case Client::kDialling:
                if (Clock::now() >= b.until) {
                    booths_.Answer(panel);
                    b.client = Client::kTalking;
                    b.until = Clock::now() + std::chrono::milliseconds(Pick(500, 4000));
                }
                return;
            case Client::kTalking:
                if (Clock::now() >= b.until) {
                    booths_.HangUp(panel);
                    b.client = Client::kSwitchedOn;
                    ++b.talks;
                }
                return;
        }
    }

    const Options& options_;
    Booths& booths_;
    Acknowledged& acks_;
    std::mt19937 random_;
    BoothModel model_[16];
};

// Receipts on the 130Ф emulator: app.cfg names the register, fiscal.cfg its plug-in.
std::string UseFiscalEmulator(const std::filesystem::path& workdir, const Options& options) {
    // Absolute: the office reads fiscal.cfg in its own working folder, not in ours.
    const std::string library =
        (!options.emulator.empty() ? std::filesystem::absolute(options.emulator)
                                   : std::filesystem::absolute(options.program).parent_path() /
                                         ".." / "lib" / "miradel-emu-m130f.so")
            .lexically_normal()
            .string();
    if (!std::filesystem::exists(library)) {
        return "no emulator plug-in at " + library;
    }
    const auto bytes = ReadWholeFile(workdir / "app.cfg");
    if (!bytes || bytes->size() != AppConfigData::kSize) {
        return "app.cfg of the demo folder cannot be read";
    }
    AppConfigData::Bytes image{};
    std::copy(bytes->begin(), bytes->end(), image.begin());
    AppConfigData config = AppConfigData::FromBytes(image);
    config.Set(appcfg::kReceiptDevice, 1);
    if (auto error =
            WriteFileAtomically(workdir / "app.cfg",
                                std::vector<uint8_t>(config.bytes().begin(), config.bytes().end()));
        !error.empty()) {
        return error;
    }
    const std::string cfg = "m130f = " + library + "\n";
    return WriteFileAtomically(workdir / "fiscal.cfg",
                               std::vector<uint8_t>(cfg.begin(), cfg.end()));
}

void WriteControl(const std::filesystem::path& workdir, const std::string& text) {
    (void)WriteFileAtomically(workdir / "m130f-emu.ctl",
                              std::vector<uint8_t>(text.begin(), text.end()));
}

// Another program holding the call office database for writing: the office's commits wait
// for it, give up, and go to money.pending.
class DatabaseLock {
  public:
    explicit DatabaseLock(const std::filesystem::path& folder)
        : db_(folder / "APPD.sqlite", SQLite::OPEN_READWRITE, 5000) {
        db_.exec("BEGIN EXCLUSIVE");
    }
    ~DatabaseLock() {
        try {
            db_.exec("ROLLBACK");
        } catch (const std::exception&) {
        }
    }

  private:
    SQLite::Database db_;
};

// Logs in once the office takes commands; false when it never did.
bool LogIn(ControlClient& control, const std::string& socket) {
    if (!control.Connect(socket, 20s)) {
        return false;
    }
    const auto deadline = Clock::now() + 30s;
    while (Clock::now() < deadline) {
        const auto state = control.Ask("show state", 5s);
        if (!state) {
            return false;
        }
        if (state->back().rfind("ok phase 255", 0) == 0) {
            return true;
        }
        control.SendAndForget(std::string("login ") + kPassword, 300ms);
    }
    return false;
}

int Run(const Options& options) {
    namespace fs = std::filesystem;
    const fs::path workdir =
        options.workdir.empty()
            ? fs::temp_directory_path() / fmt::format("miradel-crash-{}", ::getpid())
            : fs::path(options.workdir);
    std::error_code ec;
    fs::remove_all(workdir, ec);
    if (auto error = office::PrepareDemoFolder(workdir, MIRADEL_DEMO_EXAMPLES); !error.empty()) {
        std::cerr << "miradel-crash: " << error << "\n";
        return 2;
    }
    // Booths 14 to 16 a remote line, a universal and a fax booth: the kills find them too.
    if (auto error = office::PlaceEveryBoothKind(workdir); !error.empty()) {
        std::cerr << "miradel-crash: " << error << "\n";
        return 2;
    }
    if (auto error = office::ListenOnFreeRemotePorts(workdir); !error.empty()) {
        std::cerr << "miradel-crash: " << error << "\n";
        return 2;
    }
    if (!options.fiscal.empty()) {
        if (auto error = UseFiscalEmulator(workdir, options); !error.empty()) {
            std::cerr << "miradel-crash: " << error << "\n";
            return 2;
        }
    }
    kabsim::PseudoTerminal pty;
    if (!pty.Create()) {
        std::cerr << "miradel-crash: " << pty.Error() << "\n";
        return 2;
    }
    auto master = pty.TakeMasterPort();
    if (!master->Open(kabsim::kPtyMasterSettings)) {
        std::cerr << "miradel-crash: " << master->LastError() << "\n";
        return 2;
    }
    RealScheduler simScheduler;
    kabsim::KabSim sim(*master, simScheduler);
    sim.Start();
    simScheduler.Start();
    Booths booths(sim, simScheduler);

    const std::string socket = (workdir / "control.sock").string();
    const std::string log = (workdir / "office.log").string();
    Acknowledged acks;
    Operator op(options, booths, acks);
    std::mt19937 random(options.seed * 7919u + 1u);
    int startFailures = 0;
    std::vector<std::string> journalProblems;
    int signalStops = 0;    // lives ended with SIGTERM
    int handOverKills = 0;  // the office killed itself as the database took money.pending
    int lockedLives = 0;    // lives with the database held locked for a while
    int printKills = 0;     // the register's emulator killed the office after a print

    for (int kill = 0; kill <= options.kills; ++kill) {
        const bool last = kill == options.kills;
        const bool lockDatabase = !last && std::uniform_int_distribution<int>(0, 4)(random) == 0;
        const bool bySignal = !last && std::uniform_int_distribution<int>(0, 3)(random) == 0;
        std::vector<std::string> environment;
        if (lockDatabase) {
            environment.push_back(kill % 2 == 0 ? "MIRADEL_JOURNAL_FAULT=kill-after-handover"
                                                : "MIRADEL_JOURNAL_FAULT=kill-after-unlink");
        }
        OfficeProcess office;
        if (!office.Start(options.program, workdir.string(), pty.SlavePath(), socket, log,
                          environment)) {
            std::cerr << "miradel-crash: cannot start " << options.program << "\n";
            return 2;
        }
        ControlClient control;
        bool printKill = false;  // the register's emulator may kill this life after a print
        if (!options.fiscal.empty()) {
            // One life in three the register's emulator kills the office right after it
            // printed a document, before the program heard it printed.
            const int printed = std::uniform_int_distribution<int>(0, 8)(random);
            printKill = !last && printed < 3;
            WriteControl(workdir, printKill
                                      ? "kill-after-print " + std::to_string(printed + 1) + "\n"
                                      : std::string());
        }
        // One kill in ten lands while the office is still starting (restoring, logging in).
        if (!last && std::uniform_int_distribution<int>(0, 9)(random) == 0) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
            office.Stop(SIGKILL);
            continue;
        }
        if (!LogIn(control, socket)) {
            if (lockDatabase && office.EndsWithin(2000)) {
                const int status = office.Stop(SIGKILL);
                if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
                    // The start-up's first commit handed money.pending over, and the journal
                    // fault killed it there.
                    ++handOverKills;
                    continue;
                }
            }
            ++startFailures;
            const bool ended = office.Ended();
            const int status = office.Stop(SIGKILL);
            std::cerr << "miradel-crash: the office did not come up in life " << kill + 1 << " ("
                      << (ended ? "it ended with status " + std::to_string(status)
                                : std::string("it was still running"))
                      << "; see " << log << ")\n";
            if (startFailures > 3) {
                return 2;
            }
            continue;
        }
        op.Resync(control);
        if (last) {
            std::this_thread::sleep_for(1s);  // the restored talks are billed, files written
            if (!options.fiscal.empty() && !WaitForPrintJobs(workdir)) {
                std::cerr << "miradel-crash: the register did not print what was queued\n";
            }
            const int status = office.Stop(SIGTERM);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::cerr << "miradel-crash: the office did not end cleanly on SIGTERM (" << status
                          << ")\n";
                return 1;
            }
            break;
        }
        const int ms = std::uniform_int_distribution<int>(options.minMs, options.maxMs)(random);
        const auto killAt = Clock::now() + std::chrono::milliseconds(ms);
        // The lock is taken a little into the life and let go a few seconds later; the next
        // movement hands money.pending over.
        std::unique_ptr<DatabaseLock> lock;
        const auto lockFrom = Clock::now() + std::chrono::milliseconds(ms / 4);
        const auto lockUntil =
            lockFrom +
            std::chrono::milliseconds(std::uniform_int_distribution<int>(3000, 6000)(random));
        bool locked = false;
        op.Live(control, killAt + (lockDatabase ? std::chrono::milliseconds(8000) : 0ms), [&] {
            if (!lockDatabase) {
                return;
            }
            const auto now = Clock::now();
            if (!locked && now >= lockFrom) {
                try {
                    lock = std::make_unique<DatabaseLock>(workdir);
                    locked = true;
                    ++lockedLives;
                } catch (const std::exception&) {
                    // the office holds it just now: tried again before the next action
                }
            } else if (lock && now >= lockUntil) {
                lock.reset();
            }
        });
        lock.reset();
        if (options.verbose) {
            if (const auto booths = control.Ask("show booths", 2s)) {
                for (const std::string& line : *booths) {
                    std::cout << "  " << line << "\n";
                }
            }
        }
        const bool killedItself = office.Ended();
        const int status = office.Stop(bySignal ? SIGTERM : SIGKILL);
        // The journal fault kills the office as it hands money.pending over, be it in the
        // middle of its work or in the last commit of its orderly stop.
        const bool faulted = lockDatabase && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL &&
                             (killedItself || bySignal);
        if (faulted) {
            ++handOverKills;
        } else if (killedItself && printKill && WIFSIGNALED(status) &&
                   WTERMSIG(status) == SIGKILL) {
            ++printKills;
        } else if (killedItself) {
            journalProblems.push_back(
                fmt::format("life {}: the office ended by itself (status {})", kill + 1, status));
        } else if (bySignal) {
            ++signalStops;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                journalProblems.push_back(fmt::format(
                    "life {} did not end cleanly on SIGTERM (status {})", kill + 1, status));
            } else {
                for (std::string& p : CheckStateFilesAgainstJournal(workdir)) {
                    journalProblems.push_back(fmt::format("after SIGTERM {}: {}", kill + 1, p));
                }
            }
        }
        // Right after the kill the money journal must already add up.
        if (fs::exists(workdir / "APPD.sqlite")) {
            MoneyFigures atKill;
            for (std::string& p : CheckMoneyJournal(workdir, atKill)) {
                journalProblems.push_back(fmt::format("after kill {}: {}", kill + 1, p));
            }
        }
        if (options.verbose) {
            std::promise<kabsim::KabCounters> counters;
            simScheduler.Post([&] { counters.set_value(sim.Counters()); });
            const kabsim::KabCounters c = counters.get_future().get();
            std::cout << "kill " << kill + 1 << " after " << ms << " ms; controller sent "
                      << c.messagesSent << " repeated " << c.repeatsSent << " confirmed "
                      << c.messagesConfirmed << " gave up " << c.messagesGivenUp << "\n";
        }
    }
    simScheduler.Post([&sim] { sim.Stop(); });
    std::this_thread::sleep_for(50ms);
    simScheduler.Stop();

    MoneyFigures figures;
    std::vector<std::string> problems = CheckOffice(workdir, acks, figures);
    problems.insert(problems.end(), journalProblems.begin(), journalProblems.end());
    FiscalFigures fiscal;
    if (!options.fiscal.empty()) {
        for (std::string& p : CheckFiscal(workdir, fiscal)) {
            problems.push_back(std::move(p));
        }
        std::cout << fmt::format(
            "fiscal: checks on the tape {} (annulled {}), settlement "
            "documents {}, total printed {} of {}\n",
            fiscal.checks, fiscal.annulled, fiscal.settlementJobs, fiscal.printedTotal,
            fiscal.journalTotal);
    }
    int topUps = 0;
    for (const auto& [key, count] : acks.topUps) {
        topUps += count;
    }
    std::cout << fmt::format(
        "kills {} (SIGTERM {}, at the hand-over of money.pending {}, database locked in {} "
        "lives; by the register after a print {}) acknowledged: advances {} top-ups {} "
        "settlements {}; calls billed {}; taken {} charged {} settled {} held {}; "
        "violations {}\n",
        options.kills, signalStops, handOverKills, lockedLives, printKills, acks.advances.size(),
        topUps, acks.settlements.size(), figures.calls, figures.advances, figures.charges,
        figures.settled, figures.held, problems.size());
    for (const std::string& p : problems) {
        std::cout << "violation: " << p << "\n";
    }
    if (problems.empty() && options.workdir.empty()) {
        fs::remove_all(workdir, ec);
    } else {
        std::cout << "folder: " << workdir.string() << "\n";
    }
    return problems.empty() ? 0 : 1;
}

}  // namespace
}  // namespace miradel::crash

int main(int argc, char** argv) {
    auto options = miradel::crash::Parse(argc, argv);
    if (!options) {
        std::cerr << miradel::crash::kUsage;
        return 2;
    }
    if (options->program.empty()) {
        options->program = (std::filesystem::path(argv[0]).parent_path() / "miradel").string();
    }
    return miradel::crash::Run(*options);
}
