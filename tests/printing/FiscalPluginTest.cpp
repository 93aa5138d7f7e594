// Loading driver plug-ins: the real emulator libraries, and libraries that are no driver.

#include "printing/FiscalPlugin.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "FiscalTestEnv.h"
#include "printing/FiscalDriverAbi.h"

namespace miradel {
namespace {

using testing::TempDir;

// The emulator's path comes from the MIRADEL_EMU_M130F macro. The temp folder in the options is
// where the emulator keeps the tape that the test reads at the end.
TEST(FiscalPluginTest, LoadsThe130EmulatorAndTalksToIt) {
    TempDir dir;
    M130PluginLoad load = LoadM130Plugin(MIRADEL_EMU_M130F, {dir.path(), ""});
    ASSERT_TRUE(load.driver) << load.error;
    EXPECT_FALSE(load.driver->IsOpen());
    // Before Open, printing returns a nonzero code and the document count gives nothing.
    EXPECT_NE(load.driver->PrintText("x"), 0) << "no connection yet";
    EXPECT_FALSE(load.driver->DocumentCount()) << "no connection yet";
    ASSERT_TRUE(load.driver->Open(2));
    const M130Driver::Answer serial = load.driver->SerialNumber();
    EXPECT_EQ(serial.code, 0);
    EXPECT_EQ(serial.text, "00130001");
    EXPECT_EQ(load.driver->PrintText("HELLO"), 0);
    // Text lines leave the count at 0; one sale line closed by CloseCheck raises it to 1.
    EXPECT_EQ(load.driver->DocumentCount(), 0) << "text lines are no document";
    EXPECT_EQ(load.driver->SaleLine("1", 1, 1, 1, 1), 0);
    EXPECT_EQ(load.driver->CloseCheck(1), 0);
    EXPECT_EQ(load.driver->DocumentCount(), 1);
    load.driver->Close();
    EXPECT_FALSE(load.driver->IsOpen());
    EXPECT_EQ(testing::ReadLines(dir / "m130f-emu.tape").front(), "HELLO");
}

TEST(FiscalPluginTest, LoadsThe114EmulatorAndTalksToIt) {
    TempDir dir;
    M114PluginLoad load = LoadM114Plugin(MIRADEL_EMU_M114F, {dir.path(), "model 4"});
    ASSERT_TRUE(load.component) << load.error;
    M114Component& c = *load.component;
    // The 114 component reports failures by throwing M114Error rather than returning codes.
    EXPECT_THROW(c.XReport(), M114Error) << "not open yet";
    c.SetPortNum(2);
    c.SetBaudRate(9600);
    c.SetPassword("");
    c.Open();
    // The option text "model 4" reaches the driver, which then answers Model() with 4.
    EXPECT_EQ(c.Model(), 4) << "options reach the driver";
    EXPECT_EQ(c.DocumentCount(), 0);
    c.PrintNonFiscal("ТЕСТ\r\n", MIRADEL_M114_NONFISCAL_FIRST | MIRADEL_M114_NONFISCAL_LAST);
    EXPECT_EQ(c.DocumentCount(), 1);
    try {
        c.CloseFiscalDoc();
        ADD_FAILURE() << "no fiscal document is open";
    } catch (const M114Error& error) {
        // Closing a fiscal document when none is open fails with code 8.
        EXPECT_EQ(error.code(), 8);
    }
}

// For crash tests: the document is on the tape and counted when the process dies.
TEST(FiscalPluginTest, KillAfterPrintEndsTheProcessOnceTheDocumentIsOut) {
    TempDir dir;
    // EXPECT_EXIT runs the block in a child process. With "kill-after-print 1" the child must die
    // by SIGKILL after the document; reaching std::exit(0) would be a normal exit and fail the
    // check.
    EXPECT_EXIT(
        {
            M130PluginLoad load =
                LoadM130Plugin(MIRADEL_EMU_M130F, {dir.path(), "kill-after-print 1"});
            load.driver->Open(1);
            load.driver->SaleLine("84951234567", 1, 1, 1, 1);
            load.driver->CloseCheck(1);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The parent then finds the check's total on the tape and the count in the state file, so both
    // were written before the kill.
    EXPECT_NE(testing::ReadText(dir / "m130f-emu.tape").find("ИТОГ"), std::string::npos);
    EXPECT_NE(testing::ReadText(dir / "m130f-emu.state").find("documents=1"), std::string::npos);

    EXPECT_EXIT(
        {
            M114PluginLoad load =
                LoadM114Plugin(MIRADEL_EMU_M114F, {dir.path(), "kill-after-print 1"});
            load.component->SetPortNum(1);
            load.component->Open();
            load.component->PrintNonFiscal(
                "REPORT\r\n", MIRADEL_M114_NONFISCAL_FIRST | MIRADEL_M114_NONFISCAL_LAST);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_NE(testing::ReadText(dir / "m114f-emu.tape").find("REPORT"), std::string::npos);
    EXPECT_NE(testing::ReadText(dir / "m114f-emu.state").find("documents=1"), std::string::npos);
}

// One bad-library case: m114 picks the loader, and error is a piece of text the load error must
// contain.
struct BadPlugin {
    const char* name;
    std::string library;  // empty: a text file posing as a library
    bool m114;
    std::string error;
};

class BadPluginTest : public ::testing::TestWithParam<BadPlugin> {};

TEST_P(BadPluginTest, GivesNoDriverAndSaysWhatWasNotFound) {
    const BadPlugin& p = GetParam();
    TempDir dir;
    std::filesystem::path library = p.library;
    // An empty path gets a text file named driver.so, so the loader meets a file that exists but
    // is no library.
    if (library.empty()) {
        library = dir / "driver.so";
        testing::WriteText(library, "not an ELF file");
    }
    std::string error;
    bool loaded = false;
    if (p.m114) {
        M114PluginLoad load = LoadM114Plugin(library, {dir.path(), ""});
        loaded = load.component != nullptr;
        error = load.error;
    } else {
        M130PluginLoad load = LoadM130Plugin(library, {dir.path(), ""});
        loaded = load.driver != nullptr;
        error = load.error;
    }
    EXPECT_FALSE(loaded);
    EXPECT_NE(error.find(p.error), std::string::npos) << error;
    // The error must also name the library's path.
    EXPECT_NE(error.find(library.string()), std::string::npos) << error;
}

// Each case is named by its name field. OtherModel loads the 130 emulator through the 114 loader.
// OtherVersion loads the partial plug-in through the 130 loader, which reports interface version
// 99 where 1 is needed.
INSTANTIATE_TEST_SUITE_P(
    Libraries, BadPluginTest,
    ::testing::Values(
        BadPlugin{"Missing", "/nonexistent/miradel-driver.so", false, "Не найден драйвер ККМ"},
        BadPlugin{"NotALibrary", "", true, "Драйвер ККМ не загружается"},
        BadPlugin{"NoEntry130", MIRADEL_TEST_PLUGIN_NOENTRY, false,
                  "нет точки входа miradel_m130_driver"},
        BadPlugin{"NoEntry114", MIRADEL_TEST_PLUGIN_NOENTRY, true,
                  "нет точки входа miradel_m114_driver"},
        BadPlugin{"OtherModel", MIRADEL_EMU_M130F, true, "нет точки входа miradel_m114_driver"},
        BadPlugin{"OtherVersion", MIRADEL_TEST_PLUGIN_PARTIAL, false,
                  "несовместим: версия интерфейса 99, нужна 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The partial plug-in's table is one of the first version, ending before document_count.
TEST(FiscalPluginTest, OperationsADriverLeavesOutFailAsNotSupported) {
    TempDir dir;
    // The same partial plug-in does load through the 114 loader.
    M114PluginLoad load = LoadM114Plugin(MIRADEL_TEST_PLUGIN_PARTIAL, {dir.path(), ""});
    ASSERT_TRUE(load.component) << load.error;
    load.component->Open();
    // Model and Cutter give 0, the count gives nothing, and x_report throws code 11 with extended
    // code 0.
    EXPECT_EQ(load.component->Model(), 0);
    EXPECT_EQ(load.component->Cutter(), 0);
    EXPECT_FALSE(load.component->DocumentCount()) << "a shorter table cannot tell";
    try {
        load.component->XReport();
        ADD_FAILURE() << "x_report is not in the table";
    } catch (const M114Error& error) {
        EXPECT_EQ(error.code(), 11);
        EXPECT_EQ(error.extended(), 0);
    }
}

}  // namespace
}  // namespace miradel
