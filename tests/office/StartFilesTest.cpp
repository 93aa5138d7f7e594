// Every file the office reads at start-up, with something else in its place or with damaged
// money in it: each gives its own error text and a detail naming the file and the problem, and
// none of them makes the reading wait.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <limits>
#include <string>

#include "app/wiring/KabinCheck.h"
#include "cashdesk/IncassTexts.h"
#include "common/AtomicFile.h"
#include "controller/PortMap.h"
#include "office/OfficeFixture.h"
#include "printing/FiscalSettings.h"
#include "printing/raw/PrinterConfig.h"
#include "reports/ReportFiles.h"
#include "state/AppConfigFields.h"
#include "state/FixedLineFile.h"
#include "state/StateFiles.h"
#include "support/StandIns.h"
#include "tariff/TariffFiles.h"
#include "tariff/Trftor.h"

namespace miradel {
namespace {

using testing::StandIn;

// What a file's loader reported: the text start-up stops with (empty when it goes on) and the
// detail for the engineer.
struct Outcome {
    std::string text;
    std::string detail;
};

// A missing error becomes two empty strings, which the tables read as a load that lets start-up go
// on. An error keeps its own text and detail unchanged.
Outcome From(const std::optional<LoadError>& error) {
    return error ? Outcome{error->text, error->detail} : Outcome{};
}

using Loader = std::function<Outcome(const std::filesystem::path& folder)>;

// The image is thrown away, since only the error matters here, as in the other wrappers below.
Outcome LoadKassaFile(const std::filesystem::path& folder) {
    KassaImage kassa;
    return From(LoadKassa(folder, kassa));
}

// As the office loads it: the file, then the money its records bring back.
Outcome LoadKabinFile(const std::filesystem::path& folder) {
    KabinImage kabin;
    const KabinLoad load = LoadKabin(folder, kabin);
    if (load.error || !load.opened) {
        return From(load.error);
    }
    return From(CheckKabinRecords(kabin.Copy()));
}

Outcome LoadAppFile(const std::filesystem::path& folder) {
    AppConfig config;
    return From(LoadAppConfig(folder, config).error);
}

// One wrapper serves both ticket.cfg and avans.cfg in the table, so each of them must be reported
// by this single load with its own text.
Outcome LoadReceiptFiles(const std::filesystem::path& folder) {
    ReceiptTexts texts;
    return From(ReceiptTexts::Load(folder, texts));
}

Outcome LoadIncassFile(const std::filesystem::path& folder) {
    return From(LoadIncassTexts(folder).error);
}

// Serves rkabin.cfg, report.cfg and repstr.cfg. The table expects a distinct text for each, for
// example "Error load Report.cfg" for report.cfg.
Outcome LoadReportTexts(const std::filesystem::path& folder) {
    return From(LoadReportFiles(folder).error);
}

Outcome LoadTariffFiles(const std::filesystem::path& folder) {
    // A fixed clock at 2009-03-05 10:00:00 gives the tariff load the same date on every run.
    const VirtualClock clock{{2009, 3, 5, 10, 0, 0}};
    const TariffLoad load = TRFTOR::Load(folder, clock);
    // Covers prefix.dat, kz_1.dat, zt_1.dat and year.dat. The zone-file details quote the
    // prefix.dat line that names them, "строка 1".
    return load.error ? Outcome{load.error->text, load.error->detail} : Outcome{};
}

// printer.cfg and ports.cfg only give notes: the office goes on with the defaults.
Outcome LoadPrinterFile(const std::filesystem::path& folder) {
    const PrinterConfigLoad load = LoadPrinterConfig(folder);
    // Only the first problem is compared. The text stays empty because these loads give notes, not
    // an error that stops start-up.
    return load.problems.empty() ? Outcome{} : Outcome{"", load.problems[0]};
}

Outcome LoadPortsFile(const std::filesystem::path& folder) {
    const PortMapLoad load = LoadPortMap(folder);
    // Same shape as the printer wrapper: the first issue's reason becomes the detail.
    return load.issues.empty() ? Outcome{} : Outcome{"", load.issues[0].reason};
}

// The register's error text comes first, the detail on its second line.
Outcome LoadFiscalFile(const std::filesystem::path& folder) {
    std::string error;
    // A true return means the setting was read. On failure, error holds the register text, then a
    // newline, then the detail.
    if (ReadFiscalDriverSetting(folder, kM130Key, error)) {
        return {};
    }
    const std::size_t lineEnd = error.find('\n');
    std::string text = error.substr(0, lineEnd);
    const std::string folderPrefix = folder.string() + "/";  // differs from run to run
    // The run's folder is cut from the first line so it compares between runs: "…:
    // <folder>/fiscal.cfg" becomes "…: fiscal.cfg", as the table expects.
    if (const std::size_t at = text.find(folderPrefix); at != std::string::npos) {
        text.erase(at, folderPrefix.size());
    }
    // With no newline the whole message is the text and the detail is empty.
    return {text, lineEnd == std::string::npos ? "" : error.substr(lineEnd + 1)};
}

TEST(StartFiles, NoRegularFileOrATooLargeOneGivesTheFilesOwnText) {
    const struct {
        const char* name;
        Loader load;
        const char* text;
        const char* detail;  // {} stands for what is wrong with the file
        std::size_t bound;
    } files[] = {
        {"kassa.dat", LoadKassaFile, "Error open kassa.dat", "{}", kStateFileBound},
        {"kabin.cfg", LoadKabinFile, "Error open kabin.cfg", "{}", kStateFileBound},
        {"app.cfg", LoadAppFile, "Error open file app.cfg", "{}", kStateFileBound},
        {"ticket.cfg", LoadReceiptFiles, "Error open ticket.cfg", "{}", kFixedLineFileBound},
        {"avans.cfg", LoadReceiptFiles, "Error open avans.cfg", "{}", kFixedLineFileBound},
        {"incass.cfg", LoadIncassFile, "Error open incass.cfg", "{}", kFixedLineFileBound},
        {"rkabin.cfg", LoadReportTexts, "Error open rkabin.cfg", "{}", kFixedLineFileBound},
        {"report.cfg", LoadReportTexts, "Error load Report.cfg", "{}", kReportCfgBound},
        {"repstr.cfg", LoadReportTexts, "Error load Repstr.cfg", "{}", kFixedLineFileBound},
        {"prefix.dat", LoadTariffFiles, "Error load Prefix", "{}", kTariffFileBound},
        {"kz_1.dat", LoadTariffFiles, "Error load KodZona",
         "{} (зональный файл 1 из prefix.dat, строка 1)", kTariffFileBound},
        {"zt_1.dat", LoadTariffFiles, "Error load ZonaTarif",
         "{} (зональный файл 1 из prefix.dat, строка 1)", kTariffFileBound},
        {"year.dat", LoadTariffFiles, "Error OPENYEAR", "{}", kYearFileBound},
        {"printer.cfg", LoadPrinterFile, "", "{}; используется принтер по умолчанию",
         kPrinterCfgBound},
        {"ports.cfg", LoadPortsFile, "", "{}; используются устройства по умолчанию",
         kPortMapFileBound},
        {"fiscal.cfg", LoadFiscalFile, "Не найден файл настроек драйвера ККМ: fiscal.cfg", "{}",
         kFiscalSettingsBound},
    };
    for (const auto& file : files) {
        testing::TempDir dir;
        testing::WriteOfficeFiles(dir.path());
        const auto path = dir / file.name;
        const struct {
            StandIn kind;
            std::string problem;
        } standIns[] = {
            {StandIn::kDirectory, fmt::format("Вместо файла {} - папка", file.name)},
            {StandIn::kFifo, fmt::format("Вместо файла {} - канал FIFO", file.name)},
            {StandIn::kDevice, fmt::format("Вместо файла {} - символьное устройство", file.name)},
            {StandIn::kOversized,
             fmt::format("Файл {} слишком большой: {} байт, допустимо не больше {}", file.name,
                         file.bound + 1, file.bound)},
        };
        for (const auto& standIn : standIns) {
            // The size argument serves the oversized kind, whose expected problem reads bound + 1
            // bytes against the bound.
            testing::MakeStandIn(path, standIn.kind, file.bound + 1);
            // Opening a FIFO for reading waits for a writer under POSIX, so the load goes through
            // WithoutBlocking for this path, matching the rule that no start-up read may wait.
            const Outcome outcome =
                testing::WithoutBlocking(path, [&] { return file.load(dir.path()); });
            EXPECT_EQ(outcome.text, file.text) << standIn.problem;
            // The detail is a runtime template. For kz_1.dat as a folder it becomes "Вместо файла
            // kz_1.dat - папка (зональный файл 1 из prefix.dat, строка 1)", and printer.cfg and
            // ports.cfg add their default-device note.
            EXPECT_EQ(outcome.detail, fmt::format(fmt::runtime(file.detail), standIn.problem));
        }
    }
}

// Builds kabin.cfg bytes: every booth starts as {1, panel + 1, 1, 0}, then the listed panels are
// overwritten. The fields go state, number, kind code, advance. Details count records from 1, so
// panel 2 is "запись 3".
std::vector<uint8_t> KabinBytes(std::initializer_list<std::pair<int, BoothSlotRecord>> records) {
    KabinData kabin;
    for (int panel = 0; panel < kBoothCount; ++panel) {
        kabin.Record(panel) = {1, int16_t(panel + 1), 1, 0};
    }
    for (const auto& [panel, record] : records) {
        kabin.Record(panel) = record;
    }
    const auto bytes = kabin.ToBytes();
    // Copied into a vector so it is written like any other case content.
    return {bytes.begin(), bytes.end()};
}

// Defaults with only the fax page price changed. The negative case expects the detail to name
// offset 76.
std::vector<uint8_t> AppCfgBytes(int32_t faxPagePrice) {
    AppConfigData config = AppConfigData::Defaults();
    config.Set(appcfg::kFaxPagePrice, faxPagePrice);
    return {config.bytes().begin(), config.bytes().end()};
}

std::vector<uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(StartFiles, DamagedMoneyStopsTheStartUpRatherThanBeGuessed) {
    // One advance of kMax passes, but two sum to 4294967294, past the 2147483647 the kassa holds.
    // So the limit applies to the total, not to each advance.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    std::string ordinary = "T1";
    std::string preferential = "T1";
    for (int hour = 0; hour < 24; ++hour) {
        ordinary += " 150";
        preferential += hour == 7 ? " -5" : " 150";
    }
    // kassa.dat is 20 zero bytes against the 32 needed. Kind 3 with state 40 fails, but kind 9
    // with state 40 and advance -100 passes, so an unknown kind is not checked further. Kind 4
    // with -1 still fails.
    const struct {
        const char* what;
        const char* file;
        std::vector<uint8_t> content;
        Loader load;
        const char* text;
        const char* detail;
    } cases[] = {
        {"kassa.dat cut short", "kassa.dat", std::vector<uint8_t>(20, 0), LoadKassaFile,
         "Error open kassa.dat", "kassa.dat: размер 20 байт, нужно 32"},
        {"negative advance held", "kabin.cfg", KabinBytes({{2, {2, 3, 1, -500}}}), LoadKabinFile,
         "Error open kabin.cfg", "kabin.cfg, запись 3: отрицательный аванс -500"},
        {"negative advance of a switched-off fax booth", "kabin.cfg",
         KabinBytes({{0, {1, 1, 4, -1}}}), LoadKabinFile, "Error open kabin.cfg",
         "kabin.cfg, запись 1: отрицательный аванс -1"},
        {"two advances of the largest amount", "kabin.cfg",
         KabinBytes({{0, {2, 1, 1, kMax}}, {15, {10, 16, 6, kMax}}}), LoadKabinFile,
         "Error open kabin.cfg",
         "kabin.cfg: сумма авансов кабин 4294967294 больше, чем вмещает касса (2147483647)"},
        {"one advance of the largest amount", "kabin.cfg", KabinBytes({{0, {2, 1, 1, kMax}}}),
         LoadKabinFile, "", ""},
        {"state that no booth has", "kabin.cfg", KabinBytes({{4, {40, 5, 3, 100}}}), LoadKabinFile,
         "Error open kabin.cfg",
         "kabin.cfg, запись 5: неизвестное состояние кабины 40 (допустимы 0..32)"},
        {"an unknown kind is a disabled booth, whatever it holds", "kabin.cfg",
         KabinBytes({{4, {40, 5, 9, -100}}}), LoadKabinFile, "", ""},
        {"negative tariff price", "zt_1.dat", Text(ordinary + "\n" + preferential + "\n"),
         LoadTariffFiles, "Error load ZonaTarif",
         "zt_1.dat, строка 2: отрицательная цена -5 для часа 7"},
        {"negative fax page price", "app.cfg", AppCfgBytes(-100), LoadAppFile,
         "Error open file app.cfg", "app.cfg, смещение 76: отрицательная цена страницы факса -100"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::WriteOfficeFiles(dir.path());
        // The damaged file replaces the good one. An empty string from WriteFileAtomically means
        // the write succeeded; otherwise the test stops.
        ASSERT_EQ(WriteFileAtomically(dir / c.file, c.content), "");
        // Only regular files here, so the load runs directly, without WithoutBlocking.
        const Outcome outcome = c.load(dir.path());
        EXPECT_EQ(outcome.text, c.text) << c.what;
        EXPECT_EQ(outcome.detail, c.detail) << c.what;
    }
}

}  // namespace
}  // namespace miradel
