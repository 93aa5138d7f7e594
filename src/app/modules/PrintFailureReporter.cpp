#include "app/modules/PrintFailureReporter.h"

namespace miradel {

PromptRequest ReprintSummary(const ReprintOutcome& outcome) {
    // Nothing was printed and nothing is left: the kept list was empty when the reprint ran.
    if (outcome.printed == 0 && outcome.stillKept == 0) {
        return {"Нет сохраненных чеков.", kReprintCaption, PromptButtons::Ok,
                PromptIcon::Information};
    }
    std::string text = "Напечатано чеков: " + std::to_string(outcome.printed) + ".";
    if (outcome.stillKept > 0) {
        text += "\nОсталось сохраненных: " + std::to_string(outcome.stillKept) + ".";
    }
    // The box warns only while some jobs are still kept after the reprint.
    return {text, kReprintCaption, PromptButtons::Ok,
            outcome.stillKept > 0 ? PromptIcon::Warning : PromptIcon::Information};
}

void PrintFailureReporter::Report(const RawJob& job, const std::string& error) {
    std::string text;
    // A job that came from the kept list (keptAs set) failed again: it is not kept a second time,
    // only reported.
    if (job.origin.keptAs != 0) {
        text = "Чек снова не напечатан: " + error + "\nОн остается сохраненным.";
    } else if (!job.origin.awaited) {
        const std::string dropped = Keep(job, error);
        text = "Чек не напечатан: " + error +
               "\nОн сохранен и будет напечатан повторно по команде «Повторить печать чеков» "
               "(меню «Сервис»).";
        if (!dropped.empty()) {
            text += "\n" + dropped;
        }
    }
    // Every failure, awaited or not, reprinted or new, gets its hdop.log entry without blocking
    // the printing thread.
    d_.log.WriteWithoutWaiting(OperatorLogEvent::kError,
                               {"Ошибка печати: " + DescribeRawJob(job.origin) + ": " + error});
    // An awaited job's caller tells the operator itself.
    if (!text.empty()) {
        d_.prompt.AskLater({text, kPrintErrorCaption, PromptButtons::Ok, PromptIcon::Error},
                           [](PromptAnswer) {});
    }
    // Called last, after keeping, logging and the queued box.
    if (d_.printFailed) {
        d_.printFailed(error);
    }
}

void PrintFailureReporter::KeepAwaited(RawJob job, const std::string& error) {
    const std::string dropped = Keep(std::move(job), error);
    if (!dropped.empty()) {
        d_.prompt.AskLater({dropped, kPrintErrorCaption, PromptButtons::Ok, PromptIcon::Warning},
                           [](PromptAnswer) {});
    }
}

// Keep is the one place both Report and KeepAwaited store a job; it returns the operator's note on
// a dropped job, or an empty string when the store had room.
std::string PrintFailureReporter::Keep(RawJob job, const std::string& error) {
    // Cleared before storing, so the job goes in as a fresh entry whatever keptAs it came with.
    job.origin.keptAs = 0;
    // FailedPrints gives back the oldest job when storing this one would pass its Bound().
    const std::optional<FailedPrint> dropped = d_.kept.Keep(std::move(job), error, d_.clock.Now());
    if (!dropped) {
        return {};
    }
    const std::string what = DescribeFailedPrint(*dropped);
    d_.log.WriteWithoutWaiting(OperatorLogEvent::kError,
                               {"Удален из сохраненных для печати: " + what});
    // With Bound() of 20, the twenty-first failure drops the oldest, logs it, and the note names
    // it.
    return "Сохраняется не больше " + std::to_string(d_.kept.Bound()) +
           " чеков: самый старый удален (" + what + ").";
}

}  // namespace miradel
