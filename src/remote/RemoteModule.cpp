/*
 * Loads the remote settings and always offers the label model. Only when the station is enabled
 * does it build the server and the station and route server events through the engine thread to
 * the station. It then starts listening and offers the station and the server on the shelf. Stop
 * halts the server only on shutdown, and Shutdown withdraws the notice sink.
 */
#include "remote/RemoteModule.h"

namespace miradel {

std::optional<LoadError> RemoteModule::Load(ModuleContext& context) {
    const RemoteSettings settings = LoadRemoteSettings(context.workDir);
    for (const std::string& problem : settings.problems) {
        context.Note("Ошибка в " + problem);
    }
    context.shelf.Offer(label_);
    if (!settings.enabled) {
        return std::nullopt;
    }
    // Each event runs on the engine thread as an operation of its own (committed like any
    // other), and only while the station is there.
    auto target = std::make_shared<std::weak_ptr<RemoteStation>>();
    Scheduler& engine = context.engine;
    auto onEngine = context.onEngine;
    AppConfig& config = context.config;
    server_ = std::make_unique<RemoteServer>(
        settings, engine,
        [&config] {
            return config.Read(
                [](const AppConfigData& d) { return d.Get(appcfg::kRemoteStationAddress); });
        },
        [target, &engine, onEngine](std::function<void(RemoteStation&)> event) {
            engine.Post([target, onEngine, event = std::move(event)] {
                if (auto station = target->lock()) {
                    onEngine([&] { event(*station); });
                }
            });
        });
    station_ = std::make_shared<RemoteStation>(
        RemoteStationParts{context.workDir, *server_, context.shelf, context.config, label_,
                           context.prompt, context.operatorLog});
    *target = station_;
    // Bind problems are noted and shown on the label, but the module still loads; a channel that
    // failed to bind is simply not listening.
    for (const std::string& problem : server_->Start()) {
        context.Note(problem);
        label_.SetStatus(problem);
    }
    context.shelf.Offer<RemoteNoticeSink>(*station_);
    context.shelf.Offer(*server_);
    return std::nullopt;
}

void RemoteModule::Stop(ModuleContext&, StopReason reason) {
    if (reason == StopReason::kShutdown && server_) {
        server_->Stop();
    }
}

void RemoteModule::Shutdown(ModuleContext& context) {
    context.shelf.Withdraw<RemoteNoticeSink>();
}

}  // namespace miradel
