/*
 * Backs the printer setup window. It holds the edit texts and the column choice, turns them into
 * app.cfg values on OK, and saves the font and printer.cfg choices at once. Ok and ApplyFont each
 * change only their own fields through ApplySettings; afterwards Ok refills the edits from the
 * stored image, so the window shows what was kept. The printer choice and its problems come from
 * printer.cfg when the model is built and are replaced only after a successful save.
 */
#include "printing/raw/PrinterSetupModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "common/TextTrim.h"
#include "state/StateFiles.h"

namespace miradel {

namespace {

// A count of blanks or lines as the operator types it: a whole number, "+" allowed. A
// negative count is refused, it would mean nothing to the printer.
std::optional<int32_t> ParseCount(std::string_view text) {
    // " +12 " gives 12; "", "-1", "3a" and numbers beyond int32 give nullopt.
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

int32_t RoundedInt(double value) {
    // NaN and infinity give 0; clamping before lround keeps the cast in range, and 12.5 rounds to
    // 13.
    if (!std::isfinite(value)) {
        return 0;
    }
    constexpr double kLimit = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

}  // namespace

PrinterFont MakePrinterFont(const FontChoice& choice) {
    PrinterFont font;
    // A resolution of 0 or less counts as 96 pixels per inch.
    font.pixelsPerInch = choice.pixelsPerInch > 0 ? choice.pixelsPerInch : 96;
    const double ppi = font.pixelsPerInch;
    // Pixels win when given; otherwise 12 points at 96 ppi give 12 * 96 / 72 = 16 pixels.
    font.height = choice.pixels > 0 ? choice.pixels : RoundedInt(choice.points * ppi / 72.0);
    font.size =
        choice.points > 0 ? RoundedInt(choice.points) : RoundedInt(choice.pixels * 72.0 / ppi);
    // Negative inputs end up as 0 rather than as a negative size.
    font.height = std::max(font.height, 0);
    font.size = std::max(font.size, 0);
    // Bold and underline together give 1 | 4 = 5.
    font.style = static_cast<uint8_t>(
        (choice.bold ? kFontBold : 0) | (choice.italic ? kFontItalic : 0) |
        (choice.underline ? kFontUnderline : 0) | (choice.strikeOut ? kFontStrikeOut : 0));
    return font;
}

std::string PrinterSetupOk::Report() const {
    if (rejected.empty()) {
        return {};
    }
    std::string text = "Не число, оставлено прежнее значение:";
    for (const std::string& caption : rejected) {
        // Captions keep their trailing " - ", for example "Дистанция - " inside quotes.
        text += " \"" + caption + "\"";
    }
    return text;
}

PrinterSetupModel::PrinterSetupModel(AppConfig& config, std::filesystem::path folder)
    : config_(config), folder_(std::move(folder)) {
    ShowImage(config_.Copy());
    PrinterConfigLoad load = LoadPrinterConfig(folder_);
    printer_ = std::move(load.config);
    printerProblems_ = std::move(load.problems);
}

void PrinterSetupModel::ShowImage(const AppConfigData& image) {
    const int32_t columns = image.Get(appcfg::kReceiptColumns);
    // Any other stored number shows as -1, and Ok then leaves it unchanged.
    columns_ = columns == 0 || columns == 1 ? columns : -1;
    distance_ = std::to_string(image.Get(appcfg::kColumnDistance));
    feed_ = std::to_string(image.Get(appcfg::kFeedLines));
}

void PrinterSetupModel::SetColumns(int choice) {
    // Only 0 and 1 can be chosen; -1 comes only from ShowImage.
    if (choice >= 0 && choice < static_cast<int>(kColumnChoices.size())) {
        columns_ = choice;
    }
}

PrinterSetupOk PrinterSetupModel::Ok() {
    PrinterSetupOk outcome;
    // Both texts are parsed before writing, so one bad edit does not block the other field.
    const std::optional<int32_t> distance = ParseCount(distance_);
    const std::optional<int32_t> feed = ParseCount(feed_);
    if (!distance) {
        outcome.rejected.push_back(kDistanceCaption);
    }
    if (!feed) {
        outcome.rejected.push_back(kFeedCaption);
    }
    const int columns = columns_;
    // Only these three fields change, and each only when its value is valid; every other field of
    // the image stays as it was.
    outcome.written = ApplySettings(folder_, config_, [&](AppConfigData& image) {
        if (columns >= 0) {
            image.Set(appcfg::kReceiptColumns, columns);
        }
        if (distance) {
            image.Set(appcfg::kColumnDistance, *distance);
        }
        if (feed) {
            image.Set(appcfg::kFeedLines, *feed);
        }
    });
    if (!outcome.written) {
        outcome.rejected.clear();  // nothing was stored, so nothing was kept either
    }
    // Refills the edits even when nothing was written, so rejected text gives way to the stored
    // value.
    ShowImage(config_.Copy());
    return outcome;
}

PrinterFont PrinterSetupModel::Font() const {
    return config_.Read([](const AppConfigData& image) {
        PrinterFont font;
        font.colour = image.Get(appcfg::kFontColour);
        font.height = image.Get(appcfg::kFontHeight);
        font.pixelsPerInch = image.Get(appcfg::kFontPixelsPerInch);
        font.size = image.Get(appcfg::kFontSize);
        font.style = image.Get(appcfg::kFontStyle);
        return font;
    });
}

bool PrinterSetupModel::ApplyFont(const PrinterFont& font) {
    return ApplySettings(folder_, config_, [&](AppConfigData& image) {
        image.Set(appcfg::kFontColour, font.colour);
        image.Set(appcfg::kFontHeight, font.height);
        // The pitch is always the fixed marker, whatever font was chosen.
        image.Set(appcfg::kFontPitch, kFixedPitch);
        image.Set(appcfg::kFontPixelsPerInch, font.pixelsPerInch);
        image.Set(appcfg::kFontSize, font.size);
        image.Set(appcfg::kFontStyle, font.style);
    });
}

std::string PrinterSetupModel::ApplyPrinter(const PrinterConfig& config) {
    std::string error = SavePrinterConfig(config, folder_);
    if (error.empty()) {
        // On failure the old choice and its problems stay, matching what printer.cfg still holds.
        printer_ = config;
        printerProblems_.clear();
    }
    return error;
}

}  // namespace miradel
