/*
 * Keeps what a simulated day needs to survive a kill: the simulated milliseconds it reached,
 * rewritten whole by atomic replacement, and an append-only text journal of acknowledged
 * movements. The journal opens its file once for appending and syncs each line before returning,
 * so a returned call means the line is on disk. LoadInto rereads the file by path, apart from the
 * open descriptor, and folds its lines into the caller's acknowledgement maps.
 */
#include "DayMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "common/AtomicFile.h"

namespace miradel::sim {

namespace {

constexpr const char* kProgressFile = "sim-progress";

}  // namespace

std::optional<int64_t> ReadDayProgress(const std::filesystem::path& folder) {
    // A missing or unreadable file means a day not begun.
    const auto bytes = ReadWholeFile(folder / kProgressFile);
    if (!bytes) {
        return std::nullopt;
    }
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    int64_t ms = -1;
    // Text that does not start with a number, or a negative one, also counts as not begun;
    // trailing text after the number is ignored, so "120x" gives 120.
    if (!(in >> ms) || ms < 0) {
        return std::nullopt;
    }
    return ms;
}

bool WriteDayProgress(const std::filesystem::path& folder, int64_t ms) {
    const std::string text = std::to_string(ms) + "\n";
    // WriteFileAtomically returns an error text, and an empty one means the write succeeded.
    return WriteFileAtomically(folder / kProgressFile,
                               std::vector<uint8_t>(text.begin(), text.end()))
        .empty();
}

AckJournal::AckJournal(std::filesystem::path file) : file_(std::move(file)) {
    // O_APPEND puts each line after those of earlier runs; O_CREAT makes the file on the first
    // run.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), file_.string());
    }
}

AckJournal::~AckJournal() {
    ::close(fd_);
}

void AckJournal::LoadInto(crash::Acknowledged& acks) const {
    std::ifstream in(file_, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t begin = 0;
    // Only text ended by '\n' is parsed, so a final line without one is skipped.
    for (std::size_t end = content.find('\n'); end != std::string::npos;
         begin = end + 1, end = content.find('\n', begin)) {
        std::istringstream line(content.substr(begin, end - begin));
        std::string kind;
        int32_t receipt = 0;
        int32_t amount = 0;
        if (!(line >> kind >> receipt)) {
            continue;
        }
        if (kind == "settle") {
            acks.settlements.push_back(receipt);
        } else if (line >> amount) {
            if (kind == "advance") {
                acks.advances[receipt] = amount;
            } else if (kind == "topup-sent") {
                ++acks.topUpsSent[{receipt, amount}];
            } else if (kind == "topup") {
                ++acks.topUps[{receipt, amount}];
            }
        }
    }
}

void AckJournal::Advance(int32_t receipt, int32_t amount) {
    Append("advance " + std::to_string(receipt) + " " + std::to_string(amount) + "\n");
}

void AckJournal::TopUpSent(int32_t receipt, int32_t amount) {
    Append("topup-sent " + std::to_string(receipt) + " " + std::to_string(amount) + "\n");
}

void AckJournal::TopUp(int32_t receipt, int32_t amount) {
    Append("topup " + std::to_string(receipt) + " " + std::to_string(amount) + "\n");
}

void AckJournal::Settlement(int32_t receipt) {
    Append("settle " + std::to_string(receipt) + "\n");
}

// One write per line: a kill leaves a line whole or missing, at worst cut short at the end.
void AckJournal::Append(const std::string& line) {
    // A short write or a failed sync throws instead of letting the day go on unrecorded.
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        ::fdatasync(fd_) != 0) {
        throw std::system_error(errno, std::generic_category(), file_.string());
    }
}

}  // namespace miradel::sim
