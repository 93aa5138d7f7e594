#pragma once
// The movements the journal could not commit yet (a locked or damaged database), kept in a
// file of their own beside the database until they are written: "money.pending" in the
// working folder, rewritten whole and atomically whenever the list changes, removed once the
// database has them. Its last state is newer than the database's. The file carries a checksum;
// a file that does not read back whole is refused, never guessed at.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/MoneyJournal.h"

namespace miradel {

inline constexpr const char* kPendingJournalName = "money.pending";

struct PendingJournal {
    std::vector<JournalUnit> units;
    MoneyState state;  // the office's state after the last unit

    friend bool operator==(const PendingJournal&, const PendingJournal&) = default;
};

std::vector<uint8_t> EncodePendingJournal(const PendingJournal& pending);
// Nothing when the bytes are not a whole pending journal; `error` says why.
std::optional<PendingJournal> DecodePendingJournal(const std::vector<uint8_t>& bytes,
                                                   std::string& error);

// Writes the file atomically; empty on success, else the reason.
std::string SavePendingJournal(const std::filesystem::path& folder, const PendingJournal& pending);
// Removes the file; empty on success (also when there was none), else the reason.
std::string RemovePendingJournal(const std::filesystem::path& folder);

struct PendingLoad {
    std::optional<PendingJournal> pending;  // nothing when there is no file
    std::string error;                      // the file is there but cannot be taken
};
PendingLoad LoadPendingJournal(const std::filesystem::path& folder);

}  // namespace miradel
