#pragma once
// "В файл": a report saved as a tab-separated text file for a spreadsheet. The name as typed
// gets ".txt" when its file name has no '.', an existing file is replaced only when the
// operator agrees, and the file is written whole or not at all (a temporary file renamed over
// it), in Windows-1251 like the office's other text files or, when asked, in UTF-8. Every
// line ends in CR LF.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/OperatorPrompt.h"

namespace miradel {

enum class ExportEncoding { kCp1251, kUtf8 };

inline constexpr const char* kExportCannotOpen = "Невозможно открыть файл для записи!";
inline constexpr const char* kExportCannotOpenCaption = " Ошибка! ";
inline constexpr const char* kExportReplaceCaption = " Внимание! ";

// The name to write: as typed, with ".txt" added when the file's own name (not its folder's)
// has no '.'.
std::filesystem::path ExportFileName(std::string_view typed);
// "Файл %s уже существует. Заменить?"
PromptRequest ReplaceQuestion(const std::filesystem::path& file);

// The file's bytes: each line, then CR LF.
std::string ExportBytes(const std::vector<std::string>& lines, ExportEncoding encoding);

enum class ExportResult { kWritten, kCancelled, kFailed };

struct ExportOutcome {
    ExportResult result = ExportResult::kCancelled;
    std::filesystem::path file;
    std::string detail;  // why it failed, for the engineer
    // The workbook to open in the desktop's spreadsheet ("Сводки в Excel"), when one was
    // written for it.
    std::optional<std::filesystem::path> spreadsheet;
};

// Resolves the name, asks before replacing, and has `write` make the file ("" when it did,
// else what failed; the operator is told kExportCannotOpen). An empty name cancels.
ExportOutcome ExportTo(std::string_view typed,
                       const std::function<std::string(const std::filesystem::path&)>& write,
                       OperatorPrompt& ask);

// Resolves the name, asks before replacing, writes the lines. An empty name cancels. A file
// that cannot be written is told with kExportCannotOpen. `lines` is called only once the file
// is to be written (after the question), so nothing is built for a cancelled export.
ExportOutcome ExportTextFile(std::string_view typed, ExportEncoding encoding,
                             const std::function<std::vector<std::string>()>& lines,
                             OperatorPrompt& ask);

}  // namespace miradel
