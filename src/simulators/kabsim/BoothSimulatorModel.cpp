/*
 * Holds the booth simulator's logic without its widgets. KabSimClients turns each client action
 * into a task posted to the scheduler that owns the KabSim. BoothSimulatorModel keeps the chosen
 * line and the dial text, and forwards the buttons to the clients or to the keypad. Text helpers
 * turn line records and terminal views into status strings, and ArrangeBeside places the simulator
 * window against the office's window on the screen. Every forwarded action goes to the line that
 * SelectBooth last chose.
 */
#include "BoothSimulatorModel.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "common/ControllerCodes.h"

namespace miradel::kabsim {

namespace {

// A value outside the three named conditions falls through the switch to "handset down".
std::string_view HandsetText(LineCondition condition) {
    switch (condition) {
        case LineCondition::kHandsetDown:
            return "handset down";
        case LineCondition::kHandsetUp:
            return "handset lifted";
        case LineCondition::kReversed:
            return "answered";
    }
    return "handset down";
}

// Only the last switching in the list is shown; a value outside LineState's named cases shows as
// its number, e.g. "state 7".
std::string SwitchText(const std::vector<uint8_t>& states) {
    if (states.empty()) {
        return "not switched yet";
    }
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

// Codes 1..9 stand for those digits and 10 for 0, so codes {2, 10, 5} read "205".
std::string DigitsText(const std::vector<uint8_t>& digits) {
    std::string text;
    for (uint8_t d : digits) {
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
    // The lambda captures the simulator by reference and runs later on the scheduler's thread,
    // against the same KabSim.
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

void KabSimClients::ReceiveFax(int line, int seconds) {
    // The fax machine answers 1000 ms after the ring; the hang-up comes after that plus the
    // transmission time.
    constexpr int64_t kAnswerMs = 1000;
    // Clamping to 0..86400 before multiplying keeps the product in range; a negative time hangs up
    // right after the answer, and 60 s gives 60000 ms.
    const int64_t transmitMs = int64_t{std::clamp(seconds, 0, 86400)} * 1000;
    scheduler_.Post([&sim = simulator_, &scheduler = scheduler_, line, transmitMs] {
        sim.Inductor(line);
        // Both follow-ups are timed from when the posted task runs, not from the call: for 60 s,
        // the answer comes at now + 1000 and the hang-up at now + 61000.
        const int64_t now = scheduler.NowMs();
        scheduler.ScheduleAt(now + kAnswerMs, [&sim, line] { sim.Answer(line); });
        scheduler.ScheduleAt(now + kAnswerMs + transmitMs, [&sim, line] { sim.HangUp(line); });
    });
}

std::string LineStatusText(const LineRecord& record) {
    return fmt::format("{}; line {}; office dialled: {}", HandsetText(record.condition),
                       SwitchText(record.switchStates), DigitsText(record.dialled));
}

bool BoothSimulatorModel::SelectBooth(int number) {
    if (number < 1 || number > kBooths) {
        return false;
    }
    // Choosing the booth already selected keeps its status text.
    if (number - 1 != line_) {
        line_ = number - 1;
        status_.clear();  // the old booth's status must not show under the new number
    }
    return true;
}

// Characters that are not digits are skipped and not counted, so "234-56 78" sends 7 digits, and
// sending stops after kMaxDialDigits.
int BoothSimulatorModel::SendDigits(const std::function<void(int code)>& send) const {
    int sent = 0;
    for (char c : dialText_) {
        if (c < '0' || c > '9') {
            continue;
        }
        // Checked before sending, so never more than kMaxDialDigits calls are made.
        if (static_cast<std::size_t>(sent) == kMaxDialDigits) {
            break;
        }
        send(c == '0' ? 10 : c - '0');
        ++sent;
    }
    return sent;
}

int BoothSimulatorModel::Dial() {
    // Each digit is a separate client call on the selected line, in the text's order.
    return SendDigits([this](int code) { clients_.Dial(line_, code); });
}

int BoothSimulatorModel::DialByKeypad() {
    // Without a keypad, nothing is sent and 0 is returned.
    if (!keypad_) {
        return 0;
    }
    return SendDigits([this](int code) { keypad_->Press(line_, code); });
}

void BoothSimulatorModel::ShowLine(const LineRecord& record) {
    status_ = fmt::format("Booth {}: {}", Booth(), LineStatusText(record));
}

void BoothSimulatorModel::ShowTerminal(const TerminalView& view) {
    // An empty optional shows as "not switched yet"; otherwise the lamp shows as on or off.
    const char* lamp = !view.lamp ? "not switched yet" : *view.lamp ? "on" : "off";
    terminal_ = fmt::format("Terminal: \"{}\" / \"{}\"; lamp {}", view.line1, view.line2, lamp);
}

namespace {

// True when r lies wholly within the screen; touching the edges counts as inside.
bool Inside(const ScreenRect& r, const ScreenRect& screen) {
    return r.x >= screen.x && r.y >= screen.y && r.x + r.width <= screen.x + screen.width &&
           r.y + r.height <= screen.y + screen.height;
}

// The overlap area is returned as a long, and is 0 when the rectangles only touch or lie apart:
// (0,0,100,100) and (50,50,100,100) overlap 50 * 50 = 2500.
long Overlap(const ScreenRect& a, const ScreenRect& b) {
    const long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// `r` moved the least way onto the screen (its top left kept on it when it is larger).
ScreenRect OntoScreen(ScreenRect r, const ScreenRect& screen) {
    // The far edge is clamped first and the near edge second, so a rectangle wider than the screen
    // ends with its left at screen.x. With a screen width of 1000 and r 300 wide at x 900:
    // min(900, 700) = 700.
    r.x = std::max(screen.x, std::min(r.x, screen.x + screen.width - r.width));
    r.y = std::max(screen.y, std::min(r.y, screen.y + screen.height - r.height));
    return r;
}

// The window's places on the four sides of the owner, each slid along that side onto the
// screen: right, left, below, above.
std::array<ScreenRect, 4> Sides(const ScreenRect& owner, int width, int height,
                                const ScreenRect& screen, int gap) {
    // Slides r only along its side: a window to the right or left moves vertically, one below or
    // above moves horizontally. The other coordinate is kept and may still be off the screen,
    // which Inside then rejects.
    auto along = [&screen](ScreenRect r, bool horizontal) {
        const ScreenRect on = OntoScreen(r, screen);
        (horizontal ? r.x : r.y) = horizontal ? on.x : on.y;
        return r;
    };
    return {along({owner.x + owner.width + gap, owner.y, width, height}, false),
            along({owner.x - gap - width, owner.y, width, height}, false),
            along({owner.x, owner.y + owner.height + gap, width, height}, true),
            along({owner.x, owner.y - gap - height, width, height}, true)};
}

}  // namespace

WindowArrangement ArrangeBeside(const ScreenRect& given, int width, int height,
                                const ScreenRect& screen, int gap) {
    // An owner not yet placed, or partly off the screen, comes onto it first.
    const ScreenRect owner = OntoScreen(given, screen);
    // The first side, in the order right, left, below, above, that lies wholly on the screen wins,
    // and the owner stays where OntoScreen put it.
    for (const ScreenRect& side : Sides(owner, width, height, screen, gap)) {
        if (Inside(side, screen)) {
            return {owner, side};
        }
    }
    // Room made at the screen's edge: side by side, or one above the other.
    if (owner.width + gap + width <= screen.width &&
        std::max(owner.height, height) <= screen.height) {
        // The owner moves to the screen's left edge keeping its y, and the simulator goes gap
        // pixels to its right.
        ScreenRect moved = OntoScreen({screen.x, owner.y, owner.width, owner.height}, screen);
        return {moved, OntoScreen({moved.x + moved.width + gap, moved.y, width, height}, screen)};
    }
    if (owner.height + gap + height <= screen.height &&
        std::max(owner.width, width) <= screen.width) {
        // The owner moves to the screen's top edge, and the simulator goes gap pixels below it.
        ScreenRect moved = OntoScreen({owner.x, screen.y, owner.width, owner.height}, screen);
        return {moved, OntoScreen({moved.x, moved.y + moved.height + gap, width, height}, screen)};
    }
    // Starting from the right side, any side whose on-screen placement covers strictly less of the
    // owner replaces it; on a tie the earlier candidate stays.
    ScreenRect best = OntoScreen({owner.x + owner.width + gap, owner.y, width, height}, screen);
    for (const ScreenRect& side : Sides(owner, width, height, screen, gap)) {
        const ScreenRect on = OntoScreen(side, screen);
        if (Overlap(on, owner) < Overlap(best, owner)) {
            best = on;
        }
    }
    return {owner, best};
}

}  // namespace miradel::kabsim
