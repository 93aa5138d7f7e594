/*
 * Builds the journal step hook from MIRADEL_JOURNAL_FAULT. An unset or unknown name gives an empty
 * function, and each known name gives a hook that raises SIGKILL at its step.
 */
#include "JournalFaults.h"

#include <signal.h>

#include <cstdlib>
#include <string_view>

#include "store/PendingJournal.h"

namespace miradel::office {

std::function<void(JournalStep)> JournalFaultFromEnvironment(const std::filesystem::path& workdir) {
    const char* fault = std::getenv("MIRADEL_JOURNAL_FAULT");
    if (fault == nullptr) {
        return {};
    }
    const std::string_view name = fault;
    if (name == "kill-after-handover") {
        return [pending = workdir / kPendingJournalName](JournalStep step) {
            std::error_code ec;
            // The pending file must still exist, so the kill lands only while the handover is
            // unfinished.
            if (step == JournalStep::kDatabaseCommitted && std::filesystem::exists(pending, ec)) {
                ::raise(SIGKILL);
            }
        };
    }
    if (name == "kill-after-unlink") {
        return [](JournalStep step) {
            if (step == JournalStep::kPendingUnlinked) {
                ::raise(SIGKILL);
            }
        };
    }
    return {};
}

}  // namespace miradel::office
