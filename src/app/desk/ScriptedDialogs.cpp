/*
 * Answers DeskDialogs from fields a script fills in before a command runs. A missing answer gives
 * the cancel value and raises unanswered, so the script can tell that a command asked something it
 * did not expect. Booth settings, LCD and lamp answers go through the real models, so their checks
 * and Apply run as in the window. Clear returns to no answers, with confirm true.
 */
#include "app/desk/ScriptedDialogs.h"

namespace miradel {

void ScriptedDialogs::Clear() {
    password.reset();
    boothNumber.reset();
    boothSettings.reset();
    advanceDialog = nullptr;
    topUp.reset();
    kassa = nullptr;
    window = nullptr;
    lcd.reset();
    lamps.reset();
    confirm = true;
    shown.clear();
    unanswered = false;
}

std::optional<std::string> ScriptedDialogs::PrivilegesPassword() {
    // unanswered only ever rises here; it stays set until Clear.
    unanswered = unanswered || !password;
    return password;
}

std::optional<std::string> ScriptedDialogs::BoothNumber() {
    unanswered = unanswered || !boothNumber;
    return boothNumber;
}

std::optional<BoothSettingsOutcome> ScriptedDialogs::BoothSettings(int panel,
                                                                   const BoothSnapshot& booth,
                                                                   int32_t aroundPanel) {
    if (!boothSettings) {
        unanswered = true;
        return std::nullopt;
    }
    // A real BoothSettingsModel validates the scripted text and kind index, so a bad number is
    // refused as in the window.
    BoothSettingsModel model;
    model.Open(panel, booth.kind, booth.boothNumber);
    return model.Apply(boothSettings->numberText, boothSettings->kindIndex, aroundPanel);
}

AdvanceDialogOutcome ScriptedDialogs::RunAdvanceDialog(int, const BoothSnapshot& booth) {
    if (!advanceDialog) {
        unanswered = true;
        return {};
    }
    return advanceDialog(booth);
}

std::optional<int32_t> ScriptedDialogs::TopUp(int, int) {
    unanswered = unanswered || !topUp;
    return topUp;
}

int ScriptedDialogs::Kassa(KassaMode mode) {
    if (!kassa) {
        unanswered = true;
        // With no script the cash window counts as not collected, so no collection is booked.
        return kKassaNotCollected;
    }
    return kassa(mode);
}

bool ScriptedDialogs::LcdSettings(LcdSettingsModel& window) {
    if (!lcd) {
        unanswered = true;
        return false;
    }
    for (const auto& [line, text] : lcd->typed) {
        // Lines out of range or not editable are skipped, as the window offers no field for them.
        if (line < kLcdTextCount && LcdFieldEditable(line)) {
            window.SetField(line, text);
        }
    }
    if (lcd->service) {
        window.ServiceFrame();
    }
    // Without apply nothing is stored and the result is false; look runs after the apply to
    // inspect the model.
    const std::string problem = lcd->apply ? window.Apply() : std::string();
    if (!problem.empty()) {
        Show({problem, kLcdSettingsTitle, PromptButtons::Ok, PromptIcon::Warning});
    }
    if (lcd->look) {
        lcd->look(window);
    }
    return lcd->apply && problem.empty();
}

bool ScriptedDialogs::Lamps(LampsModel& window) {
    if (!lamps) {
        unanswered = true;
        return false;
    }
    // Entries past kBoothCount are ignored; a shorter list leaves the remaining fields as the
    // model loaded them.
    for (std::size_t panel = 0; panel < lamps->size() && panel < std::size_t(kBoothCount);
         ++panel) {
        window.SetField(int(panel), (*lamps)[panel]);
    }
    // A problem from Apply is shown and the lamps count as not stored.
    if (const std::optional<std::string> problem = window.Apply()) {
        Show({*problem, kLampsTitle, PromptButtons::Ok, PromptIcon::Warning});
        return false;
    }
    return true;
}

}  // namespace miradel
