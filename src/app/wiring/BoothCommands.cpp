/*
 * Widget-free helpers behind the booth commands, all working from snapshots and typed values. They
 * give the click action and the note for an unserved kind, parse a typed booth number and find its
 * panel, and build the kind list. They also hold the booth settings model: Open fills the view
 * from the booth's kind and number, and Apply turns what was typed and chosen into an outcome
 * under the dial-around rule. Apply only computes the outcome; the caller stores the number, the
 * kind and the dial-around record.
 */
#include "app/wiring/BoothCommands.h"

#include <cctype>
#include <limits>

#include "booths/BoothKindRegistry.h"

namespace miradel {

BoothClickAction ClickActionFor(const BoothSnapshot& booth) {
    // kNone takes its own traits even though it is not built; only a real kind missing from this
    // build gets kNotAvailable.
    if (!booth.built && booth.kind != BoothKind::kNone) {
        return BoothClickAction::kNotAvailable;
    }
    return KindTraits(booth.kind).click;
}

PromptRequest KindNotAvailable(const BoothSnapshot& booth) {
    // The kind goes to its code and back, so a kind with no known code shows "?" instead of
    // indexing the name list.
    const auto kind = BoothKindFromCode(KindCode(booth.kind));
    const char* name = kind ? BoothKindNames()[static_cast<std::size_t>(KindCode(*kind))] : "?";
    return {std::string("Кабины вида \"") + name +
                "\" эта версия программы пока не обслуживает.\nАванс, который она держала, "
                "сохранен и не тронут.",
            "Кабина " + std::to_string(booth.boothNumber), PromptButtons::Ok,
            PromptIcon::Information};
}

int16_t LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    // An int32_t holds the value for one more digit than int16_t allows, so the check after each
    // digit stops at the first step past the range. For "40000", the value is 4000 after four
    // digits, then 40000 > 32767, so 32767 is returned. A leading '-' is not a digit, so "-5"
    // gives 0.
    int32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<int16_t>::max()) {
            return std::numeric_limits<int16_t>::max();
        }
    }
    return static_cast<int16_t>(value);
}

int PanelOfBoothNumber(std::span<const BoothSnapshot> booths, int number) {
    for (std::size_t panel = 0; panel < booths.size(); ++panel) {
        const BoothSnapshot& s = booths[panel];
        if (s.kind != BoothKind::kNone && s.boothNumber == number) {
            // The first panel with the number decides. If that panel holds a dial-around booth,
            // the result is -1 even when a later panel has the same number.
            return s.kind == BoothKind::kAround ? -1 : static_cast<int>(panel);
        }
    }
    return -1;
}

const std::array<const char*, kKindCount>& BoothKindNames() {
    // Filled once, on first use, from each kind's traits in code order 0..kKindCount-1, so a list
    // position equals the kind code.
    static const std::array<const char*, kKindCount> names = [] {
        std::array<const char*, kKindCount> list{};
        for (int code = 0; code < kKindCount; ++code) {
            // A literal: zero-terminated.
            list[code] = KindTraits(static_cast<BoothKind>(code)).settingsName.data();
        }
        return list;
    }();
    return names;
}

void BoothSettingsModel::Open(int panel, BoothKind kind, int16_t boothNumber) {
    panel_ = panel;
    // An unknown kind becomes kNone, and the list shows the position of that normalised code.
    kind_ = BoothKindFromCode(KindCode(kind)).value_or(BoothKind::kNone);
    view_.caption = "Физический номер кабины - " + std::to_string(panel + 1);
    view_.numberText = std::to_string(boothNumber);
    view_.kindIndex = KindCode(kind_);
}

BoothSettingsOutcome BoothSettingsModel::Apply(std::string_view numberText, int kindIndex,
                                               int32_t aroundPanel) const {
    BoothSettingsOutcome out;
    out.boothNumber = LeadingNumber(numberText);
    out.kind = BoothKindFromCode(kindIndex).value_or(kind_);
    out.aroundPanel = aroundPanel;
    // A booth becomes dial-around only when no panel holds the record. Otherwise the kind reverts
    // and the warning is returned. Example: panel_ 3 chosen as dial-around with aroundPanel -1
    // gives out.aroundPanel 3 and aroundChanged true.
    if (out.kind == BoothKind::kAround && kind_ != BoothKind::kAround) {
        if (aroundPanel != -1) {
            out.kind = kind_;
            out.message = PromptRequest{"Кабина обзвона уже есть в конфигурации!", "Error Set",
                                        PromptButtons::Ok, PromptIcon::Warning};
        } else {
            out.aroundPanel = panel_;
        }
    }
    // A dial-around booth changed to another kind frees the record.
    if (kind_ == BoothKind::kAround && out.kind != BoothKind::kAround) {
        out.aroundPanel = -1;
    }
    // This is compared with the record passed in, so a refused switch or an unchanged kind leaves
    // aroundChanged false.
    out.aroundChanged = out.aroundPanel != aroundPanel;
    return out;
}

}  // namespace miradel
