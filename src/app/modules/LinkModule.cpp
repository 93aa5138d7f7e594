#include "app/modules/LinkModule.h"

#include "app/log/OperatorLog.h"
#include "app/wiring/StateIndicator.h"
#include "booths/around/DialAroundRun.h"
#include "peripherals/LcdTerminal.h"
#include "state/AppConfigFields.h"

namespace miradel {

std::optional<LoadError> LinkModule::Load(ModuleContext& context) {
    context_ = &context;
    ServiceShelf& shelf = context.shelf;
    port_ = shelf.Need<ControllerPortFactory>().make(context.config.Get(appcfg::kComPortApp));
    exchange_ = std::make_unique<ControllerExchange>(ControllerExchange::Dependencies{
        context.engine, *port_, shelf.Need<BoothEventSink>(), shelf.Need<StateIndicator>(),
        shelf.Need<OperatorLog>(), context.prompt, debug_,
        // The dial-around booth's tick: its panel, and whether its run is on.
        [&context] { return static_cast<int>(context.config.Get(appcfg::kAroundPanel)); },
        [&shelf] {
            const DialAroundRun* run = shelf.Find<DialAroundRun>();
            return run != nullptr && run->RunOn();
        },
        [&shelf] {
            // The LCD line's frame builder takes the exchange's turn, when there is a line.
            LcdTerminal* lcd = shelf.Find<LcdTerminal>();
            return lcd != nullptr && lcd->BuilderTurn();
        }});
    line_ = std::make_unique<ExchangeLine>(*exchange_);
    shelf.Offer<ControllerExchange>(*exchange_);
    shelf.Offer<ControllerLine>(*line_);
    shelf.Offer<ExchangeLine>(*line_);  // the desk holds the commands of an unsaved movement
    shelf.Offer<ExchangeDebugView>(debug_);
    shelf.Offer<LinkDebugServices>(*this);
    return std::nullopt;
}

bool LinkModule::FirstTick(ModuleContext& context) {
    bool started = false;
    context.onEngine([this, &started] { started = exchange_->StartExchange(); });
    return started;  // the port is missing: the office stays inert in phase 1
}

void LinkModule::Stop(ModuleContext& /*context*/, StopReason /*reason*/) {
    if (exchange_) {
        exchange_->SetApplicationRunning(false);
        exchange_->StopTimers();
    }
}

void LinkModule::Shutdown(ModuleContext& /*context*/) {
    debugModel_.reset();
    line_.reset();
    exchange_.reset();
}

ControllerDebugModel& LinkModule::DebugModel() {
    if (!debugModel_) {
        debugModel_ = std::make_unique<ControllerDebugModel>(context_->engine, *exchange_, debug_,
                                                             context_->shelf.Need<BoothRouter>());
    }
    return *debugModel_;
}

void LinkModule::PostToEngine(std::function<void()> work) {
    context_->engine.Post(std::move(work));
}

void LinkModule::RegisterDesk(DeskRegistry& desk) {
    // "Восстановить связь": the link back from autonomous mode and "Норма"; a port that still
    // cannot be opened leaves the office autonomous, and says so.
    desk.Command(MenuCommand::kRestoreLink, [this](WindowOpener&) {
        bool restored = false;
        context_->onEngine([this, &restored] { restored = exchange_->RestoreLink(); });
        if (restored) {
            context_->shelf.Need<StateIndicator>().ShowProgramState(kStateNormalText,
                                                                    StateColour::Black, false);
        }
        return true;
    });
    // "Снять вызов": the controller's call signal cancelled.
    desk.Command(MenuCommand::kDropCall, [this](WindowOpener&) {
        line_->CancelCall();
        return true;
    });
}

}  // namespace miradel
