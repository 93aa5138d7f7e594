/*
 * Chooses a fiscal worker from the receipt-device setting, loads its driver plug-in, builds the
 * worker and runs it on a dedicated FiscalThread or, when a scheduler is given, on a
 * FiscalWorkerRunner stepped by that scheduler. Start must run before the other calls matter:
 * until then Stopped() is true, Running() false and M130ConnectionOpen() false. Every start
 * failure after the device check goes through Fail, so the flags and the link-failure callback
 * always agree with the returned error.
 */
#include "printing/FiscalPipeline.h"

#include <utility>

#include "printing/FiscalCommands.h"
#include "printing/FiscalPlugin.h"
#include "printing/FiscalSettings.h"
#include "printing/M114F.h"
#include "printing/ThreadPrintCheck.h"

namespace miradel {

FiscalPipeline::FiscalPipeline(Dependencies deps) : deps_(std::move(deps)) {}

FiscalPipeline::~FiscalPipeline() {
    Stop();
    // Runner and thread are reset explicitly so that neither outlives worker_, which they hold by
    // reference.
    runner_.reset();  // before the worker it steps
    thread_.reset();
}

FiscalPipeline::StartResult FiscalPipeline::Fail(std::string text) {
    // Raised before the callback runs, so the callback already sees the failed link.
    deps_.flags.linkFailed = true;
    if (deps_.onLinkFailure) {
        deps_.onLinkFailure();
    }
    return {false, std::move(text)};
}

FiscalPipeline::StartResult FiscalPipeline::Start() {
    // A second Start after a successful one does nothing and reports success again.
    if (worker_) {
        return {true, {}};
    }
    const int32_t device = deps_.config.Get(appcfg::kReceiptDevice);
    if (device != kMercury130 && device != kMercury114) {
        // started is false and error is empty, so the main window shows nothing.
        return {};  // receipts go to the receipt printer
    }
    deps_.flags.protocolOn = deps_.config.Get(appcfg::kFiscalProtocol);
    const int comPort = deps_.config.Get(appcfg::kComPortFiscal);
    // On a thread of its own the worker may wait inside a step; on the caller's scheduler only
    // as the caller says.
    std::function<bool(int64_t)> pause = deps_.pauseOnScheduler;
    if (!deps_.scheduler) {
        // thread_ is still null while the worker is being built, so a pause requested before the
        // thread starts returns false. Capturing this relies on the pipeline owning, and so
        // outliving, the worker.
        pause = [this](int64_t ms) { return thread_ && thread_->Pause(ms); };
    }
    const FiscalWorkerContext context{deps_.queue, deps_.flags, deps_.protocol, deps_.clock,
                                      std::move(pause)};

    std::string why;
    // The driver setting is read under a different key for each model, e.g. kM130Key for device
    // kMercury130; why receives the reason for a failure.
    const auto setting =
        ReadFiscalDriverSetting(deps_.workDir, device == kMercury130 ? kM130Key : kM114Key, why);
    if (!setting) {
        return Fail(std::string(kPortOpenFailed) + "\n" + why);
    }
    const FiscalHostInfo host{deps_.workDir, setting->options};
    try {
        if (device == kMercury130) {
            M130PluginLoad load = LoadM130Plugin(setting->library, host);
            if (!load.driver) {
                return Fail(std::string(kPortOpenFailed) + "\n" + load.error);
            }
            auto worker = std::make_unique<PrintCheck>(context, std::move(load.driver),
                                                       deps_.prompt, comPort);
            m130_ = worker.get();
            worker_ = std::move(worker);
        } else {
            M114PluginLoad load = LoadM114Plugin(setting->library, host);
            if (!load.component) {
                return Fail(std::string(kPortOpenFailed) + "\n" + load.error);
            }
            worker_ = std::make_unique<M114F>(context, std::move(load.component), deps_.prompt,
                                              comPort, deps_.config.Get(appcfg::kFiscalPassword));
        }
    } catch (const FiscalStartError& error) {
        // Keeps m130_ null after any failed start, so M130ConnectionOpen() stays false.
        m130_ = nullptr;
        return Fail(error.what());
    }

    // Exactly one of runner_ and thread_ is created, which lets RequestStop, Stopped and Stop
    // choose by testing for it.
    if (deps_.scheduler) {
        runner_ = std::make_unique<FiscalWorkerRunner>(*deps_.scheduler, *worker_);
        runner_->Start();
    } else {
        thread_ = std::make_unique<FiscalThread>(*worker_);
        thread_->Start();
    }
    // Set only once the worker is actually running; Running() also requires that it has not
    // finished.
    deps_.flags.workerRunning = true;
    return {true, {}};
}

bool FiscalPipeline::Running() const {
    return deps_.flags.workerRunning && !Stopped();
}

bool FiscalPipeline::M130ConnectionOpen() const {
    return m130_ && m130_->ConnectionOpen();
}

void FiscalPipeline::RequestStop() {
    if (thread_) {
        thread_->RequestStop();
    } else if (runner_) {
        runner_->RequestStop();
    }
}

bool FiscalPipeline::Stopped() const {
    if (thread_) {
        return thread_->Finished();
    }
    if (runner_) {
        return runner_->Finished();
    }
    // Nothing was ever started, which counts as stopped.
    return true;
}

// Only the thread branch waits. With a scheduler the stop completes later, so callers must check
// Stopped().
void FiscalPipeline::Stop() {
    if (thread_) {
        thread_->Stop();
    } else if (runner_) {
        // A scheduler of the caller's: it runs the worker's end when it next runs.
        runner_->RequestStop();
    }
}

}  // namespace miradel
