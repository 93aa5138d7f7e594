#pragma once
// The words of a headless command line and the numbers typed in them, read the same way for
// stdin and the control socket.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace miradel {

// The line cut at blanks (spaces, tabs, ...); empty for a blank line.
std::vector<std::string> CommandWords(std::string_view line);

// A word that is a whole decimal number of the type; nullopt for anything else (a sign other
// than '-', trailing characters, a value out of range).
std::optional<int> WordAsInt(std::string_view word);
std::optional<int64_t> WordAsInt64(std::string_view word);

// "1".."16" as a panel index 0..15; -1 otherwise.
int ParsePanel(std::string_view text);

// The seconds of "wait SECONDS" (a decimal number, "1.5" too), 0..3600; nullopt otherwise.
std::optional<double> WaitSeconds(std::string_view word);

// The text after the first `count` words of a line and the one blank that follows them, the
// rest of its blanks kept ("lcd 3 TEXT").
std::string TextAfterWords(std::string_view line, int count);

}  // namespace miradel
