// miradel-lcdsim: the terminal-line simulator (sixteen booth terminals, the lamp unit, the DTMF
// detectors) on a pseudo-terminal or a serial device. It prints what the terminals and lamps
// show as it changes and the pacing faults it sees, and sends the digit packets it is told to
// from a script or from standard input.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "LcdSim.h"
#include "PseudoTerminal.h"
#include "StopSignals.h"
#include "common/Scheduler.h"
#include "controller/LinuxSerialPort.h"

namespace {

using namespace miradel;
using miradel::lcdsim::DescribeScreen;
using miradel::lcdsim::LcdSim;
using miradel::lcdsim::Screen;

// Exit statuses: 0 for a normal end (also when the simulator could not start, and for --help), 1
// when the pseudo-terminal or serial line cannot be opened, 2 for bad arguments or a bad script.
constexpr int kExitOk = 0;
constexpr int kExitNoLine = 1;
constexpr int kExitBadUsage = 2;

// A script file larger than this (1 MiB) is refused whole, after it has been read into memory.
constexpr std::size_t kMaxScriptBytes = 1 << 20;
// Gap between dialled digits when a dial line gives no pace; it also comes before the first digit.
constexpr int64_t kDefaultPaceMs = 300;

constexpr std::string_view kUsage =
    "usage: miradel-lcdsim (--pty | --device PATH) [--script FILE] [--quit-after SECONDS]\n"
    "  --pty               play the terminals on a new pseudo-terminal (prints PTY /dev/pts/N)\n"
    "  --device PATH       play them on a serial device, 2400 8N1\n"
    "  --script FILE       commands from FILE instead of standard input\n"
    "  --quit-after S      end after S seconds (otherwise at the end of the commands)\n"
    "commands, one a line (# starts a comment):\n"
    "  dial N DIGITS [pace S]  digit packets for terminal N (1..16), S seconds apart (0.3)\n"
    "  digit N CODE            one packet with a raw code (1..9, 10 for 0, 15 the reversal)\n"
    "  bad N                   a packet for terminal N with a wrong checksum\n"
    "  bytes HEX...            bytes as they are\n"
    "  wait S                  nothing for S seconds\n";

// Parsed command line: ParseArgs accepts exactly one of pty or a non-empty device. An empty
// quitAfterMs means the run ends once the commands have run.
struct Options {
    bool pty = false;
    std::string device;
    std::string script;
    std::optional<int64_t> quitAfterMs;
};

// Accepts only a whole, finite, non-negative number of seconds up to 1e7. Trailing text ("1.5s"),
// "nan", "inf" and anything std::stod throws on give nullopt.
std::optional<double> ParseSeconds(std::string_view text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(std::string(text), &used);
        if (used != text.size() || !std::isfinite(value) || value < 0 || value > 1e7) {
            return std::nullopt;
        }
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

// Whole-string base-10 integer within [low, high] inclusive; a '+', spaces or trailing characters
// give nullopt, since std::from_chars reads none of them.
std::optional<int> ParseInt(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// "" when the arguments are fine, else what is wrong.
std::string ParseArgs(const std::vector<std::string_view>& args, Options& options, bool& help) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Takes the following argument and advances i only when one exists, so a flag given last
        // reports "needs a value".
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--pty") {
            options.pty = true;
        } else if (arg == "--device" || arg == "--script" || arg == "--quit-after") {
            const std::optional<std::string_view> v = value();
            if (!v || v->empty()) {
                return std::string(arg) + " needs a value";
            }
            if (arg == "--device") {
                options.device = *v;
            } else if (arg == "--script") {
                options.script = *v;
            } else {
                const std::optional<double> s = ParseSeconds(*v);
                if (!s) {
                    return "--quit-after needs seconds, not " + std::string(*v);
                }
                // Seconds become whole milliseconds by truncation, e.g. 2.5 gives 2500; the 1e7
                // ceiling keeps the product within int64_t. A repeated flag overwrites its earlier
                // value.
                options.quitAfterMs = static_cast<int64_t>(*s * 1000);
            }
        } else {
            return "unknown argument " + std::string(arg);
        }
    }
    // With --help the line choice is not checked. An unknown argument or missing value has already
    // returned an error, so it still exits 2.
    if (help) {
        return "";
    }
    // Fails when both or neither are given: pty with a device, or no pty and no device.
    if (options.pty == !options.device.empty()) {
        return "give either --pty or --device PATH";
    }
    return "";
}

