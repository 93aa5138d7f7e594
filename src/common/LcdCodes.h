#pragma once
// The message types of the LCD and DTMF line, as the booths post them and the line's frame
// builder reads them. A booth text carries the code of the state the booth entered; the others
// are the digit append, the lamp commands and the settings window's service frame.

#include <cstdint>

namespace miradel {

enum class LcdMessage : int16_t {
    kSwitchedOff = 1,     // "Телефон выключен"
    kSwitchedOn = 2,      // "Телефон включен"; value: the advance in hundredths
    kHandsetUp = 3,       // "Набор номера", second line empty
    kFirstDigit = 4,      // "Набор номера" and the first digit; value: the digit
    kTalk = 6,            // "Разговор" with the talk counter; value: seconds
    kError = 9,           // "Ошибка набора"
    kAdvanceUsedUp = 10,  // "Кончились деньги"
    kDigit = 27,          // one more dialled digit; value: the digit
    kLampOff = 28,
    kLampOn = 29,
    kService = 30,  // the settings window's "©": to every terminal
};

constexpr int16_t LcdCode(LcdMessage message) {
    return static_cast<int16_t>(message);
}

// The numbers the terminals' unit knows.
static_assert(LcdCode(LcdMessage::kSwitchedOff) == 1 && LcdCode(LcdMessage::kSwitchedOn) == 2 &&
              LcdCode(LcdMessage::kHandsetUp) == 3 && LcdCode(LcdMessage::kFirstDigit) == 4 &&
              LcdCode(LcdMessage::kTalk) == 6 && LcdCode(LcdMessage::kError) == 9 &&
              LcdCode(LcdMessage::kAdvanceUsedUp) == 10 && LcdCode(LcdMessage::kDigit) == 27 &&
              LcdCode(LcdMessage::kLampOff) == 28 && LcdCode(LcdMessage::kLampOn) == 29 &&
              LcdCode(LcdMessage::kService) == 30);

}  // namespace miradel
