// The main window's commands on the office: the facts its guards look at, the cash window,
// the collection, the fiscal menu, the controller commands and the booth settings.
#include <chrono>
#include <future>

#include "app/office/OfficeCore.h"
#include "app/options/MainOptionsFile.h"
#include "app/options/MainOptionsModel.h"
#include "common/BoothCodes.h"

namespace miradel {

using namespace appcfg;

GuardFacts Office::Facts() {
    GuardFacts facts;
    facts.administrator = notAdministrator_ == 0;
    facts.autonomous = Autonomous();
    facts.booths = Snapshots();
    return facts;
}

MenuSetup Office::Menus() const {
    return core_ ? core_->menus : MenuSetup{};
}

LoginResult Office::RunLogin() {
    if (!core_) {
        return {};
    }
    const LoginResult result = LoginProcedure();
    core_->Log().LogEvent(OperatorLogEvent::kOperatorLogin);
    return result;
}

bool Office::ZReportCommand() {
    return shelf_.Need<FiscalCommands>().ZReportCommand(host_.prompt);
}

int Office::ApplyBoothSettings(int panel, const BoothSettingsOutcome& outcome) {
    OfficeCore& c = *core_;
    if (outcome.aroundChanged) {
        c.config.Set(kAroundPanel, outcome.aroundPanel);
    }
    c.config.MarkDirty();
    const BoothFactory& factory = shelf_.Need<BoothFactory>();
    OnEngine([&c, &factory, panel, &outcome] {
        c.booths.at(panel).reset();  // the old booth lets go of its panel first
        c.booths[panel] = factory.Create(outcome.kind, panel, outcome.boothNumber, *c.env);
        RebuildKabinImage(c.booths, c.kabin);
    });
    return WindowWidth();
}

int Office::WindowWidth() const {
    return MainWindowWidth(core_->kabin.Copy());
}

int32_t Office::AroundPanel() {
    return core_->config.Get(kAroundPanel);
}

void Office::MainOptionsApplied(const AppConfigData& opened, const MainOptionsModel& window,
                                const MainOptionsSave& save) {
    if (!save.written) {
        return;  // no app.cfg: the changes are dropped with the window
    }
    OfficeCore& c = *core_;
    const AppConfigData typed = window.Apply(opened).config;
    c.config.Modify([&](AppConfigData& d) {
        const AppConfigData now = d;
        d = window.Apply(now).config;
        for (I32 counter : {kNextBoothReceipt, kNextIncomingFax, kNextOrderReceipt}) {
            if (typed.Get(counter) == opened.Get(counter)) {
                d.Set(counter, now.Get(counter));  // untouched: the booths' count goes on
            }
        }
    });
    c.config.MarkDirty();  // app.cfg on disk gets the counters back within half a second
    OnEngine([] {});       // a receipt counter the operator typed joins the money journal
    shelf_.Need<FiscalFlags>().protocolOn = save.outcome.fiscalProtocol;
    c.menus.remoteAround = save.outcome.remoteAround;
    if (save.outcome.appLogSwitchedOn) {
        AppendAppLogSwitchOn(workDir_ / "app.log", host_.clock.Now());
    }
}

TDMInfo& Office::Store() {
    return *core_->dm;
}

TRFTOR& Office::TariffEngine() {
    return *core_->tariffEngine;
}

void Office::RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) {
    OnEngine(
        [this, panel, event, argument] { core_->router.RaiseBoothEvent(panel, event, argument); });
}

}  // namespace miradel
