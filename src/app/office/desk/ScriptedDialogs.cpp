/*
 * Resets the scripted state between commands and answers each window from the scripted route.
 */
#include "app/office/desk/ScriptedDialogs.h"

namespace miradel {

void ScriptedDialogs::Clear() {
    answers.Clear();
    confirm = true;
    shown.clear();
    unanswered = false;
    menus.reset();
}

bool ScriptedDialogs::ShowWindow(std::type_index type, void* model) {
    const std::optional<bool> applied = answers.ShowModel(type, model);
    // An empty result means no answer was set: flag the command and refuse the window.
    if (!applied) {
        unanswered = true;
        return false;
    }
    return *applied;
}

}  // namespace miradel
