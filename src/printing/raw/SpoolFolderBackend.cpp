/*
 * Writes each print job into the spool folder as a numbered file. The file is created exclusively
 * under a .part name and renamed to .prn when the job ends. StartJob picks a number, scanning the
 * folder for the first job and then going one past the last number taken, opens the file and
 * records its descriptor, number and path. WriteBytes appends to that descriptor, and EndJob
 * syncs, closes and renames the file. An fd_ of -1 marks that no job is open, and CloseQuietly
 * ends an open job before a new one starts or on destruction.
 */
#include "printing/raw/SpoolFolderBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/Cp1251.h"

namespace miradel {

namespace {

constexpr std::string_view kPrefix = "job-";
constexpr std::size_t kDigits = 8;

// The number of a spool file name "job-NNNNNNNN.prn" or ".part"; 0 for any other name.
unsigned NumberOf(const std::string& name) {
    // The size check keeps the substr below in range; "job-42.prn" is too short and gives 0.
    if (name.size() < kPrefix.size() + kDigits || name.compare(0, kPrefix.size(), kPrefix) != 0) {
        return 0;
    }
    const std::string rest = name.substr(kPrefix.size() + kDigits);
    if (rest != ".prn" && rest != ".part") {
        return 0;
    }
    unsigned number = 0;
    for (std::size_t i = kPrefix.size(); i < kPrefix.size() + kDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
        // Eight decimal digits are at most 99999999, which fits an unsigned of 32 bits;
        // "job-00000042.part" gives 42.
        number = number * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return number;
}

std::string JobName(unsigned number, std::string_view extension) {
    // Zero-padded to eight digits through a nested width: 42 and ".prn" give "job-00000042.prn".
    return fmt::format("{}{:0{}}{}", kPrefix, number, kDigits, extension);
}

}  // namespace

SpoolFolderBackend::SpoolFolderBackend(std::filesystem::path folder) : folder_(std::move(folder)) {}

SpoolFolderBackend::~SpoolFolderBackend() {
    CloseQuietly();
}

std::filesystem::path SpoolFolderBackend::JobFile(unsigned number) const {
    return folder_ / JobName(number, ".prn");
}

PrinterLookup SpoolFolderBackend::CurrentPrinter() {
    if (folder_.empty()) {
        // An empty folder is reported as a lookup error, so no job begins.
        return {"", "В printer.cfg не указана папка очереди"};
    }
    std::string name = folder_.filename().string();
    // A path ending in a separator, "." or ".." gives no usable file name, so a fixed name is
    // used; the result then goes through Utf8Prefix with 32.
    if (name.empty() || name == "." || name == "..") {
        name = "spool";
    }
    return {std::string(Utf8Prefix(name, 32)), ""};
}

unsigned SpoolFolderBackend::NextNumber() const {
    // lastTaken_ is 0 only before this object's first job, and numbering starts at 1, so 0 never
    // names a job.
    if (lastTaken_ != 0) {
        return lastTaken_ + 1;
    }
    unsigned highest = 0;
    std::error_code ec;
    // A read error stops the scan with what was seen so far, and a missing folder gives 1; names
    // that are not job files count as 0 and never raise the highest.
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end;
         it.increment(ec)) {
        highest = std::max(highest, NumberOf(it->path().filename().string()));
    }
    return highest + 1;
}

BackendStatus SpoolFolderBackend::StartJob(const std::string&, const std::string&) {
    // An open job is ended and renamed first, so at most one descriptor is held.
    CloseQuietly();
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // The error from create_directories is ignored; only whether a directory exists afterwards
    // counts, and that also covers a folder that was already there.
    if (!std::filesystem::is_directory(folder_, ec)) {
        return {fmt::format("Не удается создать папку очереди {}", folder_.string())};
    }
    unsigned number = NextNumber();
    // Another process spooling into the same folder may take a number first: try the next.
    for (int attempt = 0; attempt < 100; ++attempt, ++number) {
        if (std::filesystem::exists(JobFile(number), ec)) {
            continue;  // a finished job of another process
        }
        const std::filesystem::path part = folder_ / JobName(number, ".part");
        // With O_EXCL the open fails with EEXIST when another writer already holds this .part
        // name, so two processes never share a file.
        const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fd_ = fd;
            number_ = number;
            lastTaken_ = number;
            partPath_ = part;
            return {};
        }
        // Any other error from open, such as a denied permission or a full disk, fails at once
        // instead of trying more numbers.
        if (errno != EEXIST) {
            return {fmt::format("Ошибка записи в папку очереди {}: {}", folder_.string(),
                                std::strerror(errno))};
        }
    }
    return {
        fmt::format("В папке очереди {} нет свободного имени для файла задания", folder_.string())};
}

WriteOutcome SpoolFolderBackend::WriteBytes(std::string_view bytes) {
    WriteOutcome outcome;
    if (fd_ < 0) {
        outcome.error = "Задание в папке очереди не открыто";
        return outcome;
    }
    // write may take fewer bytes than asked; the loop goes on from the count written so far, and
    // EINTR repeats the call.
    while (outcome.written < bytes.size()) {
        const ssize_t n =
            ::write(fd_, bytes.data() + outcome.written, bytes.size() - outcome.written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero return also ends the loop, so it cannot spin forever; written reports how many
        // bytes went out before it.
        if (n <= 0) {
            outcome.error = fmt::format("Ошибка записи файла очереди {}: {}", partPath_.string(),
                                        std::strerror(errno));
            return outcome;
        }
        outcome.written += static_cast<std::size_t>(n);
    }
    return outcome;
}

BackendStatus SpoolFolderBackend::EndJob() {
    if (fd_ < 0) {
        return {};
    }
    std::string error;
    // The fsync before the rename means the .prn name appears only for content already on disk;
    // each later failure keeps the first error text.
    if (::fsync(fd_) != 0) {
        error = fmt::format("Ошибка сброса на диск файла очереди {}: {}", partPath_.string(),
                            std::strerror(errno));
    }
    if (::close(fd_) != 0 && error.empty()) {
        error = fmt::format("Ошибка закрытия файла очереди {}: {}", partPath_.string(),
                            std::strerror(errno));
    }
    // fd_ is cleared even when close failed, so JobOpen turns false and the descriptor is not
    // closed twice.
    fd_ = -1;
    // What was written is kept even after a failed line, as a spooler prints what it got.
    std::error_code ec;
    std::filesystem::rename(partPath_, JobFile(number_), ec);
    if (ec && error.empty()) {
        error = fmt::format("Ошибка переименования файла очереди {}: {}", partPath_.string(),
                            ec.message());
    }
    return {error};
}

void SpoolFolderBackend::CloseQuietly() {
    if (fd_ >= 0) {
        EndJob();
    }
}

}  // namespace miradel
