#pragma once
// What the office does when a plain printer job fails. It runs on the printing thread and
// never waits for anybody: the job is kept for printing again (unless its caller handles the
// failure itself), the operator is told through AskLater, hdop.log gets an "Ошибка" entry and
// the headless console a `printer:` line.
#include <functional>
#include <string>

#include "app/log/OperatorLog.h"
#include "common/Clock.h"
#include "common/OperatorPrompt.h"
#include "printing/raw/FailedPrints.h"

namespace miradel {

inline constexpr const char* kPrintErrorCaption = "Ошибка печати";

inline constexpr const char* kReprintCaption = "Повторить печать чеков";

// The box after "Повторить печать чеков": how many were printed and how many are still kept
// (a job that failed again has its own box from the reporter).
PromptRequest ReprintSummary(const ReprintOutcome& outcome);

class PrintFailureReporter {
  public:
    struct Dependencies {
        FailedPrints& kept;
        OperatorLog& log;
        OperatorPrompt& prompt;
        const Clock& clock;
        std::function<void(const std::string& error)> printFailed;  // may be empty
    };

    explicit PrintFailureReporter(Dependencies deps) : d_(std::move(deps)) {}

    // The printing queue's failure handler; `printFailed` hears of the failure last, when the
    // job is kept and the operator told.
    void Report(const RawJob& job, const std::string& error);
    // An awaited job whose caller went on without its paper (an administrator's collection is
    // booked anyway): kept now, its failure having been reported already.
    void KeepAwaited(RawJob job, const std::string& error);

  private:
    // Keeps the job; the note for the operator when the oldest kept job had to make room.
    std::string Keep(RawJob job, const std::string& error);

    Dependencies d_;
};

}  // namespace miradel
