/*
 * Turns the bytes of prefix.dat, the code files and the tariff files into entry lists. Each reader
 * splits the bytes into numbered lines and refuses any line longer than its limit, the line end
 * counted. It then skips blank lines, cuts the rest into fields, and appends one entry per line,
 * or per pair of lines for tariff files, tagged with a line number for later details. The first
 * malformed line ends the reading with a TariffError whose detail names the file and line; entries
 * appended before it remain in the list. Offending field text is converted from Windows-1251 only
 * for these details.
 */
#include "tariff/TariffFiles.h"

#include <fmt/format.h>

#include "common/Cp1251.h"
#include "tariff/NumberField.h"
#include "tariff/TextLines.h"

namespace miradel {

std::string CodeFileName(int32_t zoneFile) {
    return fmt::format("kz_{}.dat", zoneFile);
}

std::string TariffFileName(int32_t zoneFile) {
    return fmt::format("zt_{}.dat", zoneFile);
}

namespace {

// File bytes are Windows-1251; the detail is shown as UTF-8.
std::string Shown(std::string_view cp1251) {
    return Cp1251ToUtf8(cp1251);
}

TariffError LineError(int32_t code, std::string_view fileName, int32_t line,
                      const std::string& what) {
    return MakeTariffError(code, fmt::format("{}, строка {}: {}", fileName, line, what));
}

std::optional<TariffError> CheckLength(int32_t code, std::string_view fileName,
                                       const TextLine& line, std::size_t limit) {
    if (line.LengthWithLineEnd() <= limit) {
        return std::nullopt;
    }
    return LineError(code, fileName, line.number,
                     fmt::format("длина вместе с концом строки {}, допустимо не больше {}",
                                 line.LengthWithLineEnd(), limit));
}

std::string Fields(std::size_t count) {
    return fmt::format("полей {}", count);
}

// Reads up to N fields; returns how many there were.
template <std::size_t N>
std::size_t ReadFields(std::string_view text, char separator,
                       std::array<std::string_view, N>& fields) {
    FieldReader reader(text, separator);
    std::size_t count = 0;
    std::string_view field;
    // Reading stops at N fields, which is why extra fields on a line are ignored; slots past count
    // keep their old contents, so callers check count first.
    while (count < N && reader.Next(field)) {
        fields[count++] = field;
    }
    return count;
}

}  // namespace

std::optional<TariffError> ReadPrefixTable(std::string_view bytes, EntryList<Prefx>& out) {
    const std::string_view file = kPrefixFileName;
    for (const TextLine& line : SplitLines(bytes)) {
        // The length check comes before the blank test, so an over-long line fails the file even
        // if it would count as blank.
        if (auto error = CheckLength(kFailPrefixFile, file, line, kPrefixLineLimit)) {
            return error;
        }
        if (IsBlankLine(line.text)) {
            continue;
        }
        std::array<std::string_view, 4> fields;
        // For example, "8-7-11-3" gives text "8", zone file 7, number length 11 and analysis
        // length 3.
        const std::size_t count = ReadFields(line.text, '-', fields);
        if (count < fields.size()) {
            return LineError(
                kFailPrefixFile, file, line.number,
                fmt::format("{}, нужно 4 (префикс-N-длина номера-длина анализа)", Fields(count)));
        }
        if (fields[0].size() > kPrefixTextLimit) {
            return LineError(kFailPrefixFile, file, line.number,
                             fmt::format("префикс \"{}\": длина {}, допустимо не больше {}",
                                         Shown(fields[0]), fields[0].size(), kPrefixTextLimit));
        }
        Prefx entry;
        entry.text = std::string(fields[0]);
        entry.textLength = static_cast<int32_t>(entry.text.size());
        // Only zoneFile is range-checked below; numberLength and analysisLength are kept as
        // ReadNumber gives them.
        entry.zoneFile = ReadNumber(fields[1]);
        entry.numberLength = ReadNumber(fields[2]);
        entry.analysisLength = ReadNumber(fields[3]);
        // KodZona and the engine index their per-N arrays with this number without checking it
        // again, so it must be in range here.
        if (entry.zoneFile < 0 || entry.zoneFile >= kZoneFiles) {
            return LineError(
                kFailPrefixFile, file, line.number,
                fmt::format("номер зонального файла {} вне 0..{}", entry.zoneFile, kZoneFiles - 1));
        }
        // The line number kept here is what LineOf reports when a code or tariff file named by
        // this entry fails.
        out.Append(std::move(entry), line.number);
    }
    return std::nullopt;
}

std::optional<TariffError> ReadCodeFile(std::string_view fileName, std::string_view bytes,
                                        int32_t zoneFile, EntryList<KZona>& out) {
    for (const TextLine& line : SplitLines(bytes)) {
        if (auto error = CheckLength(kFailCodeFile, fileName, line, kCodeLineLimit)) {
            return error;
        }
        if (IsBlankLine(line.text)) {
            continue;
        }
        std::array<std::string_view, 3> fields;
        // For example, "495 3 Moskva" gives code "495", zone 3 and name "Moskva".
        const std::size_t count = ReadFields(line.text, ' ', fields);
        if (count < fields.size()) {
            return LineError(kFailCodeFile, fileName, line.number,
                             fmt::format("{}, нужно 3 (код зона название)", Fields(count)));
        }
        if (fields[0].size() > kCodeTextLimit) {
            return LineError(kFailCodeFile, fileName, line.number,
                             fmt::format("код \"{}\": длина {}, допустимо не больше {}",
                                         Shown(fields[0]), fields[0].size(), kCodeTextLimit));
        }
        if (fields[2].size() > kCodeNameLimit) {
            return LineError(kFailCodeFile, fileName, line.number,
                             fmt::format("название \"{}\": длина {}, допустимо не больше {}",
                                         Shown(fields[2]), fields[2].size(), kCodeNameLimit));
        }
        KZona entry;
        entry.code = std::string(fields[0]);
        entry.zone = ReadNumber(fields[1]);
        entry.name = std::string(fields[2]);
        // Each entry carries its file's N, so a tariff record can be found for it from the entry
        // alone.
        entry.zoneFile = zoneFile;
        out.Append(std::move(entry), line.number);
    }
    return std::nullopt;
}

namespace {

constexpr std::size_t kTariffFields = 1 + kHours;  // marker and zone, then 24 prices

// One non-blank line of a tariff record, cut into its fields.
struct TariffLine {
    std::array<std::string_view, kTariffFields> fields;
    std::size_t count = 0;

