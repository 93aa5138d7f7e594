#pragma once
// " Автообзвон", the run's settings window ("Параметры работы автообзвона"): the answer time,
// the pause after a digit, the working hours, the limit of successful calls, the test group
// and the message file. "Включить" is not stored: it switches test mode at once, for as long
// as the program runs.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "common/OperatorPrompt.h"
#include "state/AppConfig.h"

namespace miradel {

class AroundSettingsModel {
  public:
    static constexpr const char* kTitle = " Автообзвон";
    static constexpr const char* kHeading = "Параметры работы автообзвона";

    AroundSettingsModel(AppConfig& config, bool testMode, std::function<void(bool)> setTestMode);

    // The controls, filled from the settings on opening.
    std::string answerWait;  // "Время ожидания ответа абонента (сек.) - "
    std::string seriesPause;  // "Межсерийное время (0.1 сек.) - "
    std::array<bool, 24> hours{};
    bool onlyAllowedCalls = false;
    std::string allowedCalls;  // "Допустимое к-во звонков - "
    std::string testNumber;    // "Номер телефона", 7 digits
    std::string messageFile;

    bool TestMode() const { return testMode_; }
    // "Включить": takes effect at once.
    void SetTestMode(bool on);

    // "Применить": stores every control in order and marks the settings for saving; a field
    // that is no whole number stops it there with the conversion error (what came before it
    // is stored). Nothing when all was stored.
    std::optional<PromptRequest> Apply();

  private:
    AppConfig& config_;
    bool testMode_;
    std::function<void(bool)> setTestMode_;
};

// The conversion error of a field that is no whole number.
PromptRequest NotAWholeNumber(const std::string& text);
std::optional<int32_t> WholeNumber(const std::string& text);

}  // namespace miradel
