#pragma once
// "Сводки в Excel": a saved workbook opened in LibreOffice Calc when it is installed, else in
// the desktop's application for the file; started apart, so the office never waits for it.
#include <filesystem>

#include "common/OperatorPrompt.h"

namespace miradel {

inline constexpr const char* kSpreadsheetCaption = "Сводки в Excel";

// False (and the operator told) when no program could be started for it.
bool OpenSpreadsheet(const std::filesystem::path& file, OperatorPrompt& prompt);

}  // namespace miradel
