#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "printing/FiscalSettings.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

namespace fs = std::filesystem;

// Where a library named in fiscal.cfg is looked for: the working folder keeps its say over
// every relative name, and a bare name falls back to the program's plug-in folder only when
// the working folder does not have it.
TEST(FiscalSettingsTest, DriverLibraryPathByName) {
    testing::TempDir work;
    testing::TempDir plugins;
    for (const fs::path& file : {work / "local.so", plugins / "local.so", plugins / "own.so"}) {
        std::ofstream(file) << "x";
    }
    fs::create_directories(plugins / "sub");
    std::ofstream(plugins / "sub" / "deep.so") << "x";
    struct Case {
        std::string named;
        fs::path expected;
    };
    const Case cases[] = {
        {"/opt/drivers/m130.so", "/opt/drivers/m130.so"},  // absolute: as it is
        {"local.so", work / "local.so"},                   // the working folder's own first
        {"own.so", plugins / "own.so"},                    // else the program's
        {"missing.so", work / "missing.so"},    // nowhere: the working folder's name, reported
        {"sub/deep.so", work / "sub/deep.so"},  // a path with a folder is the working folder's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriverLibraryPath(work.path(), c.named, plugins.path()), c.expected) << c.named;
    }
}

// The emulators named by their bare file names, as the demo's fiscal.cfg does, are found
// without being copied into the working folder.
TEST(FiscalSettingsTest, BareEmulatorNamesFindTheProgramsPlugins) {
    testing::TempDir work;
    std::ofstream(work / "fiscal.cfg") << "m130f = miradel-emu-m130f.so\r\n";
    std::string error;
    const auto setting = ReadFiscalDriverSetting(work.path(), kM130Key, error);
    ASSERT_TRUE(setting) << error;
    EXPECT_EQ(setting->library, fs::path(MIRADEL_EMU_M130F));
}

}  // namespace
}  // namespace miradel
