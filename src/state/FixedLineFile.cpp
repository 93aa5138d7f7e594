/*
 * Reads small Windows-1251 text files line by line into UTF-8 strings, cutting over-long lines and
 * recording a warning for each cut. One shared reader stops after the requested count or at the
 * end of the data. The two public loaders differ only in how they treat a short file: one pads it
 * with empty strings, the other turns the shortfall into an error. ReceiptTexts::Load runs the
 * strict loader on ticket.cfg and then avans.cfg, and fills its table only after both succeed, so
 * a failure leaves the previous texts untouched.
 */
#include "state/FixedLineFile.h"

#include <fmt/format.h>

#include "common/Cp1251.h"
#include "common/RegularFile.h"

namespace miradel {

namespace {

FixedLines ReadLines(const std::filesystem::path& path, std::size_t count,
                     const std::string& errorText) {
    FixedLines result;
    // A read failure returns at once with no lines; the detail is the reader's own message.
    const FileRead file = ReadRegularFile(path, kFixedLineFileBound);
    if (!file.Ok()) {
        result.error = LoadError{errorText, file.message};
        return result;
    }
    const std::vector<uint8_t>& bytes = file.bytes;
    const std::string name = path.filename().string();
    std::size_t pos = 0;
    // A final LF yields no extra empty line: for "a\nb\n" with count 5, the second pass sets pos
    // to 4, which equals the size, and the loop ends with two lines.
    while (result.lines.size() < count && pos < bytes.size()) {
        std::size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\n') {
            ++end;
        }
        std::size_t textEnd = end;
        // Only a CR right before the LF, or at the very end of the data, is dropped; a CR inside
        // the line stays.
        if (textEnd > pos && bytes[textEnd - 1] == '\r') {
            --textEnd;
        }
        std::string raw(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                        bytes.begin() + static_cast<std::ptrdiff_t>(textEnd));
        // The cut works on raw bytes before conversion, and Windows-1251 has one byte per
        // character. The warning's line number is 1-based.
        if (raw.size() > kFixedLineLimit) {
            result.warnings.push_back(fmt::format("{}, строка {}: длина {}, обрезана до {}", name,
                                                  result.lines.size() + 1, raw.size(),
                                                  kFixedLineLimit));
            raw.resize(kFixedLineLimit);
        }
        result.lines.push_back(Cp1251ToUtf8(raw));
        // Past the LF; when the last line had no LF, pos goes beyond the size and the loop stops.
        pos = end + 1;
    }
    return result;
}

}  // namespace

FixedLines LoadFixedLinesUpTo(const std::filesystem::path& path, std::size_t count,
                              const std::string& errorText) {
    FixedLines result = ReadLines(path, count, errorText);
    if (!result.error) {
        // ReadLines never returns more than count lines, so this only pads with empty strings,
        // never truncates.
        result.lines.resize(count);
    }
    return result;
}

FixedLines LoadFixedLines(const std::filesystem::path& path, std::size_t count,
                          const std::string& errorText) {
    FixedLines result = ReadLines(path, count, errorText);
    // The lines read so far stay in the result alongside the error.
    if (!result.error && result.lines.size() < count) {
        result.error =
            LoadError{errorText, fmt::format("{}: строк {}, нужно {}", path.filename().string(),
                                             result.lines.size(), count)};
    }
    return result;
}

std::optional<LoadError> ReceiptTexts::Load(const std::filesystem::path& folder, ReceiptTexts& out,
                                            std::vector<std::string>* warnings) {
    FixedLines ticket =
        LoadFixedLines(folder / "ticket.cfg", kTicketLines, "Error open ticket.cfg");
    if (ticket.error) {
        return ticket.error;
    }
    FixedLines avans = LoadFixedLines(folder / "avans.cfg", kAvansLines, "Error open avans.cfg");
    if (avans.error) {
        return avans.error;
    }
    // Reached only when both files loaded, so an error leaves out unchanged.
    for (std::size_t i = 0; i < kTicketLines; ++i) {
        out.texts_[i] = std::move(ticket.lines[i]);
    }
    for (std::size_t i = 0; i < kAvansLines; ++i) {
        out.texts_[kTicketLines + i] = std::move(avans.lines[i]);
    }
    if (warnings) {
        warnings->insert(warnings->end(), ticket.warnings.begin(), ticket.warnings.end());
        warnings->insert(warnings->end(), avans.warnings.begin(), avans.warnings.end());
    }
    return std::nullopt;
}

const std::string& ReceiptTexts::Text(std::size_t index) const {
    // The static keeps the returned reference valid after the call.
    static const std::string empty;
    return index < texts_.size() ? texts_[index] : empty;
}

}  // namespace miradel
