#pragma once
// The two booth commands of the main window without their widgets: what a click on a panel
// does for each kind of booth, the booth found by its physical number ("Кабина"), and the
// booth settings window ("Кабина 1" … "Кабина 16") with the dial-around rule.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "booths/BoothKindTraits.h"
#include "booths/BoothSnapshot.h"
#include "common/BoothCodes.h"
#include "common/OperatorPrompt.h"

namespace miradel {

// The note for a click on a kind this build does not serve yet.
PromptRequest KindNotAvailable(const BoothSnapshot& booth);

// The kind's click; kNotAvailable for a kind this build does not serve.
BoothClickAction ClickActionFor(const BoothSnapshot& booth);

// The leading decimal number of a typed text ("12ab" → 12), 0 when it has none. Numbers
// beyond the booth number's range are cut to it rather than wrapped.
int16_t LeadingNumber(std::string_view text);

// "Кабина": the panel (0..15) whose booth has `number`; a dial-around booth is never chosen.
// -1 when no panel has it.
int PanelOfBoothNumber(std::span<const BoothSnapshot> booths, int number);

inline constexpr const char* kEnterNumberCaption = "Ввести номер";

// "Ввести номер" as "Кабина" opens it on the window route: the text typed once it was
// accepted; nothing for Escape.
class BoothNumberModel {
  public:
    void Apply(std::string typed) { typed_ = std::move(typed); }
    const std::optional<std::string>& Typed() const { return typed_; }

  private:
    std::optional<std::string> typed_;
};

// The kind list of the booth settings window; the position is the kind code.
const std::array<const char*, kKindCount>& BoothKindNames();

struct BoothSettingsView {
    std::string caption;  // "Физический номер кабины - 4"
    std::string numberLabel{"Физический номер:"};
    std::string numberText;  // the physical number, selected for overtyping
    std::string kindLabel{"Тип кабины:"};
    int kindIndex = 0;
};

struct BoothSettingsOutcome {
    BoothKind kind = BoothKind::kNone;
    int16_t boothNumber = 0;
    int32_t aroundPanel = -1;  // the new dial-around record (app.cfg), -1 none
    bool aroundChanged = false;
    std::optional<PromptRequest> message;  // "Кабина обзвона уже есть в конфигурации!"
};

class BoothSettingsModel {
  public:
    // `panel` 0..15; the booth's current kind and physical number.
    void Open(int panel, BoothKind kind, int16_t boothNumber);
    const BoothSettingsView& View() const { return view_; }

    // "Применить" with the typed number and the chosen list position; `aroundPanel` is the
    // dial-around record now (app.cfg), -1 when there is none.
    BoothSettingsOutcome Apply(std::string_view numberText, int kindIndex,
                               int32_t aroundPanel) const;

    // The window over the model: the dial-around record as it was when the window opened,
    // "Применить" with what was typed and chosen, and its outcome (nothing until then).
    void SetAroundPanel(int32_t aroundPanel) { aroundPanel_ = aroundPanel; }
    void ApplyTyped(std::string_view numberText, int kindIndex) {
        outcome_ = Apply(numberText, kindIndex, aroundPanel_);
    }
    const std::optional<BoothSettingsOutcome>& Outcome() const { return outcome_; }

  private:
    int panel_ = 0;
    BoothKind kind_ = BoothKind::kNone;
    BoothSettingsView view_;
    int32_t aroundPanel_ = -1;
    std::optional<BoothSettingsOutcome> outcome_;
};

}  // namespace miradel
