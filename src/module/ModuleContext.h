#pragma once
// What a module reaches of the office: the clock, the engine's scheduler, the money ledger,
// the store, the printers, the operator log, the operator's prompts, app.cfg and the services
// other modules offer. Nothing else: a module never sees the office itself.
#include <filesystem>
#include <functional>
#include <string>

#include "app/wiring/ledger/MoneyLedger.h"
#include "common/Clock.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/Scheduler.h"
#include "common/ServiceShelf.h"
#include "printing/PrintQueue.h"
#include "printing/raw/PrintJobQueue.h"
#include "state/AppConfig.h"
#include "store/TDMInfo.h"

namespace miradel {

// The ledger modules stage rows and note money moves through (stage, note, act once durable).
// One name for it here, so a narrower port below the domain libraries can take its place.
using ModuleLedger = MoneyLedger;

struct ModuleContext {
    const std::filesystem::path& workDir;
    const Clock& clock;
    // The engine thread's scheduler: every booth and line operation runs there.
    Scheduler& engine;
    ModuleLedger& ledger;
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

    // The printers, once the module that owns them has loaded; null before, or without one.
    PrintJobQueue* ReceiptPrinter() const { return shelf.Find<PrintJobQueue>(); }
    PrintQueue* FiscalQueue() const { return shelf.Find<PrintQueue>(); }
    void Note(const std::string& text) const {
        if (note) {
            note(text);
        }
    }
};

}  // namespace miradel
