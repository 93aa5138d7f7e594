#pragma once
// The dial-around booth: its line calls the numbers of a list one after another, dials each
// digit through the controller and waits for its echo, waits for the answer, plays the
// recorded message into the line, hangs up, has the attempt recorded and goes on. It moves no
// money and holds no advance. Its run (the list, the records, the sound, the notices) is the
// DialAroundRun the dial-around service offers.

#include <string>

#include "booths/BoothServices.h"
#include "booths/Kabina.h"

namespace miradel {

class DialAroundRun;

// Ticks of 100 ms the booth waits for the dial tone and between two calls.
inline constexpr int kAroundDialToneTicks = 30;
inline constexpr int kAroundPauseTicks = 40;
// Seconds a dialled digit's echo may take.
inline constexpr int kAroundEchoSeconds = 3;

class KabinaAround final : public Kabina {
  public:
    KabinaAround(int panel, int16_t boothNumber, BoothEnvironment& env, BoothServices& services);

    std::unique_ptr<Kabina> Clone() const override {
        return std::unique_ptr<Kabina>(new KabinaAround(*this));
    }

    // Returns 5 when no run is on (the booth goes back to switched off), else 0.
    int16_t HandleEvent(BoothEvent event, int32_t argument) override;
    BoothSnapshot GetInfo() override;

    int32_t CurrentNumber() const { return number_; }
    int32_t TickCounter() const { return ticks_; }
    int16_t MessageSeconds() const { return messageSeconds_; }

  private:
    KabinaAround(const KabinaAround&) = default;  // Clone only

    DialAroundRun* Run() const;
    void Enter(BoothState state);
    void NextDigit();  // state 17
    // "After N ticks": the shared counter counts, and is reset when it reaches `limit`.
    bool TicksReached(int limit);
    void Tick();
    void Second();
    void Digit(int32_t code);
    void Polarity();
    void HandsetUp();
    void HandsetDown();
    void TakeNextNumber();
    void Record(bool storeAsLast);
    bool NoDialControl() const;
    bool ShortPolarity() const;

    BoothServices& services_;
    int32_t number_ = 0;
    std::string digits_;
    int16_t digitIndex_ = 0;
    uint8_t lastDigitCode_ = 0;
    int16_t messageSeconds_ = 0;
    int32_t ticks_ = 0;
    int16_t echoSeconds_ = 0;
};

}  // namespace miradel
