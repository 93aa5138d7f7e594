/*
 * Keeps the last LCD text and its digits for the booth's panel, and posts texts and lamp commands
 * to the terminal as the configuration allows.
 */
#include "booths/advance/TerminalScreen.h"

#include "state/AppConfigFields.h"

namespace miradel {

TerminalScreen::TerminalScreen(BoothTerminal& terminal, const AppConfig& config, int panel,
                               std::size_t digitsKept)
    : terminal_(terminal), config_(config), panel_(panel), digitsKept_(digitsKept) {}

bool TerminalScreen::TextsGoOut() {
    return config_.Get(appcfg::kLcdTerminals) && terminal_.LcdActive();
}

void TerminalScreen::Post(LcdMessage type, int32_t value) {
    if (type == LcdMessage::kDigit) {
        // Digits past digitsKept are still posted but not kept, so ShowAgain can repeat fewer
        // digits than the terminal showed.
        if (digits_.size() < digitsKept_) {
            digits_.push_back(value);
        }
    } else {
        type_ = type;
        value_ = value;
        // A new text replaces the old one, and with it the digits that followed it.
        digits_.clear();
    }
    if (TextsGoOut()) {
        terminal_.PostLcd(type, panel_, value);
    }
}

void TerminalScreen::ShowAgain(std::optional<int32_t> talkRemaining) {
    if (type_ == LcdMessage::kSwitchedOff || !TextsGoOut()) {
        return;
    }
    // Only a talk text takes the live countdown; every other text repeats the value it was posted
    // with.
    const int32_t value = type_ == LcdMessage::kTalk && talkRemaining ? *talkRemaining : value_;
    terminal_.PostLcd(type_, panel_, value);
    for (const int32_t digit : digits_) {
        terminal_.PostLcd(LcdMessage::kDigit, panel_, digit);
    }
}

void TerminalScreen::Lamp(bool on) {
    if (config_.Get(appcfg::kLightingControl)) {
        // The lamp cell comes from app.cfg's lamp map, indexed by the panel.
        terminal_.PostLamp(on ? LcdMessage::kLampOn : LcdMessage::kLampOff,
                           config_.Get(appcfg::kLampMap)[panel_]);
    }
}

}  // namespace miradel
