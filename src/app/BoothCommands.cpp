/*
 * Turns booth snapshots and settings-window input into decisions: what a click on a booth does,
 * the notice for a kind this build does not serve, which panel carries a booth number, and what
 * the booth settings window changes. BoothSettingsModel::Apply compares against the panel and kind
 * that Open stored, so Open must run first. The kind names are taken from the kind registry's
 * settings names and built once, on first use.
 */
#include "app/BoothCommands.h"

#include <cctype>
#include <limits>

#include "booths/BoothKindRegistry.h"

namespace miradel {

BoothClickAction ClickActionFor(const BoothSnapshot& booth) {
    // A known kind that this build does not serve is refused before its traits are read; an empty
    // slot (kKindNone) still gets its own traits.
    if (!booth.built && booth.kind != kKindNone) {
        return BoothClickAction::kNotAvailable;
    }
    return KindTraits(booth.kind).click;
}

PromptRequest KindNotAvailable(const BoothSnapshot& booth) {
    const char* name =
        IsKnownKind(booth.kind) ? BoothKindNames()[static_cast<std::size_t>(booth.kind)] : "?";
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
    // The number is built in int32 so the clamp can be checked before narrowing: "  40000x" gives
    // 32767, and "abc" or "" gives 0.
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
        if (s.kind != kKindNone && s.boothNumber == number) {
            // The first non-empty slot with the number decides, and a dial-around booth answers
            // -1, as if no booth were found.
            return s.kind == kKindAround ? -1 : static_cast<int>(panel);
        }
    }
    return -1;
}

const std::array<const char*, kKindCount>& BoothKindNames() {
    static const std::array<const char*, kKindCount> names = [] {
        std::array<const char*, kKindCount> list{};
        for (int kind = 0; kind < kKindCount; ++kind) {
            list[kind] = KindTraits(kind).settingsName.data();  // a literal: zero-terminated
        }
        return list;
    }();
    return names;
}

void BoothSettingsModel::Open(int panel, int16_t kind, int16_t boothNumber) {
    panel_ = panel;
    kind_ = IsKnownKind(kind) ? kind : int16_t{kKindNone};
    view_.caption = "Физический номер кабины - " + std::to_string(panel + 1);
    view_.numberText = std::to_string(boothNumber);
    view_.kindIndex = kind_;
}

BoothSettingsOutcome BoothSettingsModel::Apply(std::string_view numberText, int kindIndex,
                                               int32_t aroundPanel) const {
    BoothSettingsOutcome out;
    out.boothNumber = LeadingNumber(numberText);
    out.kind = IsKnownKind(kindIndex) ? static_cast<int16_t>(kindIndex) : kind_;
    out.aroundPanel = aroundPanel;
    // Only one dial-around booth may exist: if another panel already holds it, the old kind stays
    // and a warning is returned; otherwise this panel takes it.
    if (out.kind == kKindAround && kind_ != kKindAround) {
        if (aroundPanel != -1) {
            out.kind = kind_;
            out.message = PromptRequest{"Кабина обзвона уже есть в конфигурации!", "Error Set",
                                        PromptButtons::Ok, PromptIcon::Warning};
        } else {
            out.aroundPanel = panel_;
        }
    }
    // Leaving dial-around frees the slot, so aroundChanged tells the caller to clear it.
    if (kind_ == kKindAround && out.kind != kKindAround) {
        out.aroundPanel = -1;
    }
    out.aroundChanged = out.aroundPanel != aroundPanel;
    return out;
}

}  // namespace miradel
