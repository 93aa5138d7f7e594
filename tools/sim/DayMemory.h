#pragma once
// What a simulated day keeps in its working folder so that it can be killed and taken up
// again: how far the day got, and every movement the office acknowledged to the desk. Both
// are synced to disk before the day goes on, like the office's own money.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Invariants.h"

namespace miradel::sim {

// The simulated time the day had reached ("sim-progress"), or nothing for a day not begun.
std::optional<int64_t> ReadDayProgress(const std::filesystem::path& folder);
// False when the file cannot be written.
bool WriteDayProgress(const std::filesystem::path& folder, int64_t ms);

// An append-only list of acknowledged movements ("sim-acks"), one line each.
class AckJournal {
  public:
    explicit AckJournal(std::filesystem::path file);
    ~AckJournal();
    AckJournal(const AckJournal&) = delete;
    AckJournal& operator=(const AckJournal&) = delete;

    // Adds what earlier runs kept; a last line cut short by a kill is left out.
    void LoadInto(crash::Acknowledged& acks) const;

    void Advance(int32_t receipt, int32_t amount);
    void TopUpSent(int32_t receipt, int32_t amount);  // before it is asked of the office
    void TopUp(int32_t receipt, int32_t amount);
    void Settlement(int32_t receipt);

  private:
    void Append(const std::string& line);

    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace miradel::sim