// One command line, checked.
struct Command {
    // kNothing stands for a blank or comment-only line. The script loader drops it and Runner does
    // nothing for it.
    enum class Kind { kNothing, kDial, kDigit, kBad, kBytes, kWait } kind = Kind::kNothing;
    int position = 0;        // 0-based
    // Detector codes: for dial, one per digit with '0' mapped to 10; for digit, the single raw
    // code.
    std::vector<int> codes;  // dial, digit
    // Milliseconds before each dial packet; only kDial reads it.
    int64_t paceMs = kDefaultPaceMs;
    std::vector<uint8_t> bytes;
    int64_t waitMs = 0;
};

// "" and the command, or what is wrong with the line.
std::string ParseCommand(std::string_view line, Command& command) {
    // Everything from the first '#' on is dropped, so "dial 1 5 # x" keeps only "dial 1 5".
    if (const auto hash = line.find('#'); hash != std::string_view::npos) {
        line = line.substr(0, hash);
    }
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    // Reset so no field from an earlier parse remains. An empty line returns "" with kind
    // kNothing.
    command = {};
    if (words.empty()) {
        return "";
    }
    const std::string& verb = words[0];
    // Reads words[1] as a 1-based terminal and stores it 0-based, e.g. "3" becomes position 2; on
    // failure it fills error.
    auto terminal = [&](std::string& error) -> bool {
        const std::optional<int> n =
            words.size() > 1 ? ParseInt(words[1], 1, LcdSim::kTerminals) : std::nullopt;
        if (!n) {
            error = verb + ": a terminal 1..16 is needed";
            return false;
        }
        command.position = *n - 1;
        return true;
    };
    std::string error;
    if (verb == "dial") {
        if (!terminal(error)) {
            return error;
        }
        // Exactly "dial N DIGITS" or "dial N DIGITS pace S". For example, "dial 3 105 pace 0.5"
        // yields position 2, codes {1, 10, 5} and paceMs 500.
        if (words.size() != 3 && !(words.size() == 5 && words[3] == "pace")) {
            return "dial N DIGITS [pace S]";
        }
        for (const char c : words[2]) {
            if (c < '0' || c > '9') {
                return "dial: digits only, not " + words[2];
            }
            command.codes.push_back(c == '0' ? 10 : c - '0');
        }
        if (words.size() == 5) {
            const std::optional<double> s = ParseSeconds(words[4]);
            if (!s) {
                return "dial: pace needs seconds";
            }
            command.paceMs = static_cast<int64_t>(*s * 1000);
        }
        command.kind = Command::Kind::kDial;
    } else if (verb == "digit") {
        if (!terminal(error)) {
            return error;
        }
        // The parser takes any code 0..255, not only the ones listed in the usage text.
        const std::optional<int> code =
            words.size() == 3 ? ParseInt(words[2], 0, 255) : std::nullopt;
        if (!code) {
            return "digit N CODE (0..255)";
        }
        command.codes.push_back(*code);
        command.kind = Command::Kind::kDigit;
    } else if (verb == "bad") {
        if (!terminal(error)) {
            return error;
        }
        if (words.size() != 2) {
            return "bad N";
        }
        command.kind = Command::Kind::kBad;
    } else if (verb == "bytes") {
        if (words.size() < 2) {
            return "bytes HEX...";
        }
        for (std::size_t i = 1; i < words.size(); ++i) {
            int value = 0;
            const std::string& w = words[i];
            // Hex words without a prefix: "7E" or "ff" pass, while "0x7E" fails because parsing
            // stops at 'x'.
            const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value, 16);
            if (ec != std::errc{} || end != w.data() + w.size() || value < 0 || value > 255) {
                return "bytes: " + w + " is not a hex byte";
            }
            command.bytes.push_back(static_cast<uint8_t>(value));
        }
        command.kind = Command::Kind::kBytes;
    } else if (verb == "wait") {
        const std::optional<double> s = words.size() == 2 ? ParseSeconds(words[1]) : std::nullopt;
        if (!s) {
            return "wait S";
        }
        // Truncated to milliseconds like the pace, e.g. "wait 0.25" gives 250.
        command.waitMs = static_cast<int64_t>(*s * 1000);
        command.kind = Command::Kind::kWait;
    } else {
        return "unknown command " + verb;
    }
    return "";
}

