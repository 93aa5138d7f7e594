/*
 * POSIX file helpers for whole-file reads, crash-safe replacement and appends. WriteFileAtomically
 * writes to a sibling ".tmp" file, optionally fsyncs it, closes it and renames it over the target.
 * For kToDisk it also fsyncs the parent folder. Each failure after the temporary file is created
 * removes that file and returns an error string built with errno's text.
 */
#include "common/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/RegularFile.h"

namespace miradel {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
    FileRead read = ReadRegularFile(path, kNoSizeBound);
    if (!read.Ok()) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

namespace {

// The message reads errno when it is called, so it must be built before any later close or unlink
// can change errno.
std::string Errno(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const uint8_t* data, std::size_t size) {
    // A write may take fewer bytes than asked, so the loop moves on by the count written. EINTR
    // retries the call, and any other error gives false.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& path, const uint8_t* data,
                                std::size_t size, FileSync sync) {
    std::filesystem::path temp = path;
    // For example, "state.dat" becomes "state.dat.tmp" in the same folder, so the rename stays
    // within one filesystem.
    temp += ".tmp";
    // O_TRUNC discards anything left in the temporary file by an earlier failed run. The 0644 mode
    // is further narrowed by the process umask.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Errno(kCreateFailed, temp);
    }
    if (!WriteAll(fd, data, size) || (sync == FileSync::kToDisk && ::fsync(fd) != 0)) {
        // The error is built before close and unlink so that it reports the failure of the write
        // or the fsync.
        std::string error = Errno("Ошибка записи файла ", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return error;
    }
    // A failing close is treated like a failed write: the bytes may not be stored, so the old file
    // is left in place.
    if (::close(fd) != 0) {
        std::string error = Errno("Ошибка закрытия файла ", temp);
        ::unlink(temp.c_str());
        return error;
    }
    // rename replaces the target in one step; when it fails, the old file stays as it was.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string error = Errno("Ошибка замены файла ", path);
        ::unlink(temp.c_str());
        return error;
    }
    if (sync == FileSync::kLeaveToSystem) {
        return {};
    }
    // Make the rename itself durable.
    std::filesystem::path folder = path.parent_path();
    // A bare file name has an empty parent path, so the current folder is synced instead.
    if (folder.empty()) {
        folder = ".";
    }
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is ignored; the file has already been replaced, so
    // the call still reports success.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

bool AppendToFile(const std::filesystem::path& path, const std::string& bytes) {
    // With O_APPEND, each write goes to the current end of the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool ok = WriteAll(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The file is closed even after a failed write, and the call succeeds only when both the write
    // and the close succeeded.
    return ::close(fd) == 0 && ok;
}

}  // namespace miradel
