#pragma once
// The booths' life: their services and kinds, kabin.cfg and the money journal at start-up
// (the journal's state over the state files, the talks a stop cut short billed, every booth
// restored with its turn), the one-second tick, and on the first tick the restored booths'
// lines connected and the till reconciled with their advances. The booths themselves sit in
// the office's BoothArray (engine thread), where the desk's operations reach them.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/wiring/AdvanceDialogActions.h"
#include "app/wiring/BoothBuilder.h"
#include "app/wiring/BoothWiring.h"
#include "app/wiring/ledger/LedgerAdapters.h"
#include "app/wiring/ledger/MoneyLedger.h"
#include "booths/BoothFactory.h"
#include "booths/BoothServices.h"
#include "booths/NullBoothServices.h"
#include "controller/PeriodicTask.h"
#include "module/Module.h"

namespace miradel {

inline constexpr const char* kMainTimerFailed = "Error Set Main Timer Task!";
inline constexpr const char* kSecondTickFailed = "Ошибка 1с таймера!";

// What the office hears of the booths' second (engine thread): every second, and once the
// booths were ticked, so it can tell the panels.
struct BoothTickHooks {
    std::function<void()> everySecond;
    std::function<void()> ticked;
};

// kassa.dat as a power cut left it: there, but cut short. The office offers it when so; the
// money journal's till replaces the file, and without one the start-up stops with `error`.
struct KassaCutShort {
    LoadError error;
};

// The booths a start-up restored with their advances, and the sum of those advances.
struct RestoredBooths {
    std::array<bool, kBoothCount> marks{};
    int32_t total = 0;
};

class BoothsModule final : public Module {
  public:
    std::string_view Name() const override { return "booths"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    bool FirstTick(ModuleContext& context) override;
    void Stop(ModuleContext& context, StopReason reason) override;
    void Shutdown(ModuleContext& context) override;

  private:
    // Start-up: the journal's state over the state files, and the talks a crash interrupted
    // billed for the seconds recorded. Engine thread.
    // `tillTaken`: the journal had the till, and the kassa image is its.
    std::optional<LoadError> RecoverMoney(bool& kabinOpened, bool& tillTaken);
    void BillInterruptedTalk(const RunningCall& call);
    // Start-up: what a resumed booth's turn held, from the money journal and the call table
    // (with the talks just billed, whose rows are not written yet). Engine thread.
    std::optional<TurnHistory> TurnOf(int panel, const BoothSlotRecord& record);
    void SecondTick();

    ModuleContext* context_ = nullptr;
    // The office's ledger itself: the module recovers what it holds at start-up and commits
    // the booths' second.
    MoneyLedger* ledger_ = nullptr;
    std::unique_ptr<JournalCallRecords> calls_;
    std::unique_ptr<NotedOutbound> outbound_;
    NoDialog noDialog_;
    std::unique_ptr<BoothServices> services_;
    std::unique_ptr<AdvanceDialogActions> actions_;
    BoothFactory factory_;
    RestoredBooths restored_;
    // The talks a crash interrupted, billed at start-up, with their receipt numbers, by panel.
    std::array<std::vector<std::pair<int32_t, InfoKabin>>, kBoothCount> interruptedCalls_;
    std::atomic<bool> ticking_{false};
    std::unique_ptr<PeriodicTask> secondTick_;
};

}  // namespace miradel
