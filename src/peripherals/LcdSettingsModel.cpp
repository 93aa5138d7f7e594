/*
 * Keeps the lcd.cfg texts as UTF-8 fields for the settings window, loaded once at construction.
 * Apply cuts, cleans and converts the fields to Windows-1251 and writes the file atomically. Only
 * after a successful write does it update the fields and the line's texts.
 */
#include "peripherals/LcdSettingsModel.h"

#include "common/AtomicFile.h"
#include "common/Cp1251.h"

namespace miradel {

bool LcdFieldEditable(std::size_t line) {
    return line != kTextOn2 && line != kTextDial2 && line != kTextTalk2;
}

std::string FormatLcdTexts(const LcdTexts& texts) {
    std::string file;
    for (const std::string& line : texts.lines) {
        file += line;
        file += "\r\n";
    }
    return file;
}

LcdSettingsModel::LcdSettingsModel(std::filesystem::path folder, LcdTerminal* line)
    : folder_(std::move(folder)), line_(line) {
    LcdTextsLoad load = LoadLcdTexts(folder_);
    loadProblem_ = std::move(load.problem);
    for (std::size_t i = 0; i < kLcdTextCount; ++i) {
        fields_[i] = Cp1251ToUtf8(load.texts.lines[i]);
    }
}

std::string LcdSettingsModel::Caption() const {
    // With no line the caption always reads inactive.
    return line_ != nullptr && line_->Active() ? kLcdCaptionActive : kLcdCaptionInactive;
}

void LcdSettingsModel::SetField(std::size_t line, std::string utf8) {
    fields_.at(line) = std::move(utf8);
}

std::string LcdSettingsModel::Apply() {
    std::array<std::string, kLcdTextCount> cut;
    LcdTexts texts;
    for (std::size_t i = 0; i < kLcdTextCount; ++i) {
        cut[i] = std::string(Utf8Prefix(fields_[i], kLcdTextMaxBytes));
        // A line end typed into a field would split the file's lines.
        for (char& c : cut[i]) {
            if (c == '\r' || c == '\n' || c == '\0') {
                c = ' ';
            }
        }
        texts.lines[i] = Utf8ToCp1251(cut[i]);
    }
    const std::string file = FormatLcdTexts(texts);
    const std::string error = WriteFileAtomically(
        folder_ / kLcdTextsFileName, reinterpret_cast<const uint8_t*>(file.data()), file.size());
    // Returning before any state changes leaves both the fields and the line's texts as they were
    // when the write fails.
    if (!error.empty()) {
        return error;
    }
    // The fields now show the cut, cleaned text that was actually written, not what was typed.
    fields_ = cut;
    if (line_ != nullptr) {
        line_->SetTexts(std::move(texts));
    }
    return {};
}

void LcdSettingsModel::ServiceFrame() {
    if (line_ != nullptr) {
        // The broadcast address sends the service frame to every terminal; with no line, the
        // button does nothing.
        line_->Post(kLcdBroadcast, LcdMessage::kService, 0);
    }
}

}  // namespace miradel
