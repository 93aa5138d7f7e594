/*
 * Converts between the stored configuration and the text controls of the run's settings window.
 * The constructor fills the controls from the configuration, and Apply validates them and writes
 * them back field by field. WholeNumber and NotAWholeNumber are shared with the report model's
 * number field.
 */
#include "services/around/AroundSettingsModel.h"

#include <charconv>

#include "state/AppConfigFields.h"

namespace miradel {

using namespace appcfg;

std::optional<int32_t> WholeNumber(const std::string& text) {
    // Only spaces are trimmed, and only at the two ends. from_chars must then use up the whole
    // rest. So "  42 " gives 42, while "4 2", "+4" and values beyond int32 give nothing, and so
    // does an all-space or empty text.
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    int32_t value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    const auto [ptr, error] = std::from_chars(first, last, value);
    if (error != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}

PromptRequest NotAWholeNumber(const std::string& text) {
    return {"'" + text + "' is not a valid integer value", "Ошибка", PromptButtons::Ok,
            PromptIcon::Error};
}

AroundSettingsModel::AroundSettingsModel(AppConfig& config, bool testMode,
                                         std::function<void(bool)> setTestMode)
    : config_(config), testMode_(testMode), setTestMode_(std::move(setTestMode)) {
    answerWait = std::to_string(config.Get(kAroundAnswerWait));
    seriesPause = std::to_string(config.Get(kAroundSeriesPause));
    const std::string h = config.Get(kAroundHours);
    for (std::size_t i = 0; i < hours.size(); ++i) {
        // Hour i is on unless its character is '0'. A stored string shorter than 24 leaves the
        // remaining hours off.
        hours[i] = i < h.size() && h[i] != '0';
    }
    onlyAllowedCalls = config.Get(kAroundOnlyAllowedCalls);
    allowedCalls = std::to_string(config.Get(kAroundAllowedCalls));
    testNumber = std::to_string(config.Get(kAroundTestNumber));
    messageFile = config.Get(kAroundMessageFile);
}

void AroundSettingsModel::SetTestMode(bool on) {
    testMode_ = on;
    if (setTestMode_) {
        setTestMode_(on);
    }
}

std::optional<PromptRequest> AroundSettingsModel::Apply() {
    // MarkDirty comes first, so a failing Apply still marks the settings for saving, including the
    // fields stored before the failure.
    config_.MarkDirty();
    const auto answer = WholeNumber(answerWait);
    if (!answer) {
        return NotAWholeNumber(answerWait);
    }
    config_.Set(kAroundAnswerWait, *answer);
    const auto pause = WholeNumber(seriesPause);
    if (!pause) {
        return NotAWholeNumber(seriesPause);
    }
    config_.Set(kAroundSeriesPause, *pause);
    std::string h(24, '0');
    for (std::size_t i = 0; i < hours.size(); ++i) {
        h[i] = hours[i] ? '1' : '0';
    }
    config_.Set(kAroundHours, h);
    config_.Set(kAroundOnlyAllowedCalls, onlyAllowedCalls);
    const auto allowed = WholeNumber(allowedCalls);
    // The limit is stored as int16. A value outside that range is reported with the same
    // whole-number error.
    if (!allowed || *allowed < INT16_MIN || *allowed > INT16_MAX) {
        return NotAWholeNumber(allowedCalls);
    }
    config_.Set(kAroundAllowedCalls, static_cast<int16_t>(*allowed));
    // The test number is read from the digits typed.
    std::string digits;
    for (char c : testNumber) {
        // Non-digits are dropped and at most nine digits are kept, so stoi always fits. For
        // example, "123-45-67" is stored as 1234567, and text with no digits is stored as 0.
        if (c >= '0' && c <= '9' && digits.size() < 9) {
            digits.push_back(c);
        }
    }
    config_.Set(kAroundTestNumber, digits.empty() ? 0 : std::stoi(digits));
    // The message file name is stored cut to its first 127 characters.
    config_.Set(kAroundMessageFile, messageFile.substr(0, 127));
    return std::nullopt;
}

}  // namespace miradel
