/*
 * Turns the bytes of lcd.cfg into up to twelve terminal lines. LoadLcdTexts reads the file with a
 * size bound and parses it. A missing file leaves the texts empty with no problem; any other read
 * failure leaves them empty and keeps the read's message.
 */
#include "peripherals/LcdTexts.h"

#include "common/RegularFile.h"

namespace miradel {

LcdTexts ParseLcdTexts(std::string_view content) {
    LcdTexts texts;
    std::size_t at = 0;
    for (std::size_t line = 0; line < kLcdTextCount && at < content.size(); ++line) {
        std::size_t end = content.find('\n', at);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        std::string_view text = content.substr(at, end - at);
        at = end + 1;
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        // With no zero byte, find gives npos and the whole text stays.
        text = text.substr(0, text.find('\0'));
        // The cut comes after "\r" and any zero byte are dropped, so a 25-byte line keeps its
        // first 20 bytes.
        texts.lines[line] = std::string(text.substr(0, kLcdTextMaxBytes));
    }
    return texts;
}

LcdTextsLoad LoadLcdTexts(const std::filesystem::path& folder) {
    LcdTextsLoad load;
    const FileRead read = ReadRegularFile(folder / kLcdTextsFileName, kLcdTextsFileBound);
    if (read.Ok()) {
        load.texts = ParseLcdTexts(read.Text());
    } else if (!read.Missing()) {
        load.problem = read.message;
    }
    return load;
}

}  // namespace miradel
