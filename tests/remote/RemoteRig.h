/*
 * Runs a RemoteServer and RemoteStation for tests: the constructor binds to loopback on
 * system-chosen ports and offers FakeAroundControl unless told not to. It then resets the config
 * with remote-around on, starts the engine thread, creates the server and then the station, and
 * starts listening. Every server event is posted to the engine, run against the station, and
 * counted under a mutex. WaitUntil rechecks its condition each time that count moves. OnEngine
 * runs a lambda on the engine thread and blocks for its result, so tests read station and control
 * state on that thread.
 */
#pragma once
// The remote station's server on free ports of 127.0.0.1 with its station on a real engine
// thread, a stand-in for the dial-around's control, and the upload time-out on virtual time.
// Every wait is for a condition, with a deadline that only ends a hung test.
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "RemoteClient.h"
#include "common/Clock.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/Scheduler.h"
#include "common/ServiceShelf.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteStation.h"
#include "state/AppConfig.h"
#include "support/TempDir.h"

namespace miradel::testing {

// Bounds every wait in the rig and its tests; reaching it only fails a test that hung.
inline constexpr auto kDeadline = std::chrono::seconds(20);

// The dial-around as the server sees it (engine thread only).
class FakeAroundControl final : public DialAroundRemoteControl {
  public:
    // Each call flips the run and returns the new state, so two "S" commands start and then stop
    // it.
    bool StartOrStopRun() override {
        ++startStops;
        runGoing = !runGoing;
        return runGoing;
    }
    // Records the name and returns soundLoads whatever the name is.
    bool LoadMessageSound(const std::string& fileName) override {
        loaded.push_back(fileName);
        return soundLoads;
    }
    // Refused while the run goes; otherwise rebuilt when the file holds a digit.
    bool RebuildListFrom(const std::string& path) override {
        // The whole file is read in binary, so CR LF stays in the recorded text, and an unreadable
        // file gives empty text. The text is recorded even when the rebuild is refused.
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rebuiltFrom.push_back(text);
        return !runGoing && text.find_first_of("0123456789") != std::string::npos;
    }
    // A fixed text, so tests can look for it in what a client hears.
    std::string StatisticsMessage() const override { return "A:3:1:0:0:14.12.2026:"; }
    bool RunGoing() const override { return runGoing; }
    bool RemoteModeOn() const override { return remoteMode; }

    // These fields are touched through OnEngine, on the engine thread, as the comment on the class
    // requires.
    int startStops = 0;
    bool runGoing = false;
    bool remoteMode = true;
    bool soundLoads = true;
    std::vector<std::string> loaded;
    std::vector<std::string> rebuiltFrom;
};

class RemoteRig {
  public:
    // The settings arrive by value, and the address and ports are overridden so port 0 lets the
    // system choose free ports. timers is built from virtualClock, which is declared before it and
    // so constructed first.
    explicit RemoteRig(RemoteSettings settings = {}, bool withControl = true)
        : timers(virtualClock) {
        settings.bindAddress = "127.0.0.1";
        settings.commandPort = 0;
        settings.streamPort = 0;
        if (withControl) {
            // Without this offer the station finds no dial-around, and commands are answered as
            // refused.
            shelf.Offer<DialAroundRemoteControl>(control);
        }
        // Resetting to defaults first makes every rig start from the same config.
        config.Modify([](AppConfigData& d) {
            d = AppConfigData::Defaults();
            d.Set(appcfg::kRemoteAround, true);
        });
        // The engine runs before the server exists, so events posted from the network thread have
        // a thread to run on.
        engine.Start();
        server = std::make_unique<RemoteServer>(
            settings, timers,
            [this] {
                return config.Read(
                    [](const AppConfigData& d) { return d.Get(appcfg::kRemoteStationAddress); });
            },
            [this](std::function<void(RemoteStation&)> event) {
                // The handler dereferences station, which is created only after the server, so the
                // server must not start before it.
                engine.Post([this, event = std::move(event)] {
                    event(*station);
                    std::lock_guard lock(mutex_);
                    ++events_;
                    changed_.notify_all();
                });
            });
        // Built from *server, so it comes after the server; Start is called only once the station
        // is ready.
        station = std::make_unique<RemoteStation>(
            RemoteStationParts{dir.path(), *server, shelf, config, label, prompt, log});
        // Start returns an empty text when both ports are listening.
        EXPECT_TRUE(server->Start().empty());
    }
    // The network side is stopped before the engine that runs its events.
    ~RemoteRig() {
        server->Stop();
        engine.Stop();
    }

