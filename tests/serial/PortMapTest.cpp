/*
 * Tests PortMap, which maps COM port indexes to device paths, and how ports.cfg is loaded, parsed
 * and saved. A fresh map gives /dev/ttySn for every index. LoadPortMap reads ports.cfg from a
 * folder. ParsePortMap turns text into a map plus a list of issues, each carrying the file name
 * and line number. SavePortMap writes the map so that it loads back the same, and FormatPortMap
 * leaves out an entry that was reset to its default. Bad lines are reported and skipped, while
 * good lines around them still apply.
 */
#include "controller/PortMap.h"

#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace miradel {
namespace {

using ::testing::HasSubstr;

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(PortMapTest, EachPortDefaultsToItsTtyS) {
    const PortMap map;
    for (int index = 0; index < kComPortCount; ++index) {
        // Index n maps to /dev/ttySn and is named COM(n+1), so index 0 is COM1 on /dev/ttyS0.
        EXPECT_EQ(map.DevicePath(index), "/dev/ttyS" + std::to_string(index));
        EXPECT_EQ(ComPortName(index), "COM" + std::to_string(index + 1));
        EXPECT_FALSE(map.IsOverridden(index));
    }
    // An index the settings cannot name is no port at all.
    for (int index : {-1, 8, 255}) {
        EXPECT_EQ(map.DevicePath(index), std::nullopt);
        EXPECT_EQ(ComPortName(index), "");
    }
}

TEST(PortMapTest, AMissingFileGivesTheDefaults) {
    testing::TempDir folder;
    const PortMapLoad load = LoadPortMap(folder.path());
    EXPECT_FALSE(load.fileFound);
    EXPECT_TRUE(load.issues.empty());
    EXPECT_EQ(load.map.DevicePath(0), "/dev/ttyS0");
}

TEST(PortMapTest, OverridesCommentsBlanksAndLaterLinesWin) {
    testing::TempDir folder;
    // The text mixes CRLF and LF endings, spaces around the key and the value, a lowercase key,
    // and a last line without a newline; all of them are accepted.
    WriteText(folder / "ports.cfg",
              "# booth controller on a USB adapter\r\n"
              "\n"
              "COM1=/dev/ttyUSB0\r\n"
              "   com3 =  /dev/serial/by-id/usb-FTDI_FT232R-if00-port0  \n"
              "COM1=/dev/ttyUSB1\n"
              "   # indented comment\n"
              "COM8=/dev/pts/7");
    const PortMapLoad load = LoadPortMap(folder.path());
    EXPECT_TRUE(load.fileFound);
    EXPECT_TRUE(load.issues.empty()) << load.issues.front().Text();
    // COM1 appears twice, and the later /dev/ttyUSB1 wins.
    EXPECT_EQ(load.map.DevicePath(0), "/dev/ttyUSB1");
    EXPECT_EQ(load.map.DevicePath(1), "/dev/ttyS1");
    EXPECT_EQ(load.map.DevicePath(2), "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    EXPECT_EQ(load.map.DevicePath(7), "/dev/pts/7");
    EXPECT_TRUE(load.map.IsOverridden(2));
    EXPECT_FALSE(load.map.IsOverridden(1));
}

TEST(PortMapTest, BadLinesAreReportedWithFileAndLineAndSkipped) {
    struct Case {
        std::string line;
        std::string reason;
    };
    const Case cases[] = {
        {"COM1 /dev/ttyUSB0", "ожидается строка вида COMn=/dev/..., а не \"COM1 /dev/ttyUSB0\""},
        {"COM9=/dev/ttyUSB0", "неизвестный порт \"COM9\", допустимы COM1..COM8"},
        {"COM0=/dev/ttyUSB0", "неизвестный порт \"COM0\", допустимы COM1..COM8"},
        {"LPT1=/dev/lp0", "неизвестный порт \"LPT1\", допустимы COM1..COM8"},
        {"=/dev/ttyUSB0", "неизвестный порт \"\", допустимы COM1..COM8"},
        {"COM2=", "не указано устройство для COM2"},
        {"COM2=ttyUSB0", "устройство \"ttyUSB0\" для COM2 указано не полным путем"},
        {std::string("COM2\x01\xFF=x"), "неизвестный порт \"COM2?\xFF\", допустимы COM1..COM8"},
    };
    for (const Case& c : cases) {
        // The bad line is third because the second line is blank, so issue line numbers count from
        // 1 and include blank lines.
        const PortMapLoad load = ParsePortMap(
            "COM4=/dev/ttyUSB4\n\n" + c.line + "\nCOM5=/dev/ttyUSB5\n", "/office/ports.cfg");
        ASSERT_EQ(load.issues.size(), 1u) << c.line;
        EXPECT_EQ(load.issues[0].line, 3);
        EXPECT_EQ(load.issues[0].reason, c.reason);
        EXPECT_EQ(load.issues[0].Text(), "/office/ports.cfg:3: " + c.reason);
        // The good lines around it still count; the bad one changes nothing.
        EXPECT_EQ(load.map.DevicePath(3), "/dev/ttyUSB4");
        EXPECT_EQ(load.map.DevicePath(4), "/dev/ttyUSB5");
        EXPECT_EQ(load.map.DevicePath(1), "/dev/ttyS1");
    }
}

TEST(PortMapTest, AFileThatCannotBeReadIsReportedAndDefaultsApply) {
    testing::TempDir folder;
    std::filesystem::create_directory(folder / "ports.cfg");
    const PortMapLoad load = LoadPortMap(folder.path());
    ASSERT_EQ(load.issues.size(), 1u);
    EXPECT_EQ(load.issues[0].line, 0);
    EXPECT_EQ(load.issues[0].Text(),
              (folder / "ports.cfg").string() +
                  ": Вместо файла ports.cfg - папка; используются устройства по умолчанию");
    EXPECT_EQ(load.map.DevicePath(0), "/dev/ttyS0");
}

TEST(PortMapTest, SavedMapLoadsBackTheSame) {
    testing::TempDir folder;
    PortMap map;
    ASSERT_TRUE(map.SetDevicePath(0, "/dev/ttyUSB0"));
    ASSERT_TRUE(map.SetDevicePath(5, "/dev/ttyACM1"));
    ASSERT_TRUE(map.SetDevicePath(6, "/dev/ttyS2"));
    // Resetting index 6 drops its override, so COM7 is missing from the formatted text and loads
    // back as /dev/ttyS6.
    map.ResetToDefault(6);
    // A relative path and index 8 are both refused and change nothing.
    EXPECT_FALSE(map.SetDevicePath(1, "relative/path"));
    EXPECT_FALSE(map.SetDevicePath(8, "/dev/ttyUSB8"));

    // An empty string from SavePortMap means success. On failure its text names the folder, as the
    // last check shows.
    ASSERT_EQ(SavePortMap(map, folder.path()), "");
    EXPECT_EQ(FormatPortMap(map).find("COM7"), std::string::npos);
    const PortMapLoad load = LoadPortMap(folder.path());
    EXPECT_TRUE(load.issues.empty());
    for (int index = 0; index < kComPortCount; ++index) {
        EXPECT_EQ(load.map.DevicePath(index), map.DevicePath(index)) << index;
        EXPECT_EQ(load.map.IsOverridden(index), map.IsOverridden(index)) << index;
    }
    EXPECT_THAT(SavePortMap(map, folder / "missing-folder"), HasSubstr("missing-folder"));
}

}  // namespace
}  // namespace miradel
