// miradel-ctl: sends operator commands to a running headless office through its control socket
// (the service's /run/miradel/control by default) and prints the answers.

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OfficeLink.h"
#include "common/InstallLayout.h"

namespace {

using namespace miradel::ctl;

constexpr int kExitOk = 0;
constexpr int kExitError = 1;  // a command answered "error …"
constexpr int kExitUsage = 2;  // bad usage, or the office cannot be reached or gave no answer

constexpr std::string_view kUsage =
    "usage: miradel-ctl [--socket PATH] [--timeout SECONDS] [COMMAND …]\n"
    "       miradel-ctl [--socket PATH] login     (asks for the password, not shown)\n"
    "       miradel-ctl --version | --help\n"
    "\n"
    "Sends COMMAND (its words joined by blanks) to a running headless office and prints every\n"
    "line of the answer, up to its result line (\"ok …\" or \"error …\"). Without a command it\n"
    "sends each line of standard input in turn. The socket is the service's\n"
    "/run/miradel/control unless --socket names the one given to miradel --control. Each\n"
    "command waits for its answer as long as it takes, or SECONDS with --timeout.\n"
    "Exit status: 0 every command answered ok, 1 one answered error, 2 bad usage, or the office\n"
    "could not be reached or ended before it answered.\n";

int UsageError(std::string_view message) {
    std::cerr << "miradel-ctl: " << message << "\n" << kUsage;
    return kExitUsage;
}

// The password from the terminal without echo, or the first line of a non-terminal input.
std::optional<std::string> ReadPassword() {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::cerr << "Пароль: " << std::flush;
    }
    std::string password;
    const bool read = static_cast<bool>(std::getline(std::cin, password));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    if (!read) {
        return std::nullopt;
    }
    return password;
}

// Runs one command; the exit status it asks for.
int Run(OfficeLink& link, const std::string& command, std::chrono::milliseconds timeout) {
    const Answer answer =
        link.Exchange(command, timeout, [](const std::string& line) { std::cout << line << "\n"; });
    std::cout << std::flush;
    if (!answer.complete) {
        std::cerr << "miradel-ctl: " << answer.failure << "\n";
        return kExitUsage;
    }
    return answer.ok ? kExitOk : kExitError;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string socket = kServiceSocket;
    std::chrono::milliseconds timeout{0};
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kExitOk;
        }
        if (arg == "--version") {
            std::cout << "miradel-ctl " << miradel::ProgramVersion() << "\n";
            return kExitOk;
        }
        if (arg == "--socket" || arg == "--timeout") {
            if (i + 1 >= args.size()) {
                return UsageError(arg + " needs a value");
            }
            const std::string& value = args[++i];
            if (arg == "--socket") {
                socket = value;
            } else if (value.empty() || value.size() > 6 ||
                       value.find_first_not_of("0123456789") != std::string::npos) {
                return UsageError("--timeout takes whole seconds");
            } else {
                timeout = std::chrono::seconds(std::stoi(value));
            }
            continue;
        }
        if (arg.rfind("--", 0) == 0) {
            return UsageError("unknown option " + arg);
        }
        break;
    }
    std::string command;
    for (; i < args.size(); ++i) {
        command += (command.empty() ? "" : " ") + args[i];
    }
    if (command == "login") {
        const std::optional<std::string> password = ReadPassword();
        if (!password) {
            return UsageError("no password given");
        }
        command += " " + *password;
    }

    OfficeLink link;
    if (const std::string error = link.Connect(socket); !error.empty()) {
        std::cerr << "miradel-ctl: " << error << "\n";
        return kExitUsage;
    }
    if (!command.empty()) {
        return Run(link, command, timeout);
    }
    int status = kExitOk;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        const int result = Run(link, line, timeout);
        if (result == kExitUsage) {
            return result;
        }
        status = std::max(status, result);
    }
    return status;
}
