#pragma once
// The desk's side of what the booths hand over: an incoming fax that ended (its page count is
// asked, then its ENTERFAX record written) and an ordered call that ended (kept, and named in
// the notes, for the order desk). Every hand-over is in "handover.pending" before the booth's
// operation ends, and leaves it only once the desk has made it durable elsewhere.
//
// The main tick opens the dialog "Входящий факс" for the oldest waiting fax through the
// windows the office opens on its own; headless, "answer-fax PAGES" opens it with PAGES as its
// scripted answer.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "booths/BoothOutbound.h"
#include "module/Module.h"
#include "services/handover/HandOvers.h"
#include "services/handover/PageCount.h"

namespace miradel {

class HandOverModule final : public Module, public DeskOutbound {
  public:
    std::string_view Name() const override { return "handover"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    void RegisterDesk(DeskRegistry& desk) override;
    void Shutdown(ModuleContext& context) override;
    bool MainTick(ModuleContext& context) override;

    // Engine thread: the booths' reports.
    void Report(const IncomingFaxEnded& fax) override;
    void Report(const OrderTalkEnded& talk) override;
    void Report(const DialAroundNotice& notice) override;

    // What waits, for the tests and the desk.
    HandOvers Pending() const;
    // The dialog "Входящий факс" for the oldest waiting fax, shown by `windows`: "ok fax N
    // pages P sum S" once its record is written, or "error …" (a refusal is shown too) while it
    // still waits. Window thread; never while another is open.
    std::string AskPageCount(WindowOpener& windows);

  private:
    // Writes the list; false (with a note) when the file cannot be written.
    bool SaveLocked();
    // The fax's ENTERFAX record, then the fax leaves the list: "ok …" or "error …".
    std::string Record(int32_t number, const FaxPages& pages);

    ModuleContext* context_ = nullptr;
    mutable std::mutex mutex_;
    HandOvers pending_;
    bool asking_ = false;  // window thread: the dialog is open (its event loop runs the ticks)
};

}  // namespace miradel
