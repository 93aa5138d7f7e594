#pragma once
// The call summary's formatted report as a PDF file. The pages are laid out by the toolkit the
// windows use, so the program offers the writer where it has one (the windowed office, and a
// headless office built with windows); an office without it refuses ".pdf" with a message.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reports/CallRecords.h"

namespace miradel {

struct SummaryPdfWriter {
    // "" when the file was written, else what failed.
    std::function<std::string(const std::vector<CallRecord>& rows,
                              const std::filesystem::path& file)>
        write;
};

inline constexpr const char* kPdfUnavailable =
    "Эта программа собрана без окон: PDF сводки не может быть построен.";

}  // namespace miradel
