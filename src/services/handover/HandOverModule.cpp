/*
 * Keeps the list of booth hand-overs in memory under mutex_ and in the file handover.pending,
 * rewriting the file after each change. Booth reports arrive on the engine thread and append to
 * the list. The window thread asks for page counts from MainTick or from the headless "answer-fax"
 * command; Record then writes the fax's ENTERFAX record, and only after that drops the fax from
 * the list. Load must run first: it sets context_, which the other methods use, restores the list
 * and raises the next incoming fax number above every waiting one.
 */
#include "services/handover/HandOverModule.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "common/AtomicFile.h"
#include "common/Money.h"
#include "common/RegularFile.h"
#include "services/handover/PageCount.h"
#include "services/handover/PageCountModel.h"
#include "state/AppConfigFields.h"

namespace miradel {

using namespace appcfg;

namespace {

// The size limit passed to ReadRegularFile: 1 << 20 = 1048576 bytes.
constexpr std::size_t kMaxHandOverFile = 1 << 20;

}  // namespace

std::optional<LoadError> HandOverModule::Load(ModuleContext& context) {
    context_ = &context;
    const std::filesystem::path path = context.workDir / kHandOverFileName;
    const FileRead file = ReadRegularFile(path, kMaxHandOverFile);
    // A missing file means nothing waits, and loading goes on with an empty list; any other read
    // failure stops the module from loading.
    if (!file.Ok() && !file.Missing()) {
        // What was handed over must not be forgotten by writing over it.
        return LoadError{"Error open " + std::string(kHandOverFileName), file.message};
    }
    if (file.Ok()) {
        HandOversRead read = ParseHandOvers(file.Text());
        for (const std::string& line : read.dropped) {
            context.Note(std::string(kHandOverFileName) + ": строка не понята и пропущена, " +
                         line);
        }
        // Lines that did not parse are noted and left out; the rest become the list.
        pending_ = std::move(read.handOvers);
    }
    // A fax number given before a stop is never given again.
    int32_t next = context.config.Get(kNextIncomingFax);
    for (const PendingFax& fax : pending_.faxes) {
        next = std::max(next, fax.number + 1);
    }
    // The config is written only when the counter actually moved.
    if (next != context.config.Get(kNextIncomingFax)) {
        context.config.Set(kNextIncomingFax, next);
    }
    for (const PendingFax& fax : pending_.faxes) {
        context.Note(fmt::format("Входящий факс {} (кабина {}) ждет количества страниц", fax.number,
                                 fax.boothNumber));
    }
    for (const PendingOrderTalk& talk : pending_.orderTalks) {
        context.Note(fmt::format("Завершен заказной переговор в кабине - {} ({} с), ждет расчета",
                                 talk.boothNumber, talk.seconds));
    }
    // Offered only after the list and the counter are restored.
    context.shelf.Offer<DeskOutbound>(*this);
    return std::nullopt;
}

void HandOverModule::Shutdown(ModuleContext& context) {
    // Withdrawn only while the shelf still holds this module, so a different DeskOutbound offered
    // since is left in place.
    if (context.shelf.Find<DeskOutbound>() == this) {
        context.shelf.Withdraw<DeskOutbound>();
    }
}

// Callers hold mutex_. The whole list is written each time rather than appended, so a successful
// write leaves the file matching pending_ as a whole.
bool HandOverModule::SaveLocked() {
    const std::string text = HandOversText(pending_);
    const std::string error = WriteFileAtomically(context_->workDir / kHandOverFileName,
                                                  std::vector<uint8_t>(text.begin(), text.end()));
    // On failure the in-memory list keeps the change, and only the note tells of it.
    if (!error.empty()) {
        context_->Note(std::string(kHandOverFileName) + " не записан: " + error);
        return false;
    }
    return true;
}

void HandOverModule::Report(const IncomingFaxEnded& fax) {
    std::lock_guard lock(mutex_);
    // A number no fax has: the counter may have gone back with the money state a crash
    // restored, so the faxes recorded and waiting are looked at too.
    int64_t lowest = 0;
    // If ENTERFAX cannot be read, the floor starts at 0, and only the counter and the waiting
    // faxes decide the number.
    try {
        lowest = int64_t{context_->store.HighestFaxNumber()} + 1;
    } catch (const std::exception& e) {
        context_->Note(std::string("ENTERFAX не прочитан: ") + e.what());
    }
    for (const PendingFax& waiting : pending_.faxes) {
        lowest = std::max<int64_t>(lowest, int64_t{waiting.number} + 1);
    }
    // Example: a counter of 5, a highest stored number of 7 and a waiting fax 9 make lowest 10, so
    // the fax gets 10 and the counter becomes 11. The cap at INT32_MAX - 1 keeps n + 1 from
    // overflowing.
    const int32_t number = context_->config.Modify([lowest](AppConfigData& d) {
        const int32_t n = static_cast<int32_t>(
            std::min<int64_t>(std::max<int64_t>(d.Get(kNextIncomingFax), lowest), INT32_MAX - 1));
        d.Set(kNextIncomingFax, n + 1);
        return n;
    });
    // A negative duration is stored as 0. The fax goes to the back, so the oldest stays first.
    pending_.faxes.push_back({number, fax.boothNumber, std::max(fax.seconds, 0)});
    // Saved before the note and still under the lock, so the file holds the fax before anyone is
    // told of it.
    SaveLocked();
    context_->Note(fmt::format("Кабина {}: принят входящий факс {}, {} с; ждет количества страниц",
                               fax.boothNumber, number, fax.seconds));
}

void HandOverModule::Report(const OrderTalkEnded& talk) {
    std::lock_guard lock(mutex_);
    // As for a fax: negative seconds become 0, and the list is saved under the lock before the
    // note.
    pending_.orderTalks.push_back({talk.panel, talk.boothNumber, std::max(talk.seconds, 0)});
    SaveLocked();
    context_->Note(fmt::format("Завершен заказной переговор в кабине - {}", talk.boothNumber));
}

void HandOverModule::Report(const DialAroundNotice& notice) {
    // Only noted: nothing is kept or saved, so no lock is taken.
    context_->Note("Обзвон: " + notice.text);
}

HandOvers HandOverModule::Pending() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller can read it while booths keep reporting.
    return pending_;
}

