#pragma once
// The movements the journal could not commit yet (a locked or damaged database), kept in a
// file of their own beside the database until they are written: "money.pending" in the
// working folder, rewritten whole and atomically whenever the list changes, removed (and the
// removal synced) once the database has them. Each unit carries its id and the state its
// revision, so a file that outlived the hand-over (a kill before the removal, a power cut
// before it reached the disk) is known for what it is: its units are in the database already
// and its state is older. Each row is an open record (its table and typed fields), so a new
// table needs nothing new here. The file carries a checksum; a file that does not read back
// whole, or holds a movement, a talk or a row no office makes, is refused, never guessed at.
// Files of the earlier formats (fixed rows of the four tables the office wrote then, talks
// without their booth kind: the automatic booth's) still read.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/MoneyJournal.h"

namespace miradel {

inline constexpr const char* kPendingJournalName = "money.pending";
inline constexpr int64_t kUnknownRevision = -1;

struct PendingJournal {
    std::vector<JournalUnit> units;
    MoneyState state;  // the office's state after the last unit
    // The state's revision. A file of the first format has neither revisions nor unit ids:
    // it reads with revision kUnknownRevision and units of id 0.
    int64_t revision = 0;

    friend bool operator==(const PendingJournal&, const PendingJournal&) = default;
};

std::vector<uint8_t> EncodePendingJournal(const PendingJournal& pending);
// Nothing when the bytes are not a whole pending journal; `error` says why.
std::optional<PendingJournal> DecodePendingJournal(const std::vector<uint8_t>& bytes,
                                                   std::string& error);

// Writes the file atomically; empty on success, else the reason.
std::string SavePendingJournal(const std::filesystem::path& folder, const PendingJournal& pending);
// Removes the file and syncs the folder, so the removal survives a power cut; empty on
// success (also when there was none), else why the file could not be removed. `removed` runs
// between the two.
std::string RemovePendingJournal(const std::filesystem::path& folder,
                                 const std::function<void()>& removed = {});

struct PendingLoad {
    std::optional<PendingJournal> pending;  // nothing when there is no file
    std::string error;                      // the file is there but cannot be taken
};
PendingLoad LoadPendingJournal(const std::filesystem::path& folder);

}  // namespace miradel
