/*
 * Turns the hand-over list into text and back, one line per entry with a type word and three
 * numbers. Writing puts every fax before every order talk, each in list order. Reading checks each
 * number against the range of the field it goes into, so the casts never wrap. A line that cannot
 * be taken is named in the result, and reading goes on.
 */
#include "services/handover/HandOvers.h"

#include <charconv>
#include <limits>
#include <optional>

#include <fmt/format.h>

namespace miradel {

namespace {

// Splits on spaces, tabs and carriage returns, so a file with CRLF line ends parses the same; runs
// of separators give no empty words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// The whole word must be a number within [low, high]: "12x" fails on its unparsed tail, "-1"
// parses but is below 0, and std::from_chars refuses a leading '+'.
std::optional<int64_t> Number(std::string_view word, int64_t low, int64_t high) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMaxInt16 = std::numeric_limits<int16_t>::max();

}  // namespace

std::string HandOversText(const HandOvers& h) {
    std::string text;
    for (const PendingFax& fax : h.faxes) {
        // Fax 12 from booth 3, lasting 45 s, is written as "fax 12 3 45".
        text += fmt::format("fax {} {} {}\n", fax.number, fax.boothNumber, fax.seconds);
    }
    for (const PendingOrderTalk& talk : h.orderTalks) {
        text += fmt::format("order {} {} {}\n", talk.panel, talk.boothNumber, talk.seconds);
    }
    return text;
}

HandOversRead ParseHandOvers(std::string_view text) {
    HandOversRead read;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line needs no newline; once the text runs out, the loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        const std::vector<std::string_view> w = Words(line);
        // Blank lines are skipped without being named but still counted, so dropped lines keep
        // their real line numbers.
        if (w.empty()) {
            continue;
        }
        if (w.size() == 4 && w[0] == "fax") {
            const auto number = Number(w[1], 0, kMaxInt32);
            const auto booth = Number(w[2], 0, kMaxInt16);
            const auto seconds = Number(w[3], 0, kMaxInt32);
            if (number && booth && seconds) {
                read.handOvers.faxes.push_back({static_cast<int32_t>(*number),
                                                static_cast<int16_t>(*booth),
                                                static_cast<int32_t>(*seconds)});
                continue;
            }
        } else if (w.size() == 4 && w[0] == "order") {
            // Panels run from 0 to 15.
            const auto panel = Number(w[1], 0, 15);
            const auto booth = Number(w[2], 0, kMaxInt16);
            const auto seconds = Number(w[3], 0, kMaxInt32);
            if (panel && booth && seconds) {
                read.handOvers.orderTalks.push_back({static_cast<int>(*panel),
                                                     static_cast<int16_t>(*booth),
                                                     static_cast<int32_t>(*seconds)});
                continue;
            }
        }
        read.dropped.push_back(fmt::format("line {}: {}", lineNumber, line.substr(0, 80)));
    }
    return read;
}

}  // namespace miradel
