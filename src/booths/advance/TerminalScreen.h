#pragma once
// What an advance booth's LCD terminal shows, and its lamp. Each text the booth posts is kept
// (the last text and the digits appended to it), posted or not, so that when the LCD line
// comes up again the terminal can be shown where the booth is. Texts go out only while
// "Терминалы ЖКИ" is on and the line is active; lamp commands whenever "Упр. освещением" is
// on, to the lamp cell app.cfg gives the booth (they wait in the line's queue for the unit).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "booths/BoothServices.h"
#include "common/LcdCodes.h"
#include "state/AppConfig.h"

namespace miradel {

class TerminalScreen {
  public:
    // `digitsKept`: the most digits a text can be followed by (the digits the booth keeps).
    TerminalScreen(BoothTerminal& terminal, const AppConfig& config, int panel,
                   std::size_t digitsKept);

    // The text of the state entered (a digit: appended to the text shown).
    void Post(LcdMessage type, int32_t value = 0);
    // The LCD line has come up: the text kept and its digits again, nothing while it is the
    // switched-off text the line's greeting showed. `talkRemaining`, while the booth talks:
    // the talk counter starts from it (the terminal counts down by itself).
    void ShowAgain(std::optional<int32_t> talkRemaining);
    void Lamp(bool on);

  private:
    bool TextsGoOut();

    BoothTerminal& terminal_;
    const AppConfig& config_;
    int panel_;
    std::size_t digitsKept_;
    LcdMessage type_ = LcdMessage::kSwitchedOff;
    int32_t value_ = 0;
    std::vector<int32_t> digits_;
};

}  // namespace miradel
