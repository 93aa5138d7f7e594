// miradel-remote: the remote station's client of a call office. Connects to the command
// channel, carries out the actions given on the command line or in a file (one a line) and
// prints every notice the office sends, each with its time of arrival.
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "RemoteClient.h"

namespace {

using namespace std::chrono;
using miradel::remote::CommandChannel;

constexpr const char* kUsage =
    "usage: miradel-remote [--host HOST] [--command-port N] [--stream-port N]\n"
    "                      [--timeout SECONDS] [--commands FILE] [ACTION ...]\n"
    "actions (on the command line, or one a line in FILE):\n"
    "  S              start or stop the dial-around run\n"
    "  G NAME         load the sound file NAME (in the office's working folder) as the message\n"
    "  send TEXT      send TEXT as it is\n"
    "  upload FILE    send FILE as the list of numbers\n"
    "  wait TEXT      wait for a notice holding TEXT (fails after the timeout)\n"
    "  listen SECONDS print the notices that come for SECONDS\n"
    "exit status: 0 done, 1 a wait timed out or the office closed the channel, 2 bad use or\n"
    "no connection\n";

// Defaults apply when an option is not given. Station keeps a reference to this struct, so it must
// outlive the Station. `timeout` bounds every wait action and every upload.
struct Options {
    std::string host = "127.0.0.1";
    uint16_t commandPort = 1957;
    uint16_t streamPort = 1966;
    milliseconds timeout{10000};
    std::vector<std::string> actions;
};

// Gives local wall-clock time with milliseconds, such as 14:03:07.042. time_t drops the fraction
// of a second, so the milliseconds are taken separately as milliseconds since the epoch modulo
// 1000.
std::string Stamp() {
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03lld", text, static_cast<long long>(ms));
    return out;
}

// The whole text must be consumed: "80x" fails because `used` stops short of the end. Zero and
// anything above 65535 are refused. Text that is not a number makes stoul throw, which is caught
// and reported as false.
bool ParsePort(const std::string& text, uint16_t& port) {
    try {
        std::size_t used = 0;
        const unsigned long value = std::stoul(text, &used);
        if (used != text.size() || value == 0 || value > 65535) {
            return false;
        }
        port = static_cast<uint16_t>(value);
        return true;
    } catch (...) {
        return false;
    }
}

// Splits a line of the commands file: the action's word, then the rest of the line as its one
// argument (a file name or a text may hold spaces).
void AddLine(const std::string& line, std::vector<std::string>& actions) {
    // Blank lines and lines whose first non-blank character is '#' add no action.
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') {
        return;
    }
    std::string rest = line.substr(start);
    // Trailing CR, spaces and tabs are stripped, so a file with CRLF line endings still gives
    // clean arguments.
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) {
        rest.pop_back();
    }
    // For "wait  call ended", the word is "wait" and the argument is "call ended": the gap is
    // skipped and inner spaces are kept. A line with no space adds only its word, as "S" needs.
    const std::size_t space = rest.find(' ');
    actions.push_back(rest.substr(0, space));
    if (space != std::string::npos) {
        actions.push_back(rest.substr(rest.find_first_not_of(' ', space)));
    }
}

// Owns the command channel and carries out the actions in order. Notice text is gathered in seen_,
// so a wait can match text that arrived before it started or was split across several reads.
class Station {
  public:
    Station(CommandChannel channel, const Options& options)
        : channel_(std::move(channel)), options_(options) {}

    // Prints what comes until `until` (or one notice holding `wanted`, when given).
    bool Take(steady_clock::time_point until, const std::string& wanted) {
        // seen_ is checked before each read, so text already received can satisfy a wait without
        // reading again. With `wanted` empty, the result is true when the deadline passes; in both
        // modes it is false when the office closes the channel.
        for (;;) {
            if (!wanted.empty()) {
                if (const std::size_t at = seen_.find(wanted); at != std::string::npos) {
                    // Text up to and including the match is dropped, so one notice cannot satisfy
                    // two waits. Text after the match stays for the next wait.
                    seen_.erase(0, at + wanted.size());
                    return true;
                }
            }
            const auto left = duration_cast<milliseconds>(until - steady_clock::now());
            if (left.count() <= 0) {
                return wanted.empty();
            }
            // nullopt means nothing came within `left`; the loop then recomputes the time still
            // left against `until`.
            const auto notice = channel_.Read(left);
            if (!notice) {
                continue;
            }
            // An empty result means the office closed the channel. It ends the call at once, even
            // while a wait is still looking for its text.
            if (notice->empty()) {
                std::cout << Stamp() << " (the office closed the channel)" << std::endl;
                return false;
            }
            std::cout << Stamp() << " " << miradel::remote::Printable(*notice) << std::endl;
            // Appended only after printing; it keeps growing while no wait consumes it.
            seen_ += *notice;
        }
    }

