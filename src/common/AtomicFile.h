#pragma once
// Whole-file reads and crash-safe whole-file writes for the office's small state files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace miradel {

inline constexpr std::string_view kCreateFailed = "Ошибка создания файла ";

// Reads the whole of a regular file, however large; nullopt when it cannot be opened or read or
// is not a regular file. Start-up files use ReadRegularFile with their format's bound instead.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);

// Whether a replaced file is made durable before the call returns.
enum class FileSync {
    kToDisk,         // flushed, and the rename with it: a power cut keeps the new file
    kLeaveToSystem,  // the system writes it back when it will: a kill still never tears it,
                     // a power cut may leave the old file, or one cut short (for files whose
                     // content is kept durably elsewhere too)
};

// Replaces the file's content in one step: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over the old one. A power
// cut leaves either the old file or the new one, never a torn one. Returns an empty string
// on success, otherwise what failed, naming the file ("Ошибка записи файла kassa.dat.tmp: ...");
// a temporary file that could not be made at all starts with kCreateFailed.
std::string WriteFileAtomically(const std::filesystem::path& path, const uint8_t* data,
                                std::size_t size, FileSync sync = FileSync::kToDisk);

inline std::string WriteFileAtomically(const std::filesystem::path& path,
                                       const std::vector<uint8_t>& bytes,
                                       FileSync sync = FileSync::kToDisk) {
    return WriteFileAtomically(path, bytes.data(), bytes.size(), sync);
}

// Appends bytes to a file, creating it; false when it cannot be opened or written.
bool AppendToFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace miradel