// Runs the commands one after another on the scheduler's thread: a dial takes its pace per
// digit, a wait its span. Finished once the input has ended and every command has run.
class Runner {
  public:
    Runner(Scheduler& scheduler, LcdSim& sim, std::atomic<bool>& finished)
        : scheduler_(scheduler), sim_(sim), finished_(finished) {}

    // Called only on the scheduler thread, since main posts every Add and EndOfInput there, so the
    // queue and flags take no lock.
    void Add(Command command) {
        queue_.push_back(std::move(command));
        Pump();
    }
    void EndOfInput() {
        inputEnded_ = true;
        Pump();
    }

  private:
    // Runs commands until one holds (a wait or dial sets busy_) or the queue empties. Digit, bad,
    // bytes and empty commands finish inside Run, so a run of them goes out in one pass.
    void Pump() {
        while (!busy_ && !queue_.empty()) {
            Command c = std::move(queue_.front());
            queue_.pop_front();
            Run(std::move(c));
        }
        // All three conditions must hold, so a wait or dial still going after EndOfInput keeps the
        // run alive until its last callback calls Pump.
        if (!busy_ && queue_.empty() && inputEnded_) {
            finished_ = true;
        }
    }

    void Run(Command c) {
        switch (c.kind) {
            case Command::Kind::kNothing:
                break;
            case Command::Kind::kDigit:
                sim_.SendDigit(c.position, c.codes.front());
                break;
            case Command::Kind::kBad: {
                // A packet like the detector's, its checksum one off.
                const auto pos = static_cast<uint8_t>(c.position);
                // For terminal 3, pos is 2, sum is 3 and the last byte sent is 4.
                const int sum = int8_t(pos) + 1;
                sim_.SendBytes({0x7E, 0, 0, pos, 1, static_cast<uint8_t>(sum + 1)});
                break;
            }
            case Command::Kind::kBytes:
                sim_.SendBytes(c.bytes);
                break;
            case Command::Kind::kWait:
                Hold(c.waitMs, [] {});
                break;
            case Command::Kind::kDial:
                // Moved into a shared_ptr so each scheduled digit callback keeps the command alive
                // after Run returns.
                DialFrom(std::make_shared<Command>(std::move(c)), 0);
                break;
        }
    }

    // Each digit one pace after the one before (the first one pace after the command).
    void DialFrom(std::shared_ptr<Command> c, std::size_t next) {
        // Past the last digit nothing is held, so busy_ stays false and the next Pump starts the
        // next command at once. "dial 1 12" at pace 300 sends at 300 and 600 ms, and the next
        // command starts at 600 ms.
        if (next >= c->codes.size()) {
            return;
        }
        Hold(c->paceMs, [this, c, next] {
            sim_.SendDigit(c->position, c->codes[next]);
            DialFrom(c, next + 1);
        });
    }