    // The actions are a flat list in which an action that takes an argument is followed by it, and
    // ++i consumes that entry. For {"G","msg.wav","wait","loaded"} it sends "G:msg.wav" and then
    // waits for "loaded". The return value becomes the process exit status. A trailing "G" with
    // nothing after it fails hasArgument and falls to "bad action".
    int Run(const std::vector<std::string>& actions) {
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const std::string& action = actions[i];
            const bool hasArgument = i + 1 < actions.size();
            Take(steady_clock::now(), {});  // what came meanwhile
            if (action == "S") {
                Send("S");
            } else if (action == "G" && hasArgument) {
                Send("G:" + actions[++i]);
            } else if (action == "send" && hasArgument) {
                Send(actions[++i]);
            } else if (action == "upload" && hasArgument) {
                const std::string& file = actions[++i];
                // Read in binary so the bytes are sent unchanged.
                std::ifstream in(file, std::ios::binary);
                if (!in) {
                    std::cerr << "miradel-remote: cannot read " << file << "\n";
                    return 2;
                }
                const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                 std::istreambuf_iterator<char>());
                // The upload uses its own connection on the stream port, not the command channel.
                const std::string error = miradel::remote::Upload(
                    options_.host, options_.streamPort, bytes, options_.timeout);
                if (!error.empty()) {
                    std::cerr << "miradel-remote: " << error << "\n";
                    return 1;
                }
                std::cout << Stamp() << " (uploaded " << bytes.size() << " bytes)" << std::endl;
            } else if (action == "wait" && hasArgument) {
                const std::string& wanted = actions[++i];
                if (!Take(steady_clock::now() + options_.timeout, wanted)) {
                    std::cerr << "miradel-remote: no notice holding \"" << wanted << "\"\n";
                    return 1;
                }
            } else if (action == "listen" && hasArgument) {
                // A failed parse sets -1 so the range check below rejects it. Zero is accepted and
                // only lets the deadline pass.
                double seconds = 0;
                try {
                    seconds = std::stod(actions[++i]);
                } catch (...) {
                    seconds = -1;
                }
                if (seconds < 0 || seconds > 86400) {
                    std::cerr << "miradel-remote: bad listen time\n" << kUsage;
                    return 2;
                }
                // With no wanted text, Take returns false only when the office closed the channel.
                if (!Take(steady_clock::now() +
                              duration_cast<milliseconds>(duration<double>(seconds)),
                          {})) {
                    return 1;
                }
            } else {
                std::cerr << "miradel-remote: bad action \"" << action << "\"\n" << kUsage;
                return 2;
            }
        }
        Take(steady_clock::now(), {});
        return 0;
    }

  private:
    // A failed send is reported but does not stop the run, and the message is still echoed. " > "
    // marks outgoing lines apart from notices.
    void Send(const std::string& message) {
        if (!channel_.Send(message)) {
            std::cerr << "miradel-remote: the office closed the channel\n";
        }
        std::cout << Stamp() << " > " << miradel::remote::Printable(message) << std::endl;
    }

    CommandChannel channel_;
    // Refers to main's Options, which live for as long as the Station does.
    const Options& options_;
    std::string seen_;  // what came since the last wait matched
};

}  // namespace

// Options and actions are all parsed before connecting, so bad use exits with 2 without opening a
// connection. Actions from a --commands file are appended at the point where that option appears,
// keeping their order relative to actions on the command line.
int main(int argc, char** argv) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given without its value falls through to the "--" branch and is reported as a
        // bad option.
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--host" && hasValue) {
            options.host = args[++i];
        } else if (a == "--command-port" && hasValue) {
            if (!ParsePort(args[++i], options.commandPort)) {
                std::cerr << "miradel-remote: bad port\n" << kUsage;
                return 2;
            }
        } else if (a == "--stream-port" && hasValue) {
            if (!ParsePort(args[++i], options.streamPort)) {
                std::cerr << "miradel-remote: bad port\n" << kUsage;
                return 2;
            }
        } else if (a == "--timeout" && hasValue) {
            // If stod throws, seconds stays 0, which the check below rejects.
            double seconds = 0;
            try {
                seconds = std::stod(args[++i]);
            } catch (...) {
            }
            if (seconds <= 0 || seconds > 86400) {
                std::cerr << "miradel-remote: bad timeout\n" << kUsage;
                return 2;
            }
            // For example, 2.5 seconds becomes 2500 ms.
            options.timeout = duration_cast<milliseconds>(duration<double>(seconds));
        } else if (a == "--commands" && hasValue) {
            std::ifstream in(args[++i]);
            if (!in) {
                std::cerr << "miradel-remote: cannot read " << args[i] << "\n";
                return 2;
            }
            for (std::string line; std::getline(in, line);) {
                AddLine(line, options.actions);
            }
        } else if (a.rfind("--", 0) == 0) {
            std::cerr << "miradel-remote: bad option " << a << "\n" << kUsage;
            return 2;
        } else {
            // Anything not starting with "--" is an action word or its argument, in order.
            options.actions.push_back(a);
        }
    }
    std::string error;
    auto channel = CommandChannel::Connect(options.host, options.commandPort, error);
    if (!channel) {
        std::cerr << "miradel-remote: " << error << "\n";
        return 2;
    }
    std::cout << Stamp() << " (connected to " << options.host << ":" << options.commandPort << ")"
              << std::endl;
    Station station(std::move(*channel), options);
    return station.Run(options.actions);
}
