#include "app/office/desk/ScriptedDialogs.h"

namespace miradel {

void ScriptedDialogs::Clear() {
    password.reset();
    boothNumber.reset();
    advanceDialog = nullptr;
    window = nullptr;
    answers.Clear();
    confirm = true;
    shown.clear();
    unanswered = false;
}

std::optional<std::string> ScriptedDialogs::PrivilegesPassword() {
    unanswered = unanswered || !password;
    return password;
}

std::optional<std::string> ScriptedDialogs::BoothNumber() {
    unanswered = unanswered || !boothNumber;
    return boothNumber;
}

AdvanceDialogOutcome ScriptedDialogs::RunAdvanceDialog(int, const BoothSnapshot& booth) {
    if (!advanceDialog) {
        unanswered = true;
        return {};
    }
    return advanceDialog(booth);
}

bool ScriptedDialogs::ShowWindow(std::type_index type, void* model) {
    const std::optional<bool> applied = answers.ShowModel(type, model);
    if (!applied) {
        unanswered = true;
        return false;
    }
    return *applied;
}

}  // namespace miradel