    // Even 0 ms goes through the scheduler, so the next command waits for a later scheduler turn.
    void Hold(int64_t ms, std::function<void()> then) {
        busy_ = true;
        scheduler_.ScheduleAfter(ms, [this, then = std::move(then)] {
            // busy_ is cleared before then() so a dial's next Hold can set it again. Pump comes
            // after, sees that, and does not start the next command mid-dial.
            busy_ = false;
            then();
            Pump();
        });
    }

    Scheduler& scheduler_;
    LcdSim& sim_;
    // Also read by the main thread, which polls it to decide when to end.
    std::atomic<bool>& finished_;
    std::deque<Command> queue_;
    bool busy_ = false;
    bool inputEnded_ = false;
};

// Reads standard input in its own thread, a line at a time, until it ends or `stop`.
class InputReader {
  public:
    // onLine and onEnd run on this reader thread, not the scheduler's; main's callbacks only parse
    // and post.
    template <typename OnLine, typename OnEnd>
    void Start(OnLine onLine, OnEnd onEnd) {
        thread_ = std::thread([this, onLine, onEnd] {
            std::string pending;
            char buffer[4096];
            while (!stop_) {
                pollfd p{STDIN_FILENO, POLLIN, 0};
                // The 100 ms timeout bounds how long Stop waits for stop_ to be seen. An
                // interrupted poll retries; any other poll error ends reading.
                const int ready = ::poll(&p, 1, 100);
                if (ready <= 0) {
                    if (ready < 0 && errno != EINTR) {
                        break;
                    }
                    continue;
                }
                const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                // Zero is end of input, and a read error other than EINTR ends it too.
                if (n <= 0) {
                    break;
                }
                pending.append(buffer, static_cast<std::size_t>(n));
                // Each '\n' ends a line, which is passed without it. A preceding '\r' stays in the
                // text, and ParseCommand's word split treats it as whitespace.
                for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
                    onLine(pending.substr(0, eol));
                    pending.erase(0, eol + 1);
                }
            }
            // A last line without a newline is still delivered, unless Stop asked to end.
            if (!pending.empty() && !stop_) {
                onLine(pending);
            }
            // onEnd runs on every exit from the loop, including after Stop.
            onEnd();
        });
    }
    // Joins the reader thread; a second call, or one without Start, finds nothing joinable.
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    ~InputReader() { Stop(); }

  private:
    std::thread thread_;
    std::atomic<bool> stop_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    Options options;
    bool help = false;
    // Any argument error exits 2 even when --help was also given.
    if (const std::string error = ParseArgs(args, options, help); !error.empty()) {
        std::cerr << "miradel-lcdsim: " << error << '\n' << kUsage;
        return kExitBadUsage;
    }
    if (help) {
        std::cout << kUsage;
        return kExitOk;
    }

    // A bad script is refused before the line is touched.
    std::vector<Command> script;
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            std::cerr << "miradel-lcdsim: cannot read " << options.script << '\n';
            return kExitBadUsage;
        }
        std::ostringstream content;
        content << in.rdbuf();
        if (content.str().size() > kMaxScriptBytes) {
            std::cerr << "miradel-lcdsim: " << options.script << " is too long for a script\n";
            return kExitBadUsage;
        }
        std::istringstream lines(content.str());
        bool ok = true;
        int number = 0;
        // Line numbers count from 1 and include blank and comment lines, so each error names the
        // file's own line. Every bad line is reported before the exit.
        for (std::string line; std::getline(lines, line);) {
            ++number;
            Command command;
            if (const std::string error = ParseCommand(line, command); !error.empty()) {
                std::cerr << "miradel-lcdsim: " << options.script << ':' << number << ": " << error
                          << '\n';
                ok = false;
            } else if (command.kind != Command::Kind::kNothing) {
                script.push_back(std::move(command));
            }
        }
        if (!ok) {
            return kExitBadUsage;
        }
    }

    const sigset_t signals = kabsim::BlockStopSignals();  // before the scheduler thread starts

    kabsim::PseudoTerminal pty;
    std::unique_ptr<LinuxSerialPort> port;
    if (options.pty) {
        if (!pty.Create()) {
            std::cerr << "miradel-lcdsim: " << pty.Error() << '\n';
            return kExitNoLine;
        }
        port = pty.TakeMasterPort();
    } else {
        port = std::make_unique<LinuxSerialPort>(options.device);
    }
    // The pseudo-terminal master and a real device are opened with different settings.
    if (!port->Open(options.pty ? kabsim::kPtyMasterSettings : kLcdLineSettings)) {
        std::cerr << "miradel-lcdsim: " << port->LastError() << '\n';
        return kExitNoLine;
    }
    if (options.pty) {
        // std::endl flushes, so a process reading this output sees the slave path as soon as it is
        // ready.
        std::cout << "PTY " << pty.SlavePath() << std::endl;
    }

    RealScheduler scheduler;
    lcdsim::LcdSimOptions simOptions;
    simOptions.keepRecords = false;
    simOptions.silenceOnlyAfterDelimiter = true;
    LcdSim sim(scheduler, *port, simOptions);
    sim.SetListener({
        .screen =
            [](int position, const Screen& screen) {
                std::cout << DescribeScreen(position, screen) << std::endl;
            },
        .lamp = [](int cell,
                   bool on) { std::cout << "lamp " << cell << (on ? " on" : " off") << std::endl; },
        .violation = [](const std::string& text) { std::cout << "pacing: " << text << std::endl; },
    });
    // Set by Runner once the commands are done, or by the start task below when the simulator
    // cannot start.
    std::atomic<bool> finished = false;
    Runner runner(scheduler, sim, finished);
    InputReader input;
    const bool fromScript = !options.script.empty();
    // Runs on the scheduler thread once it starts. A script is queued whole and ended at once;
    // standard input is fed line by line further down.
    scheduler.Post([&] {
        if (!sim.Start()) {
            std::cerr << "miradel-lcdsim: the line cannot be watched\n";
            // With --quit-after the run still lasts until that time.
            finished = true;
            return;
        }
        if (fromScript) {
            for (Command& c : script) {
                runner.Add(std::move(c));
            }
            runner.EndOfInput();
        }
    });
    scheduler.Start();
    if (!fromScript) {
        input.Start(
            [&](std::string line) {
                Command command;
                // On standard input a bad line is reported on stdout and skipped, and the run goes
                // on.
                if (const std::string error = ParseCommand(line, command); !error.empty()) {
                    std::cout << "error " << error << std::endl;
                    return;
                }
                // Only the parsed command crosses to the scheduler thread; Runner is used nowhere
                // else.
                scheduler.Post([&runner, command = std::move(command)]() mutable {
                    runner.Add(std::move(command));
                });
            },
            [&] { scheduler.Post([&runner] { runner.EndOfInput(); }); });
    }

    // Ends on a signal, at --quit-after, or (without it) once the commands have run.
    const timespec slice{0, 50 * 1000 * 1000};
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // sigtimedwait returns the signal number when one of the blocked stop signals arrives, or
        // -1 after the 50 ms slice.
        if (::sigtimedwait(&signals, nullptr, &slice) > 0) {
            break;
        }
        // --quit-after takes precedence: with it, the end of the commands does not end the run.
        if (options.quitAfterMs) {
            if (std::chrono::steady_clock::now() - start >=
                std::chrono::milliseconds(*options.quitAfterMs)) {
                break;
            }
        } else if (finished.load()) {
            break;
        }
    }
    // The reader is joined first, so it has ended before the scheduler it posts to stops. The
    // simulator stops last.
    input.Stop();
    scheduler.Stop();
    sim.Stop();
    const lcdsim::LcdCounters& c = sim.Counters();
    std::cout << "frames " << c.frames << ", malformed " << c.malformed << ", unknown " << c.unknown
              << ", packets sent " << c.packetsSent << std::endl;
    return kExitOk;
}
