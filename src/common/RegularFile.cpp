#include "common/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace miradel {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "папка";
    }
    if (S_ISFIFO(mode)) {
        return "канал FIFO";
    }
    if (S_ISCHR(mode)) {
        return "символьное устройство";
    }
    if (S_ISBLK(mode)) {
        return "блочное устройство";
    }
    if (S_ISSOCK(mode)) {
        return "сокет";
    }
    return "не обычный файл";
}

FileRead Failed(FileProblem problem, std::string message) {
    FileRead read;
    read.problem = problem;
    read.message = std::move(message);
    return read;
}

FileRead NotRegular(const std::string& name, mode_t mode) {
    return Failed(FileProblem::kNotRegular,
                  fmt::format("Вместо файла {} - {}", name, KindOf(mode)));
}

FileRead OpenFailed(const std::string& name, int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return Failed(FileProblem::kMissing, "Файл " + name + " не найден");
    }
    return Failed(FileProblem::kUnreadable,
                  fmt::format("Ошибка открытия файла {}: {}", name, std::strerror(error)));
}

FileRead TooLarge(const std::string& name, std::size_t maxBytes) {
    return Failed(FileProblem::kTooLarge,
                  fmt::format("Файл {} слишком большой: больше {} байт", name, maxBytes));
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    const std::string name = path.filename().string();
    // Look before opening: opening a device can act on it (a serial port raises its lines).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return OpenFailed(name, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return NotRegular(name, info.st_mode);
    }
    // O_NONBLOCK: should a FIFO take the file's place after the look, opening it must not wait
    // for a writer. The descriptor's own type decides, not the look.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        return OpenFailed(name, errno);
    }
    if (::fstat(fd.get(), &info) != 0) {
        return Failed(FileProblem::kUnreadable,
                      fmt::format("Ошибка проверки файла {}: {}", name, std::strerror(errno)));
    }
    if (!S_ISREG(info.st_mode)) {
        return NotRegular(name, info.st_mode);
    }
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        return Failed(FileProblem::kTooLarge,
                      fmt::format("Файл {} слишком большой: {} байт, допустимо не больше {}", name,
                                  info.st_size, maxBytes));
    }

    FileRead read;
    read.bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::vector<uint8_t> chunk(kReadChunk);
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // EAGAIN included: a regular file that would block is not read by waiting.
            return Failed(FileProblem::kUnreadable,
                          fmt::format("Ошибка чтения файла {}: {}", name, std::strerror(errno)));
        }
        // A file that grows while it is read is held to the same bound.
        if (static_cast<std::size_t>(n) > maxBytes - read.bytes.size()) {
            return TooLarge(name, maxBytes);
        }
        read.bytes.insert(read.bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    return read;
}

}  // namespace miradel
