// The LCD terminals' settings window and the lamps window offscreen: they show their models,
// forward what is typed and clicked, close on a stored "Применить" and stay open with the
// model's message otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/Cp1251.h"
#include "peripherals/ui/LampsWindow.h"
#include "peripherals/ui/LcdSettingsWindow.h"
#include "state/AppConfigFields.h"
#include "support/OffscreenApp.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

// Each test calls this before making widgets, so that the shared offscreen application exists.
QApplication& App() {
    return testing::OffscreenApp();
}

// Remembers what it was asked and answers OK.
class AskedPrompt final : public OperatorPrompt {
  public:
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request);
        return PromptAnswer::Ok;
    }
    std::vector<PromptRequest> asked;
};

// Reads lcd.cfg as raw bytes and converts them from CP1251, so assertions compare UTF-8 text.
std::string ReadLcdFile(const std::filesystem::path& folder) {
    std::ifstream in(folder / "lcd.cfg", std::ios::binary);
    return Cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The seeded file has two lines ending in LF only; after the apply, the file begins with the same
// two lines ending in CRLF.
TEST(LcdSettingsWindow, ShowsTheGroupsAndStoresTheTypedTextsCut) {
    App();
    testing::TempDir dir;
    const std::string lcd = Utf8ToCp1251("Телефон выключен\nДобро пожаловать\n");
    std::ofstream(dir.path() / "lcd.cfg", std::ios::binary) << lcd;
    LcdSettingsModel model(dir.path(), nullptr);
    AskedPrompt prompt;
    LcdSettingsWindow window(model, prompt);
    window.show();

    EXPECT_EQ(window.windowTitle().toStdString(), kLcdCaptionInactive);
    std::vector<std::string> groups;
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
        groups.push_back(box->title().toStdString());
        // Every group box holds exactly two labels.
        EXPECT_EQ(box->findChildren<QLabel*>().size(), 2u);
    }
    EXPECT_EQ(groups, std::vector<std::string>(kLcdGroupCaptions.begin(), kLcdGroupCaptions.end()));
    EXPECT_EQ(window.Field(kTextOff2)->text().toStdString(), "Добро пожаловать");
    // Each field's enabled state must match `LcdFieldEditable` for its line.
    for (std::size_t line = 0; line < kLcdTextCount; ++line) {
        EXPECT_EQ(window.Field(line)->isEnabled(), LcdFieldEditable(line)) << line;
    }

    window.Field(kTextEnd2)->clear();
    QTest::keyClicks(window.Field(kTextEnd2), "Put the receiver down, please");
    window.ApplyButton()->click();
    // The stored text is cut to 20 characters: "Put the receiver down, please" becomes "Put the
    // receiver dow".
    EXPECT_EQ(window.Field(kTextEnd2)->text().toStdString(), "Put the receiver dow");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.asked.empty());
    const std::string file = ReadLcdFile(dir.path());
    EXPECT_NE(file.find("\r\nPut the receiver dow\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.rfind("Телефон выключен\r\nДобро пожаловать\r\n", 0), 0u) << file;
}

// The folder starts empty, so after typing and then closing without applying, lcd.cfg must still
// not exist.
TEST(LcdSettingsWindow, CloseStoresNothing) {
    App();
    testing::TempDir dir;
    LcdSettingsModel model(dir.path(), nullptr);
    AskedPrompt prompt;
    LcdSettingsWindow window(model, prompt);
    window.show();
    QTest::keyClicks(window.Field(kTextOff1), "text");
    // Clicks every button captioned "Закрыть", since the window has no accessor for it.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == "Закрыть") {
            button->click();
        }
    }
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "lcd.cfg"));
}

TEST(LampsWindow, TakesTheCellsOrShowsWhyNotAndStaysOpen) {
    App();
    AppConfig config;
    AppConfigData data = AppConfigData::Defaults();
    // All lamp cells are zero except cell 2, which holds 7, so field 2 must show "7".
    std::array<uint8_t, 16> cells{};
    cells[2] = 7;
    data.Set(appcfg::kLampMap, cells);
    config.Load(data);
    LampsModel model(config);
    AskedPrompt prompt;
    LampsWindow window(model, prompt);
    window.show();
    EXPECT_EQ(window.windowTitle().toStdString(), kLampsTitle);
    EXPECT_EQ(window.Field(2)->text(), "7");
    std::vector<std::string> captions;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        captions.push_back(label->text().toStdString());
    }
    // There is one cell-word label per booth, and the booth captions run up to "Кабина 16 -".
    EXPECT_EQ(std::count(captions.begin(), captions.end(), kLampCellWord), kBoothCount);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Кабина 16 -"), captions.end());

    window.Field(4)->clear();  // an empty field is no number
    window.ApplyButton()->click();
    ASSERT_EQ(prompt.asked.size(), 1u);
    // Field index 4 is reported as booth 5, so the message is about the empty field. The window
    // stays open and the config is left untouched.
    EXPECT_EQ(prompt.asked[0].text.rfind("Кабина 5  -", 0), 0u) << prompt.asked[0].text;
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(config.Dirty());

    QTest::keyClicks(window.Field(4), "123");  // two digits fit
    window.ApplyButton()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // A stored 12 shows the field took only two of the three typed digits; the accepted apply
    // marks the config dirty.
    EXPECT_EQ(config.Get(appcfg::kLampMap)[4], 12);
    EXPECT_TRUE(config.Dirty());
}

}  // namespace
}  // namespace miradel
