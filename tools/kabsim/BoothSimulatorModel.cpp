/*
 * Drives the booth simulator from a user interface and describes what it sees. KabSimClients
 * forwards handset actions to the simulator by posting them on its scheduler. BoothSimulatorModel
 * keeps the selected booth and turns the typed number into controller digit codes, sent through
 * those clients or through a keypad. Status and terminal texts are built from line records and
 * terminal views.
 */
#include "BoothSimulatorModel.h"

#include <fmt/format.h>

#include "common/ControllerCodes.h"

namespace miradel::kabsim {

namespace {

std::string_view HandsetText(LineCondition condition) {
    switch (condition) {
        case LineCondition::kHandsetDown:
            return "handset down";
        case LineCondition::kHandsetUp:
            return "handset lifted";
        case LineCondition::kReversed:
            return "answered";
    }
    // A condition outside the listed ones falls back to handset down.
    return "handset down";
}

std::string SwitchText(const std::vector<uint8_t>& states) {
    if (states.empty()) {
        return "not switched yet";
    }
    // Only the latest switch state is shown, and an unknown value is shown by its number.
    switch (static_cast<LineState>(states.back())) {
        case LineState::kOff:
            return "off";
        case LineState::kConnected:
            return "connected (dial tone)";
        case LineState::kTalk:
            return "microphone on (talk)";
        case LineState::kWhistle:
            return "whistle";
    }
    return fmt::format("state {}", int{states.back()});
}

std::string DigitsText(const std::vector<uint8_t>& digits) {
    std::string text;
    for (uint8_t d : digits) {
        // Digit code 10 stands for 0, the same mapping SendDigits uses when sending.
        if (d == 10) {
            text += '0';
        } else if (d >= 1 && d <= 9) {
            text += static_cast<char>('0' + d);
        } else {
            text += '?';  // the office sent no digit the controller knows
        }
    }
    return text.empty() ? "none" : text;
}

}  // namespace

void KabSimClients::Lift(int line) {
    // The call runs later on the scheduler, not here. The lambda keeps a reference to simulator_,
    // so the simulator must outlive any pending tasks.
    scheduler_.Post([&sim = simulator_, line] { sim.Lift(line); });
}

void KabSimClients::HangUp(int line) {
    scheduler_.Post([&sim = simulator_, line] { sim.HangUp(line); });
}

void KabSimClients::Dial(int line, int digit) {
    scheduler_.Post([&sim = simulator_, line, digit] { sim.Dial(line, digit); });
}

void KabSimClients::Answer(int line) {
    scheduler_.Post([&sim = simulator_, line] { sim.Answer(line); });
}

void KabSimClients::Inductor(int line) {
    scheduler_.Post([&sim = simulator_, line] { sim.Inductor(line); });
}

std::string LineStatusText(const LineRecord& record) {
    return fmt::format("{}; line {}; office dialled: {}", HandsetText(record.condition),
                       SwitchText(record.switchStates), DigitsText(record.dialled));
}

bool BoothSimulatorModel::SelectBooth(int number) {
    // Booths are numbered from 1 for the user, while line_ counts from 0.
    if (number < 1 || number > kBooths) {
        return false;
    }
    if (number - 1 != line_) {
        line_ = number - 1;
        status_.clear();  // the old booth's status must not show under the new number
    }
    return true;
}

// Non-digits are skipped and at most kMaxDialDigits codes are sent. For example, "8 (495) 10"
// sends 8, 4, 9, 5, 1, 10 and returns 6.
int BoothSimulatorModel::SendDigits(const std::function<void(int code)>& send) const {
    int sent = 0;
    for (char c : dialText_) {
        if (c < '0' || c > '9') {
            continue;
        }
        if (static_cast<std::size_t>(sent) == kMaxDialDigits) {
            break;
        }
        send(c == '0' ? 10 : c - '0');
        ++sent;
    }
    return sent;
}

int BoothSimulatorModel::Dial() {
    return SendDigits([this](int code) { clients_.Dial(line_, code); });
}

int BoothSimulatorModel::DialByKeypad() {
    // Without a keypad nothing is dialled and 0 is returned.
    if (!keypad_) {
        return 0;
    }
    return SendDigits([this](int code) { keypad_->Press(line_, code); });
}

void BoothSimulatorModel::ShowLine(const LineRecord& record) {
    status_ = fmt::format("Booth {}: {}", Booth(), LineStatusText(record));
}

void BoothSimulatorModel::ShowTerminal(const TerminalView& view) {
    // An empty lamp reads as not switched yet; otherwise it reads as on or off.
    const char* lamp = !view.lamp ? "not switched yet" : *view.lamp ? "on" : "off";
    terminal_ = fmt::format("Terminal: \"{}\" / \"{}\"; lamp {}", view.line1, view.line2, lamp);
}

}  // namespace miradel::kabsim
