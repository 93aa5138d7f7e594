/*
 * Command lines are split at whitespace and their number words read strictly. Integers must fill
 * the whole word, panel numbers become zero-based indexes, and wait seconds are bounded.
 */
#include "app/channel/CommandWords.h"

#include <charconv>
#include <sstream>

#include "common/BoothCodes.h"

namespace miradel {

namespace {

template <class Int>
std::optional<Int> WordAs(std::string_view word) {
    Int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end check refuses a partial parse: "12x" reads 12 but stops before 'x'.
    if (ec != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::vector<std::string> CommandWords(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

std::optional<int> WordAsInt(std::string_view word) {
    return WordAs<int>(word);
}

std::optional<int64_t> WordAsInt64(std::string_view word) {
    return WordAs<int64_t>(word);
}

int ParsePanel(std::string_view text) {
    const std::optional<int> value = WordAsInt(text);
    if (!value || *value < 1 || *value > kBoothCount) {
        return -1;
    }
    // Panel "1" maps to index 0, and kBoothCount maps to kBoothCount - 1.
    return *value - 1;
}

std::optional<double> WaitSeconds(std::string_view word) {
    double seconds = -1;
    std::istringstream in{std::string(word)};
    in >> seconds;
    // A failed read with characters still unread sets -1, so the range check below refuses words
    // like "abc".
    if (!in.eof() && in.fail()) {
        seconds = -1;
    }
    if (seconds < 0 || seconds > 3600) {
        return std::nullopt;
    }
    return seconds;
}

std::string TextAfterWords(std::string_view line, int count) {
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos != std::string_view::npos) {
            pos = line.find_first_of(" \t", pos);
        }
        if (pos == std::string_view::npos) {
            return {};
        }
    }
    // Here pos sits on the blank after the last counted word, and only that one character is
    // skipped. For "lcd 3 TEXT" with count 2, pos is 5 and the result is "TEXT".
    return std::string(line.substr(pos + 1));
}

}  // namespace miradel
