/*
 * Checks how the LCD texts are read. ParseLcdTexts splits text at LF or CRLF into at most twelve
 * lines and keeps the bytes as they are. LoadLcdTexts reads lcd.cfg from a folder: a missing file
 * is no problem, while an unreadable one is a problem and gives empty texts.
 */
#include "peripherals/LcdTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

namespace miradel {
namespace {

TEST(LcdTexts, HandEditedFilesAreTakenAsFarAsTheyGo) {
    struct Case {
        const char* name;
        std::string content;
        // Entries a case leaves out default to empty strings, so short files leave the later lines
        // empty.
        std::array<std::string, kLcdTextCount> expected;
    };
    const std::string cyrillic = "\xD2\xE5\xEB\xE5\xF4\xEE\xED";  // "Телефон" in Windows-1251
    // Worked cut for the UTF-8 case: seven two-byte letters make 14 bytes, the space makes 15, and
    // two more letters make 19. The 20th byte is the first half of the next letter, and it stays.
    const Case cases[] = {
        {"twelve lines",
         "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}},
        {"line ends of either kind, no end at the last", "a\r\nb\nc", {"a", "b", "c"}},
        {"a missing file's worth", "", {}},
        {"long lines cut to twenty bytes",
         std::string(25, 'x') + "\n" + std::string(20, 'y'),
         {std::string(20, 'x'), std::string(20, 'y')}},
        {"Windows-1251 bytes kept as they are",
         cyrillic + "\n\x90\x8A\xFF",
         {cyrillic, "\x90\x8A\xFF"}},
        {"UTF-8 text is bytes too, cut by bytes",
         "\xD0\xA2\xD0\xB5\xD0\xBB\xD0\xB5\xD1\x84\xD0\xBE\xD0\xBD \xD0\xB2\xD0\xBA\xD0\xBB",
         {"\xD0\xA2\xD0\xB5\xD0\xBB\xD0\xB5\xD1\x84\xD0\xBE\xD0\xBD \xD0\xB2\xD0\xBA\xD0"}},
        {"a zero byte ends its line", std::string("ab\0cd\nef", 8), {"ab", "ef"}},
        {"lines after the twelfth are not read", std::string(14 * 2, '\n') + "x", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLcdTexts(c.content).lines, c.expected) << c.name;
    }
}

TEST(LcdTexts, LoadsFromTheFolder) {
    testing::TempDir dir;
    const LcdTextsLoad missing = LoadLcdTexts(dir.path());
    EXPECT_TRUE(missing.problem.empty());
    EXPECT_EQ(missing.texts.lines, LcdTexts{}.lines);

    std::ofstream(dir.path() / "lcd.cfg", std::ios::binary) << "OFF1\nOFF2\nON1\n";
    const LcdTextsLoad three = LoadLcdTexts(dir.path());
    EXPECT_EQ(three.texts[kTextOn1], "ON1");
    EXPECT_EQ(three.texts[kTextEnd2], "");

    std::filesystem::remove(dir.path() / "lcd.cfg");
    std::filesystem::create_directory(dir.path() / "lcd.cfg");
    const LcdTextsLoad folder = LoadLcdTexts(dir.path());
    EXPECT_FALSE(folder.problem.empty());
    EXPECT_EQ(folder.texts.lines, LcdTexts{}.lines);
}

}  // namespace
}  // namespace miradel
