/*
 * Builds the yes/no question for a document whose printing is in doubt, and settles that doubt
 * from the register's document count, asking the operator only when the count cannot.
 */
#include "printing/InterruptedDocument.h"

namespace miradel {

PromptRequest PrintedQuestion(Interruption why, int32_t receipt,
                              const std::vector<std::string>& lines) {
    std::string text =
        why == Interruption::kOfficeStopped ? kStoppedWhilePrinting : kAnswerLostWhilePrinting;
    text += std::to_string(receipt) + ":\n";
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    text += kWasItPrinted;
    return {text, kPrintedCaption, PromptButtons::YesNo, PromptIcon::Question};
}

PrintedVerdict JudgePrinted(std::optional<int32_t> before, std::optional<int32_t> now,
                            OperatorPrompt& prompt, const PromptRequest& question) {
    // Example: before 41 and now 42 means printed; 41 and 41 means not printed; now 40, or a
    // missing count, falls through to the question.
    if (before && now && *now > *before) {
        return PrintedVerdict::kPrinted;
    }
    if (before && now && *now == *before) {
        return PrintedVerdict::kNotPrinted;
    }
    return prompt.Ask(question) == PromptAnswer::Yes ? PrintedVerdict::kPrinted
                                                     : PrintedVerdict::kNotPrinted;
}

}  // namespace miradel
