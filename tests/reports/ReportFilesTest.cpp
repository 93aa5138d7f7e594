// The reports' text files: report.cfg's directions, and rkabin.cfg and repstr.cfg whose last
// lines may be left out.
#include <gtest/gtest.h>

#include <fstream>

#include "common/Cp1251.h"
#include "reports/ReportFiles.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

// Reads the reports' text files. ParseReportDirections turns CP1251 text into prefix and name
// pairs, and keeps the order of the file. DirectionOf gives a dialled number to the first
// direction whose prefix it starts with, and "*" matches any number. LoadReportFiles reads
// rkabin.cfg, report.cfg and repstr.cfg from one folder and returns their line texts, the
// directions and warnings. When any of the three files is missing, it returns an error naming that
// file instead.
TEST(ReportFiles, DirectionsAreTheFirstTwoWordsOfEachLineInFileOrder) {
    // Each line covers one parsing case: a CRLF end, a tab separator with a third word dropped, a
    // blank line and a one-word line both skipped, a '+' name kept as written, and a last line
    // with no end.
    const std::string text = Utf8ToCp1251(
        "8 Междугородние\r\n"
        "810\tМеждународные лишнее слово\n"
        "   \n"
        "одно\n"
        "89 +Мобильные_межгород\n"
        "* Местные");  // no line end after the last name
    const std::vector<ReportDirection> expected = {{"8", "Междугородние"},
                                                   {"810", "Международные"},
                                                   {"89", "+Мобильные_межгород"},
                                                   {"*", "Местные"}};
    EXPECT_EQ(ParseReportDirections(text), expected);
    // CarriesOver is true only here, because this name starts with '+'.
    EXPECT_TRUE(expected[2].CarriesOver());
    EXPECT_FALSE(expected[0].CarriesOver());
}

TEST(ReportFiles, TheFirstDirectionThatTakesANumberWins) {
    const std::vector<ReportDirection> directions = {
        {"8", "Межгород"}, {"810", "Международные"}, {"9", "Мобильные"}, {"*", "Прочие"}};
    const struct {
        const char* dialled;
        std::optional<std::size_t> direction;
    } cases[] = {{"81044123", 0}, {"84951234", 0}, {"9161234", 2}, {"2345678", 3}, {"", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(DirectionOf(directions, c.dialled), c.direction) << c.dialled;
    }
    // With no "*" direction, an unmatched number has no direction at all.
    EXPECT_EQ(DirectionOf({{"8", "Межгород"}}, "2345678"), std::nullopt);
}

TEST(ReportFiles, ShortTextFilesLeaveTheirLastLinesEmptyAndAMissingOneStopsTheStart) {
    testing::TempDir dir;
    auto write = [&dir](const char* name, const std::string& utf8) {
        std::ofstream(dir / name, std::ios::binary) << Utf8ToCp1251(utf8);
    };
    write("rkabin.cfg", "Шапка\r\n-----\r\nОператор %s");  // the last line without its end
    write("report.cfg", "* Все\n");
    write("repstr.cfg", "Отчет с %s по %s\nКабина %d\n");
    ReportFilesLoad load = LoadReportFiles(dir.path());
    ASSERT_FALSE(load.error.has_value());
    EXPECT_EQ(load.summary.Line(1), "Шапка");
    EXPECT_EQ(load.summary.Line(3), "Оператор %s");  // no character lost with the line end
    EXPECT_EQ(load.report.Line(1), "Отчет с %s по %s");
    // Line is 1-based; a line the file does not have reads as an empty string, not as an error.
    EXPECT_EQ(load.report.Line(14), "");
    EXPECT_EQ(load.directions.size(), 1u);
    // Line 2 takes a text: "%d" would not be filled as meant, and the engineer is told.
    ASSERT_EQ(load.warnings.size(), 1u);
    EXPECT_NE(load.warnings[0].find("repstr.cfg, строка 2"), std::string::npos);

    // Each file is left out in turn from a copy of the folder; the three error texts differ in the
    // case of the file name.
    for (const auto& [name, error] : {std::pair{"rkabin.cfg", "Error open rkabin.cfg"},
                                      {"report.cfg", "Error load Report.cfg"},
                                      {"repstr.cfg", "Error load Repstr.cfg"}}) {
        testing::TempDir other;
        for (const char* file : {"rkabin.cfg", "report.cfg", "repstr.cfg"}) {
            // name and file are different pointers to equal text, so they are compared as strings.
            if (file != std::string(name)) {
                std::filesystem::copy_file(dir / file, other / file);
            }
        }
        load = LoadReportFiles(other.path());
        ASSERT_TRUE(load.error.has_value()) << name;
        EXPECT_EQ(load.error->text, error);
    }
}

}  // namespace
}  // namespace miradel
