#pragma once
// The demo office's booth simulator window without its widgets: the person at the desk plays
// the clients in the booths (lift the handset, dial, the called party answers, hang up, turn
// the inductor) on the simulated booth controller, and sees what the office did to the line.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "KabSim.h"
#include "common/Scheduler.h"

namespace miradel::kabsim {

// What a client in a booth can do; lines are 0..15.
class SimulatedClients {
  public:
    virtual ~SimulatedClients() = default;
    virtual void Lift(int line) = 0;
    virtual void HangUp(int line) = 0;
    virtual void Dial(int line, int digit) = 0;  // 1..9, 10 for 0
    virtual void Answer(int line) = 0;
    virtual void Inductor(int line) = 0;
    // A fax comes in on the line: it rings ("F"), the fax machine answers a second later
    // ("D"), and the line is released ("B") once `seconds` of transmission have passed.
    virtual void ReceiveFax(int line, int seconds) = 0;
};

// The clients on a KabSim. Every call is posted to the simulator's scheduler, because the
// simulator may only be touched on that thread; so it returns at once on any thread. The
// simulator must outlive the tasks posted (stop the scheduler before destroying it).
class KabSimClients final : public SimulatedClients {
  public:
    KabSimClients(KabSim& simulator, Scheduler& scheduler)
        : simulator_(simulator), scheduler_(scheduler) {}

    void Lift(int line) override;
    void HangUp(int line) override;
    void Dial(int line, int digit) override;
    void Answer(int line) override;
    void Inductor(int line) override;
    void ReceiveFax(int line, int seconds) override;

  private:
    KabSim& simulator_;
    Scheduler& scheduler_;
};

// The booths' DTMF keypads on the LCD line (the demo's terminal-line simulator): a key goes
// to the office as a digit packet from the booth's position, 0..15.
class SimulatedKeypad {
  public:
    virtual ~SimulatedKeypad() = default;
    virtual void Press(int line, int code) = 0;  // 1..9, 10 for 0
};

// What a booth's LCD terminal and lamp show now.
struct TerminalView {
    std::string line1;  // UTF-8
    std::string line2;
    std::optional<bool> lamp;  // none: no lamp command yet
};

// A window's place on the screen, its frame included, in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Where the simulator window and the office's window stand. The simulator goes beside the
// office's window where the screen has room for it (right, left, below, above); when it has
// none there but the two fit the screen side by side or one above the other, the office's
// window moves to the screen's edge to make that room; otherwise the simulator goes where it
// covers the least of the office's window. Either way both stand on the screen (the office's
// window as far as it fits).
struct WindowArrangement {
    ScreenRect owner;
    ScreenRect window;
};
WindowArrangement ArrangeBeside(const ScreenRect& owner, int width, int height,
                                const ScreenRect& screen, int gap);

// One line's record as a status line: the handset, the office's last switching of the line
// and the digits the office dialled on it.
std::string LineStatusText(const LineRecord& record);

class BoothSimulatorModel {
  public:
    static constexpr int kBooths = kBoothCount;
    // A longer paste is cut here: no phone number is longer, and each digit is one message.
    static constexpr std::size_t kMaxDialDigits = 32;

    inline static const std::string kTitle{"Booth simulator (demo)"};
    inline static const std::string kBanner{
        "Simulator: these buttons play the clients in the booths on the simulated booth "
        "controller of the demo office."};

    explicit BoothSimulatorModel(SimulatedClients& clients) : clients_(clients) {}

    // The booth as numbered for the operator, 1..16; anything else is ignored (false).
    bool SelectBooth(int number);
    int Booth() const { return line_ + 1; }
    int Line() const { return line_; }

    // The "Dial" field's text as typed; only its digits are dialled.
    void SetDialText(std::string_view text) { dialText_ = text; }
    const std::string& DialText() const { return dialText_; }

    void Lift() { clients_.Lift(line_); }
    void HangUp() { clients_.HangUp(line_); }
    void Answer() { clients_.Answer(line_); }
    void Inductor() { clients_.Inductor(line_); }
    // The booth's line rings (the same message as the inductor: the universal and fax booths
    // take it as an incoming call).
    void Ring() { clients_.Inductor(line_); }
    // A fax of so many seconds comes in on the booth's line.
    static constexpr int kFaxInSeconds = 60;
    void FaxIn(int seconds = kFaxInSeconds) { clients_.ReceiveFax(line_, seconds); }
    // Sends the field's digits one by one, in order; returns how many were sent.
    int Dial();
    // The same digits as key presses on the booth's DTMF keypad; 0 without a keypad.
    void SetKeypad(SimulatedKeypad* keypad) { keypad_ = keypad; }
    bool HasKeypad() const { return keypad_ != nullptr; }
    int DialByKeypad();
    // The chosen booth's terminal and lamp, read afresh by the window.
    void ShowTerminal(const TerminalView& view);
    const std::string& TerminalText() const { return terminal_; }

    // The chosen booth's record, read afresh by the window.
    void ShowLine(const LineRecord& record);
    const std::string& Status() const { return status_; }

  private:
    // Calls `send` with each digit code of the field (0 as 10), at most kMaxDialDigits.
    int SendDigits(const std::function<void(int code)>& send) const;

    SimulatedClients& clients_;
    SimulatedKeypad* keypad_ = nullptr;
    std::string terminal_;
    int line_ = 0;
    std::string dialText_;
    std::string status_;
};

}  // namespace miradel::kabsim
