/*
 * Reads year.dat within kYearFileBound and checks its first twelve lines. Each line is kept with
 * its own line end, so the engine can store it as text mode would read it. Any failure returns the
 * error together with the rows filled before it.
 */
#include "tariff/YearFile.h"

#include <fmt/format.h>

#include "common/RegularFile.h"
#include "tariff/TextLines.h"

namespace miradel {

YearRows ParseYearRows(std::string_view bytes) {
    YearRows year;
    const std::vector<TextLine> lines = SplitLines(bytes);
    // Only the line count is checked here; lines after the twelfth are never looked at.
    if (lines.size() < static_cast<std::size_t>(kMonths)) {
        year.error = MakeTariffError(
            kFailReadYear, fmt::format("{}: строк {}, нужно 12", kYearFileName, lines.size()));
        return year;
    }
    for (int m = 0; m < kMonths; ++m) {
        const TextLine& line = lines[m];
        // Length is measured without the line end: 31 to 33 characters pass, so "31 zeros\r\n" is
        // accepted.
        if (line.text.size() < kYearDays || line.text.size() > kYearLineLimit) {
            year.error = MakeTariffError(
                kFailReadYear,
                fmt::format("{}, строка {}: длина без конца строки {}, нужно от {} до {}",
                            kYearFileName, line.number, line.text.size(), kYearDays,
                            kYearLineLimit));
            return year;
        }
        // raw keeps the line end that text omits.
        year.rows[m] = std::string(line.raw);
    }
    return year;
}

YearRows ReadYearFile(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kYearFileName;
    const FileRead file = ReadRegularFile(path, kYearFileBound);
    if (!file.Ok()) {
        YearRows year;
        year.error = MakeTariffError(kFailOpenYear, file.message);
        return year;
    }
    return ParseYearRows(file.Text());
}

}  // namespace miradel
