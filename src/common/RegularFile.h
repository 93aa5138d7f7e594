#pragma once
// Reading a file of the working folder whole, as a regular file only. A directory, FIFO,
// device or socket in its place is refused without being waited on, and a file larger than
// its format allows is refused before its bytes are kept, so no file can hang the office or
// exhaust its memory at start-up.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace miradel {

enum class FileProblem {
    kNone,
    kMissing,     // no such file: each caller keeps its own rule for that
    kNotRegular,  // a directory, FIFO, device or socket stands in its place
    kTooLarge,    // more bytes than the caller's bound
    kUnreadable,  // it is there but cannot be opened or read (permissions, I/O error)
};

struct FileRead {
    std::vector<uint8_t> bytes;  // the whole file when there is no problem
    FileProblem problem = FileProblem::kNone;
    // Names the file and what is wrong ("Вместо файла kassa.dat - папка");
    // empty when the file was read.
    std::string message;

    bool Ok() const { return problem == FileProblem::kNone; }
    bool Missing() const { return problem == FileProblem::kMissing; }
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
};

inline constexpr std::size_t kNoSizeBound = std::numeric_limits<std::size_t>::max();

// Reads the regular file at `path` if it holds at most `maxBytes` bytes. Follows symbolic
// links: what counts is the file they lead to. Never blocks on a FIFO or a device and never
// throws. The message names the file by its last path component.
FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace miradel
