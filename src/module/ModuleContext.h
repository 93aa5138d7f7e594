#pragma once
// What a module reaches of the office: the clock, the engine's scheduler, the money ledger,
// the store, the printers, the operator log, the operator's prompts, app.cfg and the services
// other modules offer. Nothing else: a module never sees the office itself.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "common/Clock.h"
#include "common/LedgerPort.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/Scheduler.h"
#include "common/ServiceShelf.h"
#include "common/StopRequest.h"
#include "module/WindowRoute.h"
#include "printing/PrintQueue.h"
#include "printing/raw/PrintJobQueue.h"
#include "state/AppConfig.h"
#include "store/TDMInfo.h"

namespace miradel {

struct ModuleContext {
    const std::filesystem::path& workDir;
    const Clock& clock;
    // The engine thread's scheduler: every booth and line operation runs there.
    Scheduler& engine;
    // The money ledger as modules move money through it: stage the rows, note the movements,
    // act once they are durable. The office commits them at the end of each engine operation.
    LedgerPort& ledger;
    TDMInfo& store;
    OperatorLogSink& operatorLog;
    OperatorPrompt& prompt;
    AppConfig& config;
    ServiceShelf& shelf;
    // A warning for the engineer that needs no answer.
    std::function<void(const std::string&)> note;
    // Runs work on the engine thread and waits for it (here when already there); the money it
    // moved is committed before this returns.
    std::function<void(const std::function<void()>&)> onEngine;
    // The same without the commit: for looking at what the engine holds while the office
    // waits for it (the exit's wait for the terminals).
    std::function<void(const std::function<void()>&)> readOnEngine;
    // Called again and again while the window thread waits at the exit (the window keeps
    // painting and answering the printers' questions). Empty: a plain wait.
    std::function<void()> whileWaiting;
    // Requested by the program when a stop signal comes: an exit's wait ends at once and asks
    // nothing more. Null: nothing cuts a wait short.
    const StopRequest* stop = nullptr;
    // The windows the office opens on its own, outside any menu command (what the main tick
    // hands over, such as a received fax's page count): the main window's dialogs. Null in
    // headless mode and in tests, where a headless word opens such a window with its scripted
    // answer instead; what waits for it then waits.
    WindowOpener* windows = nullptr;

    // The printers, once the module that owns them has loaded; null before, or without one.
    PrintJobQueue* ReceiptPrinter() const { return shelf.Find<PrintJobQueue>(); }
    PrintQueue* FiscalQueue() const { return shelf.Find<PrintQueue>(); }
    void Note(const std::string& text) const {
        if (note) {
            note(text);
        }
    }
    bool StopRequested() const { return stop != nullptr && stop->Requested(); }
    // One step of an exit's wait: the window's events, then `span` of real time, cut short by
    // a stop signal when `stoppable`; true when a stop was requested.
    bool ExitWaitStep(std::chrono::milliseconds span, bool stoppable = true) const {
        if (whileWaiting) {
            whileWaiting();
        }
        if (stoppable && stop != nullptr) {
            return stop->WaitFor(span);
        }
        std::this_thread::sleep_for(span);
        return false;
    }
};

}  // namespace miradel
