#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "common/ProgramStatus.h"

namespace miradel {

// The program state's texts while loading and once the office runs normally.
inline constexpr const char* kStateLoading = "Загрузка программы ...";
inline constexpr const char* kStateNormalText = "Состояние программы - Норма";

// The state indicator: remembers what it shows (the autonomous mark follows it) and passes
// everything on to the program's own display.
class StateIndicator final : public ProgramStatusSink {
  public:
    explicit StateIndicator(ProgramStatusSink& display) : display_(display) {}
    void ShowProgramState(std::string_view text, StateColour colour, bool abnormal) override {
        {
            std::lock_guard lock(mutex_);
            text_ = text;
            colour_ = colour;
            abnormal_ = abnormal;
        }
        display_.ShowProgramState(text, colour, abnormal);
    }
    void RaiseError(std::string_view text) override { display_.RaiseError(text); }
    void DisableWindowTimer() override {
        windowTimerDisabled_ = true;
        display_.DisableWindowTimer();
    }
    std::string Text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    bool Abnormal() const {
        std::lock_guard lock(mutex_);
        return abnormal_;
    }
    StateColour Colour() const {
        std::lock_guard lock(mutex_);
        return colour_;
    }
    bool WindowTimerDisabled() const { return windowTimerDisabled_; }

  private:
    ProgramStatusSink& display_;
    mutable std::mutex mutex_;
    std::string text_;
    StateColour colour_ = StateColour::Black;
    bool abnormal_ = false;
    std::atomic<bool> windowTimerDisabled_{false};
};

}  // namespace miradel
