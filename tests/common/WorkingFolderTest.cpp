#include "common/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace miradel {
namespace {

// The office's folder when none is named, by what the environment says: systemd's state folder
// for the service, the XDG data folder for a desktop user.
TEST(WorkingFolderTest, DefaultOfficeFolderByEnvironment) {
    struct Case {
        std::optional<std::string> state, xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"/var/lib/miradel", "/home/op/.data", "/home/op", "/var/lib/miradel"},
        {"/var/lib/miradel:/var/lib/other", std::nullopt, "/home/op", "/var/lib/miradel"},
        {"", "/home/op/.data", "/home/op", "/home/op/.data/miradel/office"},
        {std::nullopt, "/home/op/.data", "/home/op", "/home/op/.data/miradel/office"},
        {std::nullopt, "relative/data", "/home/op", "/home/op/.local/share/miradel/office"},
        {std::nullopt, std::nullopt, "/home/op", "/home/op/.local/share/miradel/office"},
        {std::nullopt, std::nullopt, std::nullopt, "./.local/share/miradel/office"},
    };
    auto set = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        set("STATE_DIRECTORY", c.state);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(DefaultOfficeFolder(), std::filesystem::path(c.expected)) << c.expected;
    }
}

}  // namespace
}  // namespace miradel
