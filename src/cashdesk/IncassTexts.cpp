/*
 * Loads incass.cfg as a fixed number of lines, then checks each template line against the value
 * kinds it is filled with. A failed load returns only the error with the warnings gathered so far.
 * A template that does not fit only adds a warning, and every line is still kept in the texts.
 */
#include "cashdesk/IncassTexts.h"

#include <fmt/format.h>

#include <initializer_list>

#include "common/SafeFormat.h"
#include "state/FixedLineFile.h"

namespace miradel {

const std::string& IncassTexts::Line(std::size_t n) const {
    static const std::string empty;
    // A function-local static empty string, so that a reference can still be returned for an index
    // beyond the lines.
    return n < lines_.size() ? lines_[n] : empty;
}

IncassLoad LoadIncassTexts(const std::filesystem::path& folder) {
    IncassLoad load;
    FixedLines file =
        LoadFixedLines(folder / kIncassCfgName, IncassTexts::kCount, "Error open incass.cfg");
    load.warnings = std::move(file.warnings);
    if (file.error) {
        load.error = std::move(file.error);
        return load;
    }
    std::array<std::string, IncassTexts::kCount> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] = std::move(file.lines[i]);
    }
    using K = FormatArgKind;
    struct Expected {
        std::size_t line;
        std::initializer_list<K> values;
    };
    for (const Expected& e : std::initializer_list<Expected>{
             {2, {K::kInteger}},
             {3, {K::kString, K::kString}},
             {4, {K::kInteger, K::kInteger}},
             {5, {K::kInteger, K::kInteger}},
             {15, {K::kInteger}},
             {16, {K::kString}},
             {17, {K::kString}},
             {23, {K::kInteger, K::kInteger}},
             {24, {K::kInteger, K::kInteger}},
         }) {
        const TemplateCheck check = CheckTemplate(lines[e.line], e.values);
        if (!check.ok) {
            load.warnings.push_back(
                fmt::format("incass.cfg, строка {}: {}", e.line + 1, check.message));
        }
    }
    load.texts = IncassTexts(std::move(lines));
    return load;
}

}  // namespace miradel
