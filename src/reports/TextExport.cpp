/*
 * Turns a typed name into a written export file. ExportTo resolves the name, asks the operator
 * before replacing an existing file, then runs the caller's writer and reports a failure.
 * ExportTextFile supplies a writer that joins the lines, encodes them and writes them with
 * WriteFileAtomically.
 */
#include "reports/TextExport.h"

#include "common/AtomicFile.h"
#include "common/Cp1251.h"
#include "common/SafeFormat.h"

namespace miradel {

std::filesystem::path ExportFileName(std::string_view typed) {
    std::filesystem::path file{std::string(typed)};
    // Only the last path element is searched for '.', so "out.v2/tmp" becomes "out.v2/tmp.txt"
    // while "tmp.csv" stays as typed.
    if (file.filename().string().find('.') == std::string::npos) {
        file += ".txt";
    }
    return file;
}

PromptRequest ReplaceQuestion(const std::filesystem::path& file) {
    return {FormatTemplate("Файл %s уже существует. Заменить?", {file.string()}),
            kExportReplaceCaption, PromptButtons::YesNo, PromptIcon::Warning};
}

std::string ExportBytes(const std::vector<std::string>& lines, ExportEncoding encoding) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return encoding == ExportEncoding::kCp1251 ? Utf8ToCp1251(text) : text;
}

ExportOutcome ExportTo(std::string_view typed,
                       const std::function<std::string(const std::filesystem::path&)>& write,
                       OperatorPrompt& ask) {
    ExportOutcome outcome;
    // The default outcome is returned, so the result is kCancelled and the file is empty.
    if (typed.empty()) {
        return outcome;
    }
    outcome.file = ExportFileName(typed);
    // With the error_code overload, a check that cannot be made returns false instead of throwing,
    // so the export goes on to the writer and any failure is reported from there.
    std::error_code ec;
    if (std::filesystem::exists(outcome.file, ec) &&
        ask.Ask(ReplaceQuestion(outcome.file)) != PromptAnswer::Yes) {
        // A refused replacement stays kCancelled, but the resolved file name is already set.
        return outcome;
    }
    outcome.detail = write(outcome.file);
    if (!outcome.detail.empty()) {
        // Only the fixed message reaches the operator, while the writer's own text stays in
        // detail.
        outcome.result = ExportResult::kFailed;
        ask.Ask(
            {kExportCannotOpen, kExportCannotOpenCaption, PromptButtons::Ok, PromptIcon::Error});
        return outcome;
    }
    outcome.result = ExportResult::kWritten;
    return outcome;
}

ExportOutcome ExportTextFile(std::string_view typed, ExportEncoding encoding,
                             const std::function<std::vector<std::string>()>& lines,
                             OperatorPrompt& ask) {
    return ExportTo(
        typed,
        [&](const std::filesystem::path& file) {
            // The lines are built here, inside the writer, so nothing is built when the export is
            // cancelled. Both captures are references, and the writer runs only within ExportTo,
            // before this function returns.
            const std::string bytes = ExportBytes(lines(), encoding);
            return WriteFileAtomically(file, reinterpret_cast<const uint8_t*>(bytes.data()),
                                       bytes.size());
        },
        ask);
}

}  // namespace miradel
