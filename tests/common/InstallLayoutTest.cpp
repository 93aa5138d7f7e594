#include "common/InstallLayout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace miradel {
namespace {

namespace fs = std::filesystem;

// An installed tree: the program's folders sit beside its bin folder, wherever the prefix is.
TEST(InstallLayoutTest, AnInstalledProgramFindsItsFoldersBesideItself) {
    testing::TempDir prefix;
    const fs::path bin = prefix / "bin";
    const InstallLayout installed = InstalledLayout(bin);
    for (const fs::path& folder : {bin, installed.plugins, installed.help, installed.demo}) {
        fs::create_directories(folder);
    }
    // Under the prefix, not somewhere above it, and each in a folder of its own.
    for (const fs::path& folder : {installed.plugins, installed.help, installed.demo}) {
        const std::string text = folder.string();
        EXPECT_EQ(text.rfind(prefix.path().string() + "/", 0), 0u) << text;
        EXPECT_NE(text.find("miradel"), std::string::npos) << text;
    }
    const InstallLayout layout = LayoutBeside(bin);
    EXPECT_EQ(layout.plugins, installed.plugins);
    EXPECT_EQ(layout.help, installed.help);
    EXPECT_EQ(layout.demo, installed.demo);
}

// From the build folder (nothing installed beside it) the build tree's folders are used, each
// on its own: a partial install keeps what it has.
TEST(InstallLayoutTest, FoldersMissingBesideTheProgramComeFromTheBuildTree) {
    testing::TempDir prefix;
    const fs::path bin = prefix / "bin";
    fs::create_directories(bin);
    const InstallLayout build = BuildTreeLayout();
    EXPECT_TRUE(fs::is_regular_file(build.help / "index.html"));
    EXPECT_TRUE(fs::is_regular_file(build.demo / "prefix.dat"));

    InstallLayout layout = LayoutBeside(bin);
    EXPECT_EQ(layout.plugins, build.plugins);
    EXPECT_EQ(layout.help, build.help);
    EXPECT_EQ(layout.demo, build.demo);

    fs::create_directories(InstalledLayout(bin).help);
    layout = LayoutBeside(bin);
    EXPECT_EQ(layout.help, InstalledLayout(bin).help);
    EXPECT_EQ(layout.plugins, build.plugins);
}

}  // namespace
}  // namespace miradel
