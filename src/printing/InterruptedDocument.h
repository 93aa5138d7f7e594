#pragma once
// Was a document printed that the worker lost track of, because the office stopped while it
// printed or because the register's answer to its last operation never came? The register's
// document count before it and now tells; when the count cannot tell, the operator does.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/OperatorPrompt.h"

namespace miradel {

inline constexpr const char* kPrintedCaption = "Печать ККМ";
inline constexpr const char* kStoppedWhilePrinting =
    "Программа была остановлена во время печати документа № ";
inline constexpr const char* kAnswerLostWhilePrinting =
    "Связь с ККМ прервалась во время печати документа № ";
inline constexpr const char* kWasItPrinted = "Напечатан ли он?";

enum class Interruption {
    kOfficeStopped,  // a document re-offered at start-up
    kAnswerLost,     // its closing operation failed as if the register had not answered
};

enum class PrintedVerdict { kPrinted, kNotPrinted };

// "…документа № <receipt>:\n<its lines>\nНапечатан ли он?", Yes/No.
PromptRequest PrintedQuestion(Interruption why, int32_t receipt,
                              const std::vector<std::string>& lines);

// kPrinted when the count moved past `before`, kNotPrinted when it stayed; otherwise (a count
// missing, or one that went back) the operator's answer to the question.
PrintedVerdict JudgePrinted(std::optional<int32_t> before, std::optional<int32_t> now,
                            OperatorPrompt& prompt, const PromptRequest& question);

}  // namespace miradel
