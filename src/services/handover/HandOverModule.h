#pragma once
// The desk's side of what the booths hand over: an incoming fax that ended (its page count is
// asked, then its ENTERFAX record written) and an ordered call that ended (kept, and named in
// the notes, for the order desk). Every hand-over is in "handover.pending" before the booth's
// operation ends, and leaves it only once the desk has made it durable elsewhere.
//
// Headless: "answer-fax PAGES" gives the oldest waiting fax its page count.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "booths/BoothOutbound.h"
#include "module/Module.h"
#include "services/handover/HandOvers.h"

namespace miradel {

class HandOverModule final : public Module, public DeskOutbound {
  public:
    std::string_view Name() const override { return "handover"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    void RegisterDesk(DeskRegistry& desk) override;
    void Shutdown(ModuleContext& context) override;

    // Engine thread: the booths' reports.
    void Report(const IncomingFaxEnded& fax) override;
    void Report(const OrderTalkEnded& talk) override;
    void Report(const DialAroundNotice& notice) override;

    // What waits, for the tests and the desk.
    HandOvers Pending() const;
    // The oldest waiting fax gets its page count (as typed): "ok …" or "error …".
    std::string AnswerFax(std::string_view typedPages);

  private:
    // Writes the list; false (with a note) when the file cannot be written.
    bool SaveLocked();

    ModuleContext* context_ = nullptr;
    mutable std::mutex mutex_;
    HandOvers pending_;
};

}  // namespace miradel
