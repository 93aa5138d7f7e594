#pragma once
// What the fuzz targets share: a private working folder made once per process (and removed at
// its exit; TMPDIR, else /dev/shm, else /tmp) for the loaders that read a path, and writing one
// input there as a file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace miradel::fuzz {

inline const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        // Memory-backed /dev/shm when there is one: a run writes a file each time, and a disk
        // folder makes that the slowest part of a run by far.
        const char* tmp = std::getenv("TMPDIR");
        std::error_code error;
        const std::string base = tmp && *tmp                                        ? tmp
                                 : std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm"
                                                                                    : "/tmp";
        std::string pattern = base + "/miradel-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();  // no folder, no run: a fuzz target never guesses
        }
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Replaces folder/name with the bytes.
inline void WriteFile(const std::string& name, const uint8_t* data, std::size_t size) {
    std::ofstream out(Folder() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::abort();
    }
}

inline std::string_view Text(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace miradel::fuzz
