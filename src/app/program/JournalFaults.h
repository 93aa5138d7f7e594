#pragma once
// A crash probe's way into the money journal of a running office: MIRADEL_JOURNAL_FAULT names a
// step at which the office kills itself (SIGKILL), so that a tool outside the process can stop
// it between the database's commit of the pending movements and the removal of money.pending,
// where a random kill almost never lands:
//   kill-after-handover  the database has taken money.pending's movements, the file is still there
//   kill-after-unlink    money.pending is removed, the folder not synced yet
// Unset (as in every office), nothing happens.
#include <filesystem>
#include <functional>

#include "app/wiring/ledger/MoneyLedger.h"

namespace miradel::office {

std::function<void(JournalStep)> JournalFaultFromEnvironment(const std::filesystem::path& workdir);

}  // namespace miradel::office
