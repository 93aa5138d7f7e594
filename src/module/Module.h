#pragma once
// A part of the office that owns one subsystem's life. The office is a list of modules
// (OfficeModules); each takes part in every stage of the office's life in the list's order
// (the shut-down in reverse), and reaches the rest only through its ModuleContext and the
// services others offer on the shelf.
//
// Threads: Open, Load, FirstTick, MainTick, RegisterDesk, Stop and Finish are called on the
// window thread (the office's caller); Shutdown on the engine thread. Work on booths or lines
// goes through ModuleContext::onEngine.
#include <optional>
#include <string_view>

#include "module/DeskRegistry.h"
#include "module/ModuleContext.h"
#include "state/LoadError.h"

namespace miradel {

// What a module's first stage sees: the office before its store and money ledger exist.
struct ModuleBasics {
    const std::filesystem::path& workDir;
    const Clock& clock;
    OperatorPrompt& prompt;
    AppConfig& config;  // the defaults until app.cfg is loaded
    ServiceShelf& shelf;
};

// Why the office stops: "Выход" (questions may still be asked, printing may be waited for), a
// signal (nothing is asked), or the last step of either (threads end, window thread).
enum class StopReason { kExit, kSignal, kShutdown };

class Module {
  public:
    virtual ~Module() = default;
    virtual std::string_view Name() const = 0;

    // The first stage, before the office loads the files every part shares: what the rest
    // writes to from the first line of the start-up on (the operator log).
    virtual void Open(ModuleBasics& /*basics*/) {}
    // Start-up: the module's files and objects; an error ends the process with its text.
    // Offer the services others use here (ServiceShelf::Offer).
    virtual std::optional<LoadError> Load(ModuleContext& context) = 0;
    // The first tick of the main timer, once the operator logged in and the controller link
    // started. False stops the start-up here (a line whose port is missing).
    virtual bool FirstTick(ModuleContext& /*context*/) { return true; }
    // Every tick of the main timer (once a second, window thread), before the first tick's
    // work too. False: the office does nothing more this tick (the link went autonomous).
    virtual bool MainTick(ModuleContext& /*context*/) { return true; }
    // The module's menu commands (and so its windows) and its headless words.
    virtual void RegisterDesk(DeskRegistry& /*desk*/) {}
    // The way out, in the reverse of the list's order: what must end before the state files
    // are written for the last time, and (kShutdown) the module's threads.
    virtual void Stop(ModuleContext& /*context*/, StopReason /*reason*/) {}
    // The way out (kExit, kSignal), once every module has stopped and the lines are quiet, in
    // the reverse of the list's order: what is queued is seen out (the fiscal register prints
    // what waits) before the last save.
    virtual void Finish(ModuleContext& /*context*/, StopReason /*reason*/) {}
    // Engine thread, after the booths are gone: let go of lines and withdraw services.
    virtual void Shutdown(ModuleContext& /*context*/) {}
};

}  // namespace miradel
