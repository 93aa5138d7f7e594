#include "app/office/desk/ScriptedDialogs.h"

namespace miradel {

void ScriptedDialogs::Clear() {
    password.reset();
    boothNumber.reset();
    advanceDialog = nullptr;
    topUp.reset();
    kassa = nullptr;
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

std::optional<int32_t> ScriptedDialogs::TopUp(int, int) {
    unanswered = unanswered || !topUp;
    return topUp;
}

int ScriptedDialogs::Kassa(KassaMode mode) {
    if (!kassa) {
        unanswered = true;
        return kKassaNotCollected;
    }
    return kassa(mode);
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