    // fields is declared before count, so it is constructed before ReadFields fills it in count's
    // initializer.
    explicit TariffLine(const TextLine& line) : count(ReadFields(line.text, ' ', fields)) {}

    // The first field without its marker character.
    int32_t Zone() const { return fields[0].empty() ? 0 : ReadNumber(fields[0].substr(1)); }
};

std::optional<TariffError> ReadPrices(std::string_view fileName, const TextLine& line,
                                      const TariffLine& cut, std::array<int32_t, kHours>& prices) {
    // Only too few fields is an error; fields past the 25th were never read by ReadFields.
    if (cut.count < kTariffFields) {
        return LineError(kFailTariffFile, fileName, line.number,
                         fmt::format("{}, нужно {} (признак с зоной и 24 цены)", Fields(cut.count),
                                     kTariffFields));
    }
    for (int hour = 0; hour < kHours; ++hour) {
        // Hour 0 takes field 1, and hour 23 takes field 24.
        prices[hour] = ReadNumber(cut.fields[1 + hour]);
        if (prices[hour] < 0) {
            return LineError(kFailTariffFile, fileName, line.number,
                             fmt::format("отрицательная цена {} для часа {}", prices[hour], hour));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<TariffError> ReadTariffFile(std::string_view fileName, std::string_view bytes,
                                          EntryList<ZonaTarif>& out,
                                          std::vector<std::string>& notes) {
    // Non-blank lines are collected first so that blank lines between the two lines of a record do
    // not break the pairing.
    std::vector<TextLine> lines;
    for (const TextLine& line : SplitLines(bytes)) {
        if (auto error = CheckLength(kFailTariffFile, fileName, line, kTariffLineLimit)) {
            return error;
        }
        if (!IsBlankLine(line.text)) {
            lines.push_back(line);
        }
    }
    std::size_t i = 0;
    // With five non-blank lines, the pairs are 0-1 and 2-3; the loop ends with i at 4, the
    // unpaired line noted below. With none, the loop never runs.
    for (; i + 1 < lines.size(); i += 2) {
        ZonaTarif record;
        const TariffLine first(lines[i]);
        record.zone = first.Zone();
        if (auto error = ReadPrices(fileName, lines[i], first, record.ordinary)) {
            return error;
        }
        const TariffLine second(lines[i + 1]);
        // The zones are compared before the second line's prices are read, so a mismatched pair
        // gives code 5 even if that line is also malformed.
        if (second.Zone() != record.zone) {
            return MakeTariffError(
                kFailTariffPair,
                fmt::format("{}, строки {} и {}: зона {} в обычной строке, {} в льготной", fileName,
                            lines[i].number, lines[i + 1].number, record.zone, second.Zone()));
        }
        if (auto error = ReadPrices(fileName, lines[i + 1], second, record.preferential)) {
            return error;
        }
        // The record is tagged with the number of its first line.
        out.Append(std::move(record), lines[i].number);
    }
    if (i < lines.size()) {
        notes.push_back(fmt::format("{}, строка {}: у последней строки нет парной, она пропущена",
                                    fileName, lines[i].number));
    }
    return std::nullopt;
}

}  // namespace miradel