    // Runs `work` on the engine thread and returns its result.
    template <class Work>
    auto OnEngine(Work work) {
        // The posted lambda holds the task by reference, which works because result.get() blocks
        // until the task has run. An exception from work is rethrown by get.
        std::packaged_task<decltype(work())()> task(std::move(work));
        auto result = task.get_future();
        engine.Post([&task] { task(); });
        return result.get();
    }
    // Waits until `done` (looked at on the engine thread) holds; false only when it never did.
    bool WaitUntil(const std::function<bool()>& done) {
        // The event count is taken before the condition is checked, so an event that runs during
        // the check makes the count differ and the wait returns at once. The result is false only
        // when the deadline passes with no new event.
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        for (;;) {
            std::unique_lock lock(mutex_);
            const uint64_t seen = events_;
            lock.unlock();
            if (OnEngine(done)) {
                return true;
            }
            lock.lock();
            if (!changed_.wait_until(lock, deadline, [&] { return events_ != seen; })) {
                return false;
            }
        }
    }
    bool WaitRegistered(bool registered) {
        return WaitUntil([&] { return station->Registered().has_value() == registered; });
    }
    // BytesRead is a running total over all connections, so tests wait for the cumulative count of
    // what they sent.
    bool WaitBytesRead(uint64_t bytes) {
        return WaitUntil([&] { return station->BytesRead() >= bytes; });
    }

    remote::CommandChannel Connect() {
        std::string error;
        auto channel = remote::CommandChannel::Connect("127.0.0.1", server->CommandPort(), error);
        EXPECT_TRUE(channel.has_value()) << error;
        return std::move(*channel);
    }
    // Sends the bytes to the stream port and returns an error text, which is empty on success.
    std::string Upload(const std::string& bytes) {
        return remote::Upload("127.0.0.1", server->StreamPort(),
                              std::vector<uint8_t>(bytes.begin(), bytes.end()), kDeadline);
    }
    // tmp.dat in the working folder is where a received upload is saved.
    std::string UploadFile() const {
        std::ifstream in(dir / "tmp.dat", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Seeding tmp.dat lets a test tell whether an upload replaced it.
    void WriteUploadFile(const std::string& text) const {
        std::ofstream(dir / "tmp.dat", std::ios::binary) << text;
    }

    TempDir dir;
    VirtualClock virtualClock;
    VirtualScheduler timers;  // the upload's idle time-out
    RealScheduler engine;
    AppConfig config;
    ServiceShelf shelf;
    FakeAroundControl control;
    RemoteLabelModel label;
    ScriptedPrompt prompt;
    RecordingOperatorLog log;
    std::unique_ptr<RemoteServer> server;
    // Declared after server, so it is destroyed before the server it was built from.
    std::unique_ptr<RemoteStation> station;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Counts server events the engine has run; guarded by mutex_ and announced through changed_.
    uint64_t events_ = 0;
};

// What arrives on `channel` until it holds `wanted` (or the deadline, or the channel closed).
inline std::string ReadUntil(remote::CommandChannel& channel, const std::string& wanted) {
    // Collects reads until `wanted` appears, the deadline passes, or an empty read reports the
    // peer closed. A read with no value adds nothing. The result can hold more than `wanted`.
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (seen.find(wanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        const auto read = channel.Read(left);
        if (read && read->empty()) {
            break;
        }
        seen += read.value_or("");
    }
    return seen;
}

}  // namespace miradel::testing
