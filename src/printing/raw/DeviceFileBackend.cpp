/*
 * Sends raw print bytes straight to a device path, which may be a printer port, another character
 * device, a FIFO or a plain file. StartJob opens the path write-only and non-blocking and, for
 * character devices, reads the printer port status. WriteBytes pushes the bytes out under a stall
 * timeout. EndJob closes the device and reports a close error, while Release closes it silently.
 * fd_ is the only state kept between calls, and -1 means no job is open.
 */
#include "printing/raw/DeviceFileBackend.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "common/Cp1251.h"

namespace miradel {

namespace {

// Writing to a FIFO or device whose reader went away raises SIGPIPE, which would end the
// whole office. The signal is blocked on this thread while writing and a SIGPIPE the write
// raised is taken off again, so the failure comes back as EPIPE only.
class SigpipeGuard {
  public:
    // wasPending_ records a SIGPIPE that was already waiting before the block, so the destructor
    // takes away only one raised by this guard's writes.
    SigpipeGuard() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeGuard() {
        if (!wasPending_) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGPIPE);
            const timespec none{0, 0};
            // With a zero timeout, this takes a pending SIGPIPE if there is one and returns at
            // once otherwise; it retries only when interrupted.
            while (sigtimedwait(&set, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        // The old mask is restored last, after any SIGPIPE raised here has been taken. Only a
        // signal that was already pending can then be delivered.
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

  private:
    sigset_t old_;
    bool wasPending_ = false;
};

// Monotonic, so changes to the wall clock do not move write deadlines.
int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

std::string OpenError(const std::filesystem::path& device, int error, bool fifo) {
    const std::string path = device.string();
    switch (error) {
        case ENOENT:
            return fmt::format("Нет устройства принтера {} (принтер выключен или не подключен?)",
                               path);
        case ENXIO:
        case ENODEV:
            // A FIFO opened write-only and non-blocking fails with ENXIO when nothing has it open
            // for reading.
            return fifo ? fmt::format("Из {} никто не читает", path)
                        : fmt::format(
                              "Принтер на {} не отвечает (принтер выключен или не подключен?)",
                              path);
        case EACCES:
        case EPERM:
            return fmt::format("Нет прав на запись в {} (пользователь не в группе lp?)", path);
        case EBUSY:
            return fmt::format("Устройство принтера {} занято", path);
        default:
            return fmt::format("Ошибка открытия устройства принтера {}: {}", path,
                               std::strerror(error));
    }
}

}  // namespace

DeviceFileBackend::DeviceFileBackend(std::filesystem::path device, int timeoutMs)
    : device_(std::move(device)), timeoutMs_(timeoutMs > 0 ? timeoutMs : 1) {}

DeviceFileBackend::~DeviceFileBackend() {
    Release();
}

PrinterLookup DeviceFileBackend::CurrentPrinter() {
    if (device_.empty()) {
        return {"", "В printer.cfg не указано устройство принтера"};
    }
    // The device's own name ("lp0") names the printer; the path is what gets opened.
    std::string name = device_.filename().string();
    // A path with no file name part, such as one ending in '/', is named by the whole path.
    if (name.empty()) {
        name = device_.string();
    }
    return {std::string(Utf8Prefix(name, 32)), ""};
}

BackendStatus DeviceFileBackend::StartJob(const std::string&, const std::string&) {
    Release();
    struct stat st {};
    // A failed stat still lets open run, so the reported error comes from open.
    const bool known = ::stat(device_.c_str(), &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        return {fmt::format("Вместо устройства принтера указана папка {}", device_.string())};
    }
    const bool fifo = known && S_ISFIFO(st.st_mode);
    // No O_CREAT: an unplugged USB printer must not turn into a file under /dev.
    const int fd = ::open(device_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {OpenError(device_, errno, fifo)};
    }
    // A failing ioctl is ignored. Only a printer port that answers is checked, first for paper out
    // and then for not selected.
    if (known && S_ISCHR(st.st_mode)) {
        // Printer port drivers tell paper and on-line state; other devices refuse the ioctl.
        int status = 0;
        if (::ioctl(fd, LPGETSTATUS, &status) == 0) {
            if (status & LP_POUTPA) {
                ::close(fd);
                return {fmt::format("В принтере на {} нет бумаги", device_.string())};
            }
            if (!(status & LP_PSELECD)) {
                ::close(fd);
                return {fmt::format("Принтер на {} не готов к печати", device_.string())};
            }
        }
    }
    fd_ = fd;
    return {};
}

WriteOutcome DeviceFileBackend::WriteBytes(std::string_view bytes) {
    WriteOutcome outcome;
    if (fd_ < 0) {
        outcome.error = fmt::format("Устройство принтера {} не открыто", device_.string());
        return outcome;
    }
    SigpipeGuard guard;
    // The deadline restarts after each write that takes bytes, so the timeout limits a stall, not
    // the whole job. With 5000 ms, a printer taking a little every 3 s never times out.
    int64_t deadline = NowMs() + timeoutMs_;
    while (outcome.written < bytes.size()) {
        const ssize_t n =
            ::write(fd_, bytes.data() + outcome.written, bytes.size() - outcome.written);
        if (n > 0) {
            outcome.written += static_cast<std::size_t>(n);
            deadline = NowMs() + timeoutMs_;  // the printer is taking data: wait afresh
            continue;
        }
        // A write of 0 bytes is handled like EAGAIN.
        const int error = n < 0 ? errno : EAGAIN;
        if (error == EINTR) {
            continue;
        }
        if (error == EAGAIN) {
            const int64_t left = deadline - NowMs();
            pollfd p{fd_, POLLOUT, 0};
            // poll waits only for the time left. An EINTR from poll retries against the same
            // deadline, so interruptions do not extend it.
            const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
            if (ready > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
                continue;
            }
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // A ready descriptor with an error flag means the device went away. A timeout, or any
            // other poll failure, is reported as the printer not accepting data.
            if (ready > 0) {
                outcome.error = fmt::format("Принтер на {} отключился", device_.string());
            } else {
                outcome.error =
                    fmt::format("Принтер на {} не принимает данные (не готов или нет бумаги?)",
                                device_.string());
            }
        } else if (error == EPIPE) {
            outcome.error = fmt::format("Из {} больше никто не читает", device_.string());
        } else {
            outcome.error = fmt::format("Ошибка записи в устройство принтера {}: {}",
                                        device_.string(), std::strerror(error));
        }
        // written still counts the bytes that went through before the failure, and the next
        // WriteBytes reports the device as not open.
        Release();  // a printer that failed is let go at once
        return outcome;
    }
    return outcome;
}

BackendStatus DeviceFileBackend::EndJob() {
    if (fd_ < 0) {
        return {};
    }
    const int rc = ::close(fd_);
    // errno is read at once. fd_ is cleared whatever close returned, so the descriptor is never
    // closed twice, and an EINTR is not reported.
    const int error = errno;
    fd_ = -1;
    if (rc != 0 && error != EINTR) {
        return {fmt::format("Ошибка закрытия устройства принтера {}: {}", device_.string(),
                            std::strerror(error))};
    }
    return {};
}

void DeviceFileBackend::Release() {
    // Closes without reporting errors. It is used when a job is dropped rather than ended: by the
    // destructor, at StartJob and after a failed write.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace miradel
