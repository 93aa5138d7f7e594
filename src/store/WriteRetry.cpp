/*
 * Wraps a data-module writer in a loop of attempts and operator questions. TryOnce classifies one
 * attempt as written, not ready or engine failure. It records the last error and builds the
 * question that AskToRepeat logs and shows.
 */
#include "store/WriteRetry.h"

#include <algorithm>
#include <string>

#include "store/StoreError.h"

namespace miradel {

namespace {

enum class Attempt { Written, NotReady, EngineFailed };

// Sets question anew on every failed attempt, so the next prompt reflects the latest failure. Only
// StoreError is caught; other exceptions leave the loop.
Attempt TryOnce(const WriteRetryServices& services, std::string_view tableText,
                const std::function<bool()>& writer, std::string& question) {
    try {
        if (writer()) {
            return Attempt::Written;
        }
        // Code 0 with the caller's table text marks a not-ready table, apart from engine codes.
        services.lastError.Set(0, std::string(tableText));
        question = std::string(kWriteRetryQuestion);
        return Attempt::NotReady;
    } catch (const StoreError& error) {
        services.lastError.Set(error.Code(), error.what());
        question = EngineRetryQuestion(error.what());
        return Attempt::EngineFailed;
    }
}

// The log entry comes from the slot TryOnce just filled, so it always describes the failure being
// asked about.
bool AskToRepeat(const WriteRetryServices& services, const std::string& question) {
    const auto slot = services.lastError.Get();
    services.log.LogEvent(OperatorLogEvent::kDatabaseError, {std::to_string(slot.code), slot.text});
    const PromptAnswer answer = services.prompt.Ask(PromptRequest{
        question, std::string(kWriteRetryCaption), PromptButtons::YesNo, PromptIcon::Question});
    return answer == PromptAnswer::Yes;
}

}  // namespace

std::string EngineRetryQuestion(std::string_view engineMessage) {
    return "Ошибка записи в базу данных!\n" + std::string(engineMessage) +
           "\nПовторить или отменить?";
}

bool WriteWithRetry(const WriteRetryServices& services, std::string_view tableText,
                    const std::function<bool()>& writer) {
    // One silent attempt means the first not-ready result goes straight to the question.
    return WriteWithSilentRepeats(services, tableText, writer, 1);
}

bool WriteWithSilentRepeats(const WriteRetryServices& services, std::string_view tableText,
                            const std::function<bool()>& writer, int silentAttempts) {
    std::string question;
    // At least one attempt runs even when silentAttempts is 0 or negative. With 3, three not-ready
    // results lead to the question, while an engine failure asks after the first.
    for (int attempt = 0; attempt < std::max(silentAttempts, 1); ++attempt) {
        const Attempt result = TryOnce(services, tableText, writer, question);
        if (result == Attempt::Written) {
            return true;
        }
        if (result == Attempt::EngineFailed) {
            break;  // an engine error is not "not ready yet": ask at once
        }
    }
    // Each Yes makes one more attempt; any failure, not ready or engine, asks again.
    while (AskToRepeat(services, question)) {
        if (TryOnce(services, tableText, writer, question) == Attempt::Written) {
            return true;
        }
    }
    return false;
}

}  // namespace miradel
