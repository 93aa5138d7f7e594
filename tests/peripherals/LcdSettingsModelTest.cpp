/*
 * Checks the settings model for the LCD texts. It reads lcd.cfg, stored as Windows-1251 with CRLF
 * line ends, and shows each line as UTF-8. Its caption follows whether the given line is active.
 * Apply cuts each field to twenty characters, writes all twelve lines back and hands the texts to
 * the line; a failed write leaves the fields as typed.
 */
#include "peripherals/LcdSettingsModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LcdLineRig.h"
#include "common/Cp1251.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LcdSettingsModel, ShowsTheTextsAndWhetherTheLineIsActive) {
    testing::TempDir dir;
    std::ofstream(dir.path() / "lcd.cfg", std::ios::binary)
        << Utf8ToCp1251("Телефон выключен\r\nДобрый день\r\n");
    testing::LcdLineRig rig;
    // The model is built before the line opens, so the caption reads inactive; a null line reads
    // the same.
    LcdSettingsModel closed(dir.path(), &rig.lcd);
    EXPECT_EQ(closed.Field(kTextOff1), "Телефон выключен");
    EXPECT_EQ(closed.Field(kTextOff2), "Добрый день");
    EXPECT_EQ(closed.Field(kTextEnd2), "");
    EXPECT_EQ(closed.Caption(), "ЖКИ терминалы - деактивированы");
    rig.OpenAndWait();
    EXPECT_EQ(LcdSettingsModel(dir.path(), &rig.lcd).Caption(), "ЖКИ терминалы - активны");
    EXPECT_EQ(LcdSettingsModel(dir.path(), nullptr).Caption(), "ЖКИ терминалы - деактивированы");

    for (std::size_t line = 0; line < kLcdTextCount; ++line) {
        EXPECT_EQ(LcdFieldEditable(line), line != 3 && line != 5 && line != 7) << line;
    }
}

TEST(LcdSettingsModel, ApplyCutsToTwentyCharactersWritesAndTakesEffect) {
    testing::TempDir dir;
    testing::LcdLineRig rig;
    rig.OpenAndWait();
    LcdSettingsModel model(dir.path(), &rig.lcd);
    // Twenty-four characters are cut to twenty, so the cut counts characters. The newline in the
    // second text comes back as a space.
    model.SetField(kTextError1, "Ошибка при наборе номера");  // 24 characters
    model.SetField(kTextError2, "Повторите\nнабор");
    ASSERT_EQ(model.Apply(), "");
    EXPECT_EQ(model.Field(kTextError1), "Ошибка при наборе но");
    // All twelve lines are written, each ended by CRLF, and the two error texts sit in the ninth
    // and tenth places.
    EXPECT_EQ(FileText(dir.path() / "lcd.cfg"),
              Utf8ToCp1251("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nОшибка при наборе но\r\n"
                           "Повторите набор\r\n\r\n\r\n"));
    EXPECT_EQ(LoadLcdTexts(dir.path()).texts[kTextError1], Utf8ToCp1251("Ошибка при наборе но"));

    rig.lcd.Post(2, LcdMessage::kError, 0);
    // The service frame is queued after the error frame, so it is the last frame the simulator
    // receives.
    model.ServiceFrame();
    rig.Run(3000);
    EXPECT_EQ(rig.sim.TerminalAt(2).screen,
              (lcdsim::Screen{"Ошибка при наборе но", "Повторите набор", std::nullopt}));
    EXPECT_EQ(rig.sim.Frames().back().bytes, (std::vector<uint8_t>{0x90, 0xFF, 1, 0xFF, 0x90}));
    EXPECT_EQ(rig.sim.Counters().serviceFrames, 1);
}

TEST(LcdSettingsModel, AFileThatCannotBeWrittenChangesNothing) {
    testing::TempDir dir;
    LcdSettingsModel model(dir.path() / "gone", nullptr);
    model.SetField(kTextOff1, "Новый текст, слишком длинный");
    EXPECT_NE(model.Apply(), "");
    EXPECT_EQ(model.Field(kTextOff1), "Новый текст, слишком длинный");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

}  // namespace
}  // namespace miradel
