/*
 * Holds one text field per booth for that booth's lamp cell, filled from the config's lamp map at
 * construction. Apply parses every field and writes the whole map back only when all of them
 * parse, so edits live only in the fields until then.
 */
#include "peripherals/LampsModel.h"

#include <charconv>

#include "common/TextTrim.h"
#include "state/AppConfigFields.h"

namespace miradel {

// Pads a one-digit number with a space so the captions line up: panel 0 gives "Кабина 1  -" and
// panel 15 gives "Кабина 16 -".
std::string LampRowCaption(int panel) {
    std::string number = std::to_string(panel + 1);
    if (number.size() < 2) {
        number += ' ';
    }
    return "Кабина " + number + " -";
}

LampsModel::LampsModel(AppConfig& config) : config_(config) {
    const std::array<uint8_t, 16> cells = config_.Get(appcfg::kLampMap);
    for (int panel = 0; panel < kBoothCount; ++panel) {
        fields_[panel] = std::to_string(cells[panel]);
    }
}

void LampsModel::SetField(int panel, std::string text) {
    fields_.at(panel) = std::move(text);
}

std::optional<std::string> LampsModel::Apply() {
    std::array<uint8_t, 16> cells{};
    for (int panel = 0; panel < kBoothCount; ++panel) {
        const std::string_view text = TrimBlanks(fields_[panel]);
        int value = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Rejects "7a" (parsing stops early), "-1" and "100". Returning here stores nothing,
        // because Set comes only after the loop.
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
            value > kLampCellMax) {
            return LampRowCaption(panel) + " \"" + std::string(text) + "\" - не номер ячейки (0.." +
                   std::to_string(kLampCellMax) + ")";
        }
        cells[panel] = static_cast<uint8_t>(value);
    }
    config_.Set(appcfg::kLampMap, cells);
    return std::nullopt;
}

}  // namespace miradel
