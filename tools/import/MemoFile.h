#pragma once
// The memo file (.mb) of a Paradox table: 4 KiB blocks, each a single blob (type 2: its length
// and the data) or a block of small blobs (type 3: a table of 64 five-byte entries, each the
// data's offset and length in 16-byte units). A record's memo field ends in a ten-byte
// pointer: the block's file offset with the entry index in its low byte (0xFF for a single
// blob), the blob's length and its modification number. Every offset and length is checked
// against the file before a byte is taken.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace miradel::paradox {

class MemoFile {
  public:
    // The whole file, read once; larger than `bound` bytes is refused.
    static std::optional<MemoFile> Load(const std::filesystem::path& path, std::string& error,
                                        std::size_t bound = std::size_t(1) << 30);
    explicit MemoFile(std::string bytes) : bytes_(std::move(bytes)) {}

    // The blob that a memo field's pointer names; nothing with `error` when the pointer does
    // not lead to a blob of that length.
    std::optional<std::string> Blob(uint32_t offset, uint32_t length, std::string& error) const;

  private:
    std::string bytes_;
};

// A memo field's value from its record bytes (leading text, then the pointer): the text from
// the record when it fits there, else the blob from `memo`.
std::optional<std::string> MemoValue(std::string_view field, const MemoFile* memo,
                                     std::string& error);

}  // namespace miradel::paradox
