#pragma once
// The dial-around list file: plain text, one telephone number per line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace miradel {

// One list holds at most this many numbers. The run's counters in app.cfg are 32-bit, so a
// list is counted in full; the bound only keeps a wrong file from filling memory and disk. A
// file with more numbers is refused whole (the reader gives one number beyond the bound).
inline constexpr std::size_t kMaxDialAroundNumbers = 1'000'000;

// Lines are read in pieces of at most 127 characters. Each piece gives the decimal number
// it starts with (after optional blanks); a piece without one, or with 0, or with a number
// beyond 32 bits, is skipped. An empty line ("\n", or "\r\n" from a Windows editor) or the
// end of the file ends the list. nullopt when the file cannot be opened. The numbers come in
// the file's order, repeats and all.
std::optional<std::vector<int32_t>> ReadDialAroundList(const std::filesystem::path& file);

}  // namespace miradel
