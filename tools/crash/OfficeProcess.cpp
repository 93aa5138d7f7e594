/*
 * Runs the office as a forked child whose input comes from /dev/null and whose output is appended
 * to the log, then execs it with fixed headless arguments. Ended reaps without blocking and keeps
 * the exit status in status_. EndsWithin waits on a pidfd before checking again, and Stop signals
 * and reaps only a child that has not already been reaped. After Stop, pid_ is -1, so Running is
 * false and the destructor does nothing.
 */
#include "OfficeProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace miradel::crash {

OfficeProcess::~OfficeProcess() {
    if (pid_ > 0) {
        Stop(SIGKILL);
    }
}

bool OfficeProcess::Start(const std::string& program, const std::string& workdir,
                          const std::string& device, const std::string& control,
                          const std::string& logFile, const std::vector<std::string>& environment) {
    ended_ = false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        // The child: stdin from nowhere (commands come on the control socket), output appended
        // to the log, and the signals the parent blocked unblocked again.
        sigset_t all;
        // The signal mask is inherited across fork and kept by execv, so without this the office
        // could not receive signals the parent blocked, such as SIGTERM.
        sigfillset(&all);
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in >= 0) {
            ::dup2(in, 0);
        }
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        for (const std::string& setting : environment) {
            const auto equals = setting.find('=');
            if (equals != std::string::npos) {
                ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
            }
        }
        std::vector<std::string> args = {program, "--headless", "--workdir", workdir,    "--device",
                                         device,  "--control",  control,     "--answer", "no"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    pid_ = pid;
    return true;
}

bool OfficeProcess::Ended() {
    if (pid_ <= 0 || ended_) {
        return ended_;
    }
    // A child can be reaped only once, so ended_ latches and status_ keeps the one status waitpid
    // reported.
    ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    return ended_;
}

bool OfficeProcess::EndsWithin(int ms) {
    if (pid_ <= 0 || Ended()) {
        return ended_;
    }
    // If pidfd_open fails there is no wait, only the single Ended check below.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        while (::poll(&p, 1, ms) < 0 && errno == EINTR) {
        }
        ::close(pidfd);
    }
    return Ended();
}

int OfficeProcess::Stop(int signal) {
    if (pid_ <= 0) {
        return -1;
    }
    // Starts from the kept status so an office that already ended reports its own status.
    int status = status_;
    if (!Ended()) {
        ::kill(pid_, signal);
        // Retries until the child is reaped, for example after an EINTR.
        while (::waitpid(pid_, &status, 0) < 0) {
        }
    }
    pid_ = -1;
    ended_ = false;
    return status;
}

}  // namespace miradel::crash
