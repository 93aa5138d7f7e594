// The reports' workbooks read back: typed cells (numbers, money with two decimals, durations
// and times as fractions of a day, dates as dates), the header row under frozen panes, and
// "Сводки в Excel" naming the workbook to open after a text export.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "reports/CallSummaryModel.h"
#include "reports/OfficeReportModel.h"
#include "reports/ReportTestSupport.h"

namespace miradel {
namespace {

using testing::AddInfo;
using testing::ReportRig;

// One member of the workbook's zip container, read with Python's zipfile.
std::string Member(const std::filesystem::path& book, const std::string& member) {
    // Checks the reports' spreadsheet files by reading them back. A model over a ReportRig exports
    // a workbook. Member reads one XML part out of it by running Python's zipfile module through
    // popen. CellXml finds a cell by its exact reference, and Value takes the number stored in it.
    // A cell with no t attribute holds a number, and styles.xml must contain each number format
    // the cells need. The book path and member name reach Python as sys.argv, and the part is
    // written to stdout as text.
    const std::string command =
        "python3 -c \"import sys, zipfile; "
        "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])"
        ".decode())\" '" +
        book.string() + "' '" + member + "'";
    // If popen fails, the loop does not run and an empty string comes back, which the tests catch
    // with ASSERT_FALSE(sheet.empty()).
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    // fgets reads at most 4095 bytes at a time, so a long part is added in pieces until the end of
    // the output.
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        text += buffer;
    }
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    return text;
}

// The XML of one cell ("C2").
std::string CellXml(const std::string& sheet, const std::string& cell) {
    std::smatch match;
    // The closing quote after the reference keeps "C2" from matching "C20", and the lazy ".*?"
    // stops at the cell's own </c>.
    const std::regex pattern("<c r=\"" + cell + "\"[^>]*?(/>|>.*?</c>)");
    return std::regex_search(sheet, match, pattern) ? match.str(0) : std::string();
}

std::string Value(const std::string& cellXml) {
    std::smatch match;
    // A cell with no <v>, such as an inline string, gives an empty string.
    return std::regex_search(cellXml, match, std::regex("<v>([^<]*)</v>")) ? match.str(1) : "";
}

TEST(Spreadsheet, TheCallSummaryWorkbookHasTypedCellsUnderAFrozenHeader) {
    ReportRig rig;
    AddInfo(*rig.store.dm, {.booth = 3,
                            .operatorNumber = 7,
                            .ticket = 15,
                            .dialled = "8495",
                            .duration = "02:05",
                            .charge = "3.15",
                            .time = "10:00:00"});
    CallSummaryModel window(rig.Services());
    window.Open();
    ScriptedPrompt ask;
    const ExportOutcome written = window.Export((rig.store.dir / "calls.xlsx").string(), ask);
    ASSERT_EQ(written.result, ExportResult::kWritten) << written.detail;
    EXPECT_FALSE(written.spreadsheet.has_value());  // "Сводки в Excel" is off
    const std::string sheet = Member(written.file, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.empty());
    EXPECT_NE(CellXml(sheet, "A1").find("Кабина"), std::string::npos);
    EXPECT_NE(sheet.find("ySplit=\"1\""), std::string::npos);
    const struct {
        const char* cell;
        const char* value;
    } numbers[] = {
        {"A2", "3"},
        {"B2", "7"},
        {"D2", "15"},
        {"E2", "0.00144675925925926"},  // 125 s
        {"F2", "1.5"},
        {"G2", "3.15"},
        {"I2", "39877"},              // 05.03.2009
        {"J2", "0.416666666666667"},  // 10:00:00
    };
    for (const auto& n : numbers) {
        const std::string xml = CellXml(sheet, n.cell);
        EXPECT_EQ(xml.find("t=\""), std::string::npos) << n.cell << " is no number: " << xml;
        EXPECT_NEAR(std::stod(Value(xml)), std::stod(n.value), 1e-12) << n.cell;
    }
    // The dialled number is kept as an inline string, not a number, so it stays as typed.
    EXPECT_NE(CellXml(sheet, "C2").find("<t>8495</t>"), std::string::npos);
    const std::string styles = Member(written.file, "xl/styles.xml");
    // "[mm]:ss" lets minutes go past 60 for long calls; "0.00" keeps money to two decimals.
    for (const char* format : {"0.00", "[mm]:ss", "dd.mm.yyyy", "hh:mm:ss"}) {
        EXPECT_NE(styles.find(std::string("formatCode=\"") + format + "\""), std::string::npos)
            << format;
    }
}

TEST(Spreadsheet, WithSummariesToSpreadsheetATextExportGetsItsWorkbookToOpen) {
    ReportRig rig;
    rig.directions = {{"*", "Все"}};
    rig.reportTexts.lines[3] = "Итого:";  // the totals row's name, as in the text export
    rig.config.Modify([](AppConfigData& d) { d.Set(appcfg::kSummariesToSpreadsheet, true); });
    AddInfo(*rig.store.dm, {.ticket = 10, .duration = "100:00"});
    OfficeReportModel window(rig.Services());
    window.Open();
    ScriptedPrompt ask;
    // A path with no extension gets the text export, and the workbook is written beside it as
    // office.xlsx.
    const ExportOutcome written = window.Export((rig.store.dir / "office").string(), ask);
    ASSERT_EQ(written.result, ExportResult::kWritten);
    ASSERT_EQ(written.spreadsheet, rig.store.dir / "office.xlsx");
    const std::string sheet = Member(*written.spreadsheet, "xl/worksheets/sheet1.xml");
    EXPECT_NE(CellXml(sheet, "A3").find("<t>Итого:</t>"), std::string::npos);
    // Row 1 is the header and row 2 is Все, so row 3 holds the totals: 100:00 is 6000 s, stored as
    // 6000 / 86400 of a day.
    EXPECT_DOUBLE_EQ(std::stod(Value(CellXml(sheet, "C3"))), 6000.0 / 86400.0);
    EXPECT_EQ(Value(CellXml(sheet, "B3")), "1");
}

}  // namespace
}  // namespace miradel
