#pragma once
// The LCD terminals' settings window ("Настройка ЖКИ -  терминалов") as data: the twelve texts
// of lcd.cfg in six groups of two lines, the caption that tells whether the line is active,
// "Применить" (each text cut to twenty characters and lcd.cfg written in Windows-1251; the
// line's frames use the new texts from then on) and "©" (the service frame to every terminal).
// The window shows the model and forwards what the operator does.

#include <array>
#include <filesystem>
#include <string>

#include "peripherals/LcdTerminal.h"
#include "peripherals/LcdTexts.h"

namespace miradel {

inline constexpr const char* kLcdSettingsTitle = "Настройка ЖКИ -  терминалов";
inline constexpr const char* kLcdCaptionActive = "ЖКИ терминалы - активны";
inline constexpr const char* kLcdCaptionInactive = "ЖКИ терминалы - деактивированы";
inline constexpr const char* kLcdFirstLine = "1-ая строка";
inline constexpr const char* kLcdSecondLine = "2-ая строка";
inline constexpr std::array<const char*, 6> kLcdGroupCaptions{
    "Телефон выключен", "Телефон включен", "Набор номера",
    "Разговор",         "Ошибка набора",   "Кончились деньги"};

// Line 2 of "Телефон включен", "Набор номера" and "Разговор" is never shown: the amount, the
// digits and the counter take its place.
bool LcdFieldEditable(std::size_t line);

// The file text for twelve texts: Windows-1251, one a line, "\r\n" after each.
std::string FormatLcdTexts(const LcdTexts& texts);

class LcdSettingsModel {
  public:
    // Loads lcd.cfg of the folder; `line` may be null (no LCD line in this office).
    LcdSettingsModel(std::filesystem::path folder, LcdTerminal* line);

    std::string Caption() const;
    // UTF-8, as the fields show them.
    const std::string& Field(std::size_t line) const { return fields_.at(line); }
    void SetField(std::size_t line, std::string utf8);

    // "Применить": the fields cut to twenty characters, lcd.cfg written, the line given the
    // texts. Empty on success, otherwise why lcd.cfg was not written (nothing changes then).
    std::string Apply();
    // "©".
    void ServiceFrame();
    // Why lcd.cfg could not be read at opening; empty when it was (or is missing).
    const std::string& LoadProblem() const { return loadProblem_; }

  private:
    std::filesystem::path folder_;
    LcdTerminal* line_;
    std::array<std::string, kLcdTextCount> fields_;
    std::string loadProblem_;
};

}  // namespace miradel
