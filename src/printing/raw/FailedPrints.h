#pragma once
// The plain printer's jobs that failed, kept in memory in the order they failed so that the
// operator can print them again once the printer works. The list is bounded: when it is full
// the oldest job makes room for the new one (the caller says so to the operator). Nothing is
// kept across a restart. Safe to use from any thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "printing/raw/RawPrintJob.h"

namespace miradel {

class PrintJobQueue;

inline constexpr std::size_t kFailedPrintsKept = 50;

struct FailedPrint {
    uint64_t id = 0;  // from 1, never reused while the office runs
    RawJob job;
    std::string error;  // the printer's message of the last attempt
    LocalDateTime failedAt;
};

class FailedPrints {
  public:
    explicit FailedPrints(std::size_t bound = kFailedPrintsKept);

    // Keeps a job that failed at the end of the list. When the list was full, the oldest job
    // is dropped to make room and returned.
    std::optional<FailedPrint> Keep(RawJob job, std::string error, LocalDateTime failedAt);
    // A kept job failed once more: it stays where it is, with the new message.
    void FailedAgain(uint64_t id, std::string error);
    // A kept job was printed: it leaves the list.
    void Printed(uint64_t id);

    std::vector<FailedPrint> List() const;  // oldest first
    std::size_t Size() const;
    std::size_t Bound() const { return bound_; }

  private:
    const std::size_t bound_;
    mutable std::mutex mutex_;
    std::deque<FailedPrint> kept_;
    uint64_t lastId_ = 0;
};

// "чек расчета, кабина 1, квитанция 3", "инкассация" ...
std::string DescribeRawJob(const RawJobOrigin& origin);
// One line for the list: "05.03.2009 10:00:07 чек расчета, кабина 1, квитанция 3: <error>".
std::string DescribeFailedPrint(const FailedPrint& failed);

struct ReprintOutcome {
    std::size_t printed = 0;      // printed this time and no longer kept
    std::size_t failedAgain = 0;  // 0 or 1: the run ends at the first failure
    std::size_t stillKept = 0;
    std::string error;  // the printer's message when a job failed again
};

// Prints the kept jobs again, oldest first, each after the one before has printed. A job that
// fails again ends the run, since the printer still does not work: it and the ones after it
// stay kept in their order, and only that one failure is reported. `whileWaiting` runs while
// a job prints (may be empty). One run at a time.
ReprintOutcome ReprintFailedPrints(FailedPrints& kept, PrintJobQueue& printer,
                                   const std::function<void()>& whileWaiting);

}  // namespace miradel
