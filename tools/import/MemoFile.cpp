/*
 * Reads a Paradox memo file whole into memory and takes blobs out of it by the pointers that end
 * memo fields. Load checks the file's size and reads its bytes. Blob splits a pointer's offset
 * into a block and an entry, checks the block's type and every offset and length against the file,
 * and returns a copy of the data. MemoValue first takes the text held in the record itself and
 * goes to Blob only when the value is longer than that text. Every failure returns nullopt and
 * puts a message naming the file, block or entry into `error`.
 */
#include "MemoFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace miradel::paradox {

namespace {

constexpr std::size_t kBlock = 4096;
constexpr uint8_t kSingleBlob = 2;
constexpr uint8_t kSmallBlobs = 3;
constexpr std::size_t kSmallBlobTable = 12;  // the entries follow the block's 12-byte header
constexpr std::size_t kSmallBlobEntries = 64;
constexpr std::size_t kSingleBlobData = 9;  // type, chunks, length, modification number
constexpr std::size_t kPointer = 10;        // offset, length, modification number

// Little-endian. The caller must make sure bytes at..at+3 exist: 0x10 0x20 0x00 0x00 reads as
// 8208.
uint32_t Little32(std::string_view bytes, std::size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uint16_t Little16(std::string_view bytes, std::size_t at) {
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

}  // namespace

std::optional<MemoFile> MemoFile::Load(const std::filesystem::path& path, std::string& error,
                                       std::size_t bound) {
    std::error_code ec;
    // An error from either call refuses the file, with the system's message when there is one.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        error = path.filename().string() + " cannot be read" +
                (ec ? ": " + ec.message() : std::string());
        return std::nullopt;
    }
    // The bound is checked before reading, so an oversized file is never loaded.
    if (size > bound) {
        error = path.filename().string() + " is larger than " + std::to_string(bound) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail; only a failure without eof counts as a read error.
    if (!in.good() && !in.eof()) {
        error = path.filename().string() + " cannot be read";
        return std::nullopt;
    }
    return MemoFile(std::move(bytes));
}

std::optional<std::string> MemoFile::Blob(uint32_t offset, uint32_t length,
                                          std::string& error) const {
    // The low byte is the entry and the rest is the block: 0x3005 is entry 5 of the block at
    // 12288, and 0x30FF is the single blob at 12288.
    const std::size_t block = offset & 0xFFFFFF00u;
    const std::size_t index = offset & 0xFFu;
    const std::size_t size = bytes_.size();
    // Block 0 is the file's header. The last block may end with its data (pxlib writes it so).
    if (block == 0 || block % kBlock != 0 || block + kSingleBlobData > size) {
        error = "memo pointer " + std::to_string(offset) + " is outside the .mb file";
        return std::nullopt;
    }
    const auto type = static_cast<uint8_t>(bytes_[block]);
    std::size_t data = 0;
    std::size_t end = 0;  // where the blob's room ends
    if (index == 0xFF) {
        if (type != kSingleBlob) {
            error = "memo block at " + std::to_string(block) + " is not a single blob";
            return std::nullopt;
        }
        // The blob's room is `chunks` blocks of 4 KiB, capped at the file's size. The length in
        // the block must equal the record's.
        const std::size_t chunks = Little16(bytes_, block + 1);
        if (Little32(bytes_, block + 3) != length) {
            error = "memo at " + std::to_string(block) + " holds " +
                    std::to_string(Little32(bytes_, block + 3)) + " bytes, its record says " +
                    std::to_string(length);
            return std::nullopt;
        }
        data = block + kSingleBlobData;
        end = std::min(size, block + chunks * kBlock);
    } else {
        // The whole table of 64 five-byte entries after the 12-byte header must lie in the file
        // before any entry is read.
        if (type != kSmallBlobs || index >= kSmallBlobEntries ||
            block + kSmallBlobTable + kSmallBlobEntries * 5 > size) {
            error =
                "memo block at " + std::to_string(block) + " has no entry " + std::to_string(index);
            return std::nullopt;
        }
        const std::size_t entry = block + kSmallBlobTable + index * 5;
        // Start and room are in 16-byte units, and start 0 is an unused entry. Start 3 with room 2
        // puts the data at block+48 and lets it be up to 32 bytes long.
        const std::size_t start16 = uint8_t(bytes_[entry]);
        const std::size_t length16 = uint8_t(bytes_[entry + 1]);
        if (start16 == 0 || length < 1 || length > length16 * 16) {
            error = "memo entry " + std::to_string(index) + " at " + std::to_string(block) +
                    " does not hold " + std::to_string(length) + " bytes";
            return std::nullopt;
        }
        data = block + start16 * 16;
        end = std::min(size, block + kBlock);
    }
    // Written as a subtraction so that data + length cannot overflow.
    if (data > end || length > end - data) {
        error = "memo of " + std::to_string(length) + " bytes at " + std::to_string(block) +
                " runs past its block";
        return std::nullopt;
    }
    return bytes_.substr(data, length);
}

std::optional<std::string> MemoValue(std::string_view field, const MemoFile* memo,
                                     std::string& error) {
    if (field.size() < kPointer) {
        error = "memo field of " + std::to_string(field.size()) + " bytes has no blob pointer";
        return std::nullopt;
    }
    const std::string_view leader = field.substr(0, field.size() - kPointer);
    const std::size_t at = leader.size();
    const uint32_t offset = Little32(field, at);
    const uint32_t length = Little32(field, at + 4);
    // A value that fits the leading text needs no .mb. A 50-byte field has 40 leading bytes;
    // length 25 returns the first 25 of them.
    if (length <= leader.size()) {
        return std::string(leader.substr(0, length));
    }
    if (memo == nullptr) {
        error = "memo of " + std::to_string(length) + " bytes is in the .mb file, which is missing";
        return std::nullopt;
    }
    return memo->Blob(offset, length, error);
}

}  // namespace miradel::paradox