bool HandOverModule::MainTick(ModuleContext& context) {
    // asking_ is checked because the open dialog's event loop keeps calling MainTick; without it a
    // second dialog would open inside the first.
    if (context.windows != nullptr && !asking_) {
        bool waiting = false;
        {
            std::lock_guard lock(mutex_);
            // The lock is released before AskPageCount, which takes it again itself.
            waiting = !pending_.faxes.empty();
        }
        if (waiting) {
            AskPageCount(*context.windows);
        }
    }
    return true;
}

std::string HandOverModule::AskPageCount(WindowOpener& windows) {
    if (asking_) {
        return "error the page count of a fax is being asked already";
    }
    PendingFax fax;
    {
        std::lock_guard lock(mutex_);
        if (pending_.faxes.empty()) {
            return "error no incoming fax waits for its page count";
        }
        // A copy of the oldest fax; Record finds it again by its number.
        fax = pending_.faxes.front();
    }
    // The list is not held while the operator types: the booths keep handing over.
    PageCountModel model(fax.number, context_->config.Get(kFaxPagePrice));
    // Set around Open so that ticks run inside the dialog's loop skip asking; it is cleared before
    // Close and the record.
    asking_ = true;
    windows.Open(model);
    asking_ = false;
    // Close puts the field back to "0"; Result and Pages stay as the dialog left them.
    model.Close();
    // Neither Apply nor Cancel reached the model, so nothing is recorded and the fax stays first
    // in line for the next tick.
    if (model.Result() == PageCountModel::Outcome::kOpen) {
        return fmt::format("error fax {} waits for its page count", fax.number);
    }
    const std::string answer = Record(fax.number, model.Pages());
    // Only error answers are shown. substr(6) cuts the "error " prefix, so "error fax 12 waits no
    // more" is shown as "fax 12 waits no more".
    if (answer.rfind("error ", 0) == 0) {
        windows.Show({answer.substr(6), kPageCountCaption, PromptButtons::Ok, PromptIcon::Error});
    }
    return answer;
}

std::string HandOverModule::Record(int32_t number, const FaxPages& pages) {
    std::lock_guard lock(mutex_);
    // Looked up by number, so it does not matter where in the list the fax now stands.
    const auto it = std::find_if(pending_.faxes.begin(), pending_.faxes.end(),
                                 [number](const PendingFax& f) { return f.number == number; });
    if (it == pending_.faxes.end()) {
        return fmt::format("error fax {} waits no more", number);
    }
    const PendingFax fax = *it;
    // Both a false return and an exception leave the fax in the list, so its page count is asked
    // again.
    try {
        // Written once: a record that reached the table before a crash is not written again.
        if (!context_->store.HasFaxRecord(fax.number) &&
            !context_->store.WriteFaxRecordNumbered(
                fax.number, context_->config.Get(kOperatorOnDuty), fax.seconds, pages.pages)) {
            return fmt::format("error fax {} not recorded: ENTERFAX is busy; it waits", fax.number);
        }
    } catch (const std::exception& e) {
        return fmt::format("error fax {} not recorded: {}; it waits", fax.number, e.what());
    }
    // Removed and saved only after the record exists. A crash in between asks again about a fax
    // whose record HasFaxRecord then keeps from being written twice.
    pending_.faxes.erase(it);
    SaveLocked();
    return fmt::format("ok fax {} pages {} sum {}", fax.number, pages.pages,
                       MoneyReceiptText(pages.sum));
}

void HandOverModule::RegisterDesk(DeskRegistry& desk) {
    desk.Headless("answer-fax",
                  [this](std::string_view, const std::vector<std::string>& args,
                         HeadlessDesk& headless) -> std::vector<std::string> {
                      // Exactly one argument: the text typed as the page count.
                      if (args.size() != 1) {
                          return {"error answer-fax PAGES"};
                      }
                      std::optional<std::string> refused;
                      // The scripted answer types args[0] and applies it as "Применить" would; a
                      // refusal's text is kept, and the dialog is reported as not accepted.
                      headless.Answers().Register<PageCountModel>([&](PageCountModel& dialog) {
                          dialog.pagesText = args[0];
                          if (auto problem = dialog.Apply()) {
                              refused = problem->text;
                              return false;
                          }
                          return true;
                      });
                      const std::string answer = AskPageCount(headless.Dialogs());
                      // A refusal replaces AskPageCount's own answer with "error " followed by the
                      // refusal's text.
                      if (refused) {
                          return {"error " + *refused};
                      }
                      return {answer};
                  });
}

}  // namespace miradel
