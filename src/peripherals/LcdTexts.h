#pragma once
// The texts the terminals show for the booth states: twelve lines of lcd.cfg, two for each
// of six states, in Windows-1251 as stored.
//
// lcd.cfg is edited by hand as well as by the settings window, so the loader takes whatever
// it finds: a missing file or missing lines leave empty texts, a line is cut to
// kLcdTextMaxBytes bytes (so no frame outgrows the terminal's buffer) and at a zero byte (the
// terminals' frames never carried one inside a text), and the line ends "\n" and "\r\n" are
// both understood. Bytes are kept as they are: each byte is one character of the terminal.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace miradel {

inline constexpr std::string_view kLcdTextsFileName = "lcd.cfg";
inline constexpr std::size_t kLcdTextCount = 12;
inline constexpr std::size_t kLcdTextMaxBytes = 20;
// Twelve lines of twenty bytes and their ends, with room for a hand editor's extras; a larger
// file is not read.
inline constexpr std::size_t kLcdTextsFileBound = 64 * 1024;

// The lines of lcd.cfg in their order.
enum LcdTextLine : std::size_t {
    kTextOff1 = 0,  // `edTOFF1`, "Телефон выключен"
    kTextOff2,      // `edTOFF2`
    kTextOn1,       // `edTON1`, "Телефон включен"
    kTextOn2,       // `edTON2`, not shown: the amount takes its place
    kTextDial1,     // `edDIAL1`, "Набор номера"
    kTextDial2,     // `edDIAL2`, not shown
    kTextTalk1,     // `edTALK1`, "Разговор"
    kTextTalk2,     // `edTALK2`, not shown
    kTextError1,    // `edERROR1`, "Ошибка набора"
    kTextError2,    // `edERROR2`
    kTextEnd1,      // `edEND1`, "Кончились деньги"
    kTextEnd2,      // `edEND2`
};

struct LcdTexts {
    std::array<std::string, kLcdTextCount> lines;  // Windows-1251 bytes

    const std::string& operator[](std::size_t line) const { return lines[line]; }
};

// The texts of a file's content.
LcdTexts ParseLcdTexts(std::string_view content);

struct LcdTextsLoad {
    LcdTexts texts;
    // Why the file could not be read (it is then taken as empty); empty when it was read or
    // is missing.
    std::string problem;
};

LcdTextsLoad LoadLcdTexts(const std::filesystem::path& folder);

}  // namespace miradel
