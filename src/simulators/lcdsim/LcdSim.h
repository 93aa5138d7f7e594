#pragma once
// The terminal-line simulator: plays the devices at the far end of the LCD and DTMF line —
// sixteen two-line booth terminals, the lamp unit and the DTMF detectors — on any SerialPort,
// driven by a Scheduler (virtual time on a MemoryLink).
//
// It reads what the office sends as the devices do: a frame starts with 0x90 and ends with
// the 0x90 after which the line falls silent (texts and the talk counter may hold 0x90
// themselves, so the silence, not the byte, ends a frame). Each frame is decoded into the
// terminal it addresses (255: all of them), shown from Windows-1251; lamp commands switch the
// lamp of their cell. It checks the office's pacing: a byte that comes sooner than one byte
// time plus nothing after the one before was written while that one was still in the line; a
// frame that starts sooner after the previous one than the after-frame gap came too early.
// Both are recorded as violations.
//
// It sends digit packets as the detectors do ("~", two free bytes, the booth position, the
// digit code, the checksum), and any bytes by hand for bad packets.
//
// All calls from the scheduler's thread (or before it runs).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Scheduler.h"
#include "controller/SerialPort.h"

namespace miradel::lcdsim {

struct LcdSimOptions {
    // A byte sooner than this after the previous one of its frame was written too early.
    int64_t minByteGapMs = 5;
    // A frame sooner than this after the end of the previous one came too early (four idle
    // 32 ms turns).
    int64_t minFrameGapMs = 128;
    // Silence after a closing 0x90 that ends a frame.
    int64_t frameSilenceMs = 40;
    // A reader in real time may itself be late, and would take its own delay for the line's
    // silence: with this set, only a silence after a 0x90 ends a frame.
    bool silenceOnlyAfterDelimiter = false;
    // Keep every screen, frame and violation (tests read them); a long-running tool that
    // only listens turns this off so that nothing grows.
    bool keepRecords = true;
};

// What one terminal shows, decoded to UTF-8.
struct Screen {
    std::string line1;
    std::string line2;
    std::optional<int> talkSeconds;  // the counter of the last talk frame

    friend bool operator==(const Screen&, const Screen&) = default;
};

struct Terminal {
    Screen screen;
    std::vector<Screen> history;  // every screen it showed, in order
    int frames = 0;
};

// One line for a screen: `terminal 4: "Телефон включен" / "      10.00"`, the terminal
// numbered from 1 like the booth panels, with ` talk S` for a talk counter.
std::string DescribeScreen(int position, const Screen& screen);

// A frame as it came, for tests and traces.
struct ReceivedFrame {
    int64_t startMs = 0;
    int64_t endMs = 0;
    std::vector<uint8_t> bytes;
};

struct LcdCounters {
    int frames = 0;
    int malformed = 0;  // no 0x90 at either end, or too short for its command
    int unknown = 0;    // a command no device knows
    int serviceFrames = 0;
    int unaddressed = 0;  // a text for an address with no terminal
    int packetsSent = 0;
};

// Told as things change, on the scheduler's thread.
struct LcdListener {
    std::function<void(int position, const Screen& screen)> screen;  // a screen unlike the last
    std::function<void(int cell, bool on)> lamp;                     // a lamp switched
    std::function<void(const std::string& text)> violation;          // a pacing fault
};

class LcdSim {
  public:
    static constexpr int kTerminals = 16;

    LcdSim(Scheduler& scheduler, SerialPort& port, LcdSimOptions options = {});
    ~LcdSim();
    LcdSim(const LcdSim&) = delete;
    LcdSim& operator=(const LcdSim&) = delete;

    // Opens the device end (2400 8N1) and listens.
    bool Start();
    void Stop();

    // A good digit packet for the booth at `position`: codes 1..9 the digits, 10 the digit 0,
    // 15 the polarity reversal.
    void SendDigit(int position, int code, uint8_t b1 = 0, uint8_t b2 = 0);
    // Bytes as they are (bad packets, garbage).
    void SendBytes(const std::vector<uint8_t>& bytes);

    void SetListener(LcdListener listener) { listener_ = std::move(listener); }

    const Terminal& TerminalAt(int position) const { return terminals_.at(position); }
    // Cells switched so far: true lit.
    const std::map<int, bool>& Lamps() const { return lamps_; }
    std::optional<bool> Lamp(int cell) const;
    const std::vector<ReceivedFrame>& Frames() const { return frames_; }
    const std::vector<std::string>& Violations() const { return violations_; }
    const LcdCounters& Counters() const { return counters_; }
    // Ends the frame being received now, without waiting for the silence.
    void Flush();

  private:
    void OnArrival();
    void ReadAll();
    void TakeByte(uint8_t byte, int64_t atMs);
    void ArmSilence(int64_t dueMs);
    bool SilenceEndsFrame() const;
    void EndFrame();
    void Decode(const ReceivedFrame& frame);
    void Show(int position, const Screen& screen);
    void ShowAll(const Screen& screen, int address);
    void Violation(std::string text);

    Scheduler& scheduler_;
    SerialPort& port_;
    LcdSimOptions options_;
    std::array<Terminal, kTerminals> terminals_{};
    std::map<int, bool> lamps_;
    std::vector<ReceivedFrame> frames_;
    std::vector<std::string> violations_;
    LcdCounters counters_;
    LcdListener listener_;

    ReceivedFrame current_;
    bool inFrame_ = false;
    int64_t lastByteMs_ = -1;
    int64_t lastFrameEndMs_ = -1;
    Scheduler::TaskId silenceTask_ = 0;
    Scheduler::WatchId watch_ = 0;
    bool started_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace miradel::lcdsim
