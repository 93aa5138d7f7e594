/*
 * Checks how printer.cfg is read: LoadPrinterConfig reads it from a folder and ParsePrinterConfig
 * from text, and both give a PrinterConfigLoad holding the settings and a list of problems. A
 * missing file gives the kCups kind, an empty target, Windows-1251 and a 10-second timeout, and no
 * problem. Each line that is not understood adds one problem and leaves the defaults as they were.
 * MakePrinterBackend then turns a loaded config into a backend that RunPrintJob can print through.
 */
#include "printing/raw/PrinterConfig.h"

#include <gtest/gtest.h>

#include "common/AtomicFile.h"
#include "printing/raw/RawPrintJob.h"
#include "printing/raw/SpoolFolderBackend.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

TEST(PrinterConfig, AMissingFileMeansTheCupsDefaultInWindows1251) {
    testing::TempDir dir;
    const PrinterConfigLoad load = LoadPrinterConfig(dir.path());
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(load.config.kind, PrinterKind::kCups);
    EXPECT_TRUE(load.config.target.empty());
    EXPECT_EQ(load.config.encoding, PrinterEncoding::kCp1251);
    EXPECT_EQ(load.config.timeoutSeconds, 10);
}

TEST(PrinterConfig, ReadsEveryKey) {
    // The key "Backend" and the values "Device" and "CP866" show that both keys and values ignore
    // case. Blanks and CR around a value are trimmed, comment and empty lines are skipped, and the
    // last line needs no line feed.
    const PrinterConfigLoad load = ParsePrinterConfig(
        "# receipt printer\r\n"
        "  Backend = Device \r\n"
        "target=/dev/usb/lp0\n"
        "encoding = CP866\n"
        "\n"
        "timeout = 3\n"
        "server = printhost:6310");
    // front() is evaluated only when the expectation fails, that is, when the list is not empty.
    EXPECT_TRUE(load.problems.empty()) << load.problems.front();
    EXPECT_EQ(load.config.kind, PrinterKind::kDevice);
    EXPECT_EQ(load.config.target, "/dev/usb/lp0");
    EXPECT_EQ(load.config.encoding, PrinterEncoding::kCp866);
    EXPECT_EQ(load.config.timeoutSeconds, 3);
    EXPECT_EQ(load.config.server, "printhost:6310");
}

TEST(PrinterConfig, LinesNotUnderstoodAreReportedAndChangeNothing) {
    struct Case {
        std::string text;
        std::string problem;
    };
    for (const Case& c : std::vector<Case>{
             {"backend = laser",
              "printer.cfg, строка 1: неизвестное значение backend \"laser\" (допустимы cups, "
              "device, spool)"},
             {"\nencoding = koi8",
              "printer.cfg, строка 2: неизвестное значение encoding \"koi8\" (допустимы cp1251, "
              "cp866)"},
             {"timeout = 0",
              "printer.cfg, строка 1: timeout должен быть целым числом секунд от 1 до 120"},
             {"timeout = 5s",
              "printer.cfg, строка 1: timeout должен быть целым числом секунд от 1 до 120"},
             {"timeout = 99999999999999",
              "printer.cfg, строка 1: timeout должен быть целым числом секунд от 1 до 120"},
             {"colour = red", "printer.cfg, строка 1: неизвестный ключ \"colour\""},
             {"just words", "printer.cfg, строка 1: ожидается строка вида ключ = значение"},
             {"backend = spool",
              "printer.cfg: при backend = spool в target нужно указать папку очереди"},
             {"backend = device",
              "printer.cfg: при backend = device в target нужно указать файл устройства"},
         }) {
        const PrinterConfigLoad load = ParsePrinterConfig(c.text);
        ASSERT_EQ(load.problems.size(), 1u) << c.text;
        EXPECT_EQ(load.problems[0], c.problem);
        EXPECT_EQ(load.config.timeoutSeconds, 10);
        EXPECT_EQ(load.config.encoding, PrinterEncoding::kCp1251);
    }
}

// "out" is a relative target, so the spool backend writes into dir/out, and the first job there is
// named job-00000001.prn.
TEST(PrinterConfig, ARelativeSpoolFolderLivesInTheWorkingFolder) {
    testing::TempDir dir;
    ASSERT_TRUE(AppendToFile(dir / kPrinterCfgName, "backend = spool\ntarget = out\n"));
    const PrinterConfigLoad load = LoadPrinterConfig(dir.path());
    ASSERT_TRUE(load.problems.empty());
    const auto backend = MakePrinterBackend(load.config, dir.path());
    RawJob job;
    job.lines = {"x"};
    ASSERT_TRUE(RunPrintJob(*backend, job).ok);
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "job-00000001.prn"));
}

}  // namespace
}  // namespace miradel
