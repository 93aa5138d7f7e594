#pragma once
// The dial-around run: start and stop, the list in memory with its cursor, each attempt made
// durable through the money ledger, the run counters in app.cfg, the message sound, the
// notices for the remote station, and the forming of the list from a file. It is the run the
// dial-around booth works for (DialAroundRun) and what the remote station's server drives
// (DialAroundRemoteControl).
//
// Threads: the booth's calls, start and stop run on the engine thread; forming the list runs
// on the caller's thread and is refused while a run is on (a lock keeps it apart from a start).

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "booths/around/DialAroundRun.h"
#include "common/Clock.h"
#include "common/LedgerPort.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ServiceShelf.h"
#include "remote/ports/RemoteStationPorts.h"
#include "services/around/DialAroundCursor.h"
#include "sound/SoundImage.h"
#include "sound/SoundPlayer.h"
#include "state/AppConfig.h"
#include "store/TDMInfo.h"

namespace miradel {

struct DialAroundDeps {
    std::filesystem::path workDir;
    const Clock& clock;
    AppConfig& config;
    TDMInfo& store;
    LedgerPort& ledger;
    OperatorLogSink& log;
    OperatorPrompt& prompt;
    SoundPlayer& sound;
    const ServiceShelf& shelf;  // the remote station's notice sink, when there is one
    // The office is autonomous (or its register failed, or it stopped): no run starts.
    std::function<bool()> autonomous;
    // A run started: wake the 100 ms tick.
    std::function<void()> runStarted;
    // Runs work on the engine thread and commits what it staged (a retried row).
    std::function<void(const std::function<void()>&)> onEngine;
};

// The run's counters and the list's date, as " Информация" shows them.
struct DialAroundStatistics {
    int32_t tableSize = 0;  // "Требуется обзвонить"
    int16_t pass = 0;
    int32_t attempts = 0;
    int32_t successes = 0;
    std::string tableDate;

    friend bool operator==(const DialAroundStatistics&, const DialAroundStatistics&) = default;
};

enum class StartStopResult { kStarted, kStopped, kRefused };

struct StartStopOutcome {
    StartStopResult result = StartStopResult::kRefused;
    std::optional<PromptRequest> message;  // what the operator is shown
};

struct FormOutcome {
    int32_t count = 0;     // numbers listed; 0 when the list was not formed
    bool refused = false;  // the run is going: nothing was touched
    std::optional<PromptRequest> message;
};

class DialAroundService final : public DialAroundRun, public DialAroundRemoteControl {
  public:
    explicit DialAroundService(DialAroundDeps deps);

    // "Старт/Стоп обзвона" (engine thread).
    StartStopOutcome StartOrStop();
    // Stops a run that is going (the office closes, the remote station left); engine thread.
    void StopRun();
    // "Формирование таблицы": the list from a text file.
    FormOutcome FormList(const std::filesystem::path& file);
    // "Проверка звука": the message file by name, played once without waiting. The error is
    // the file's; with a working file, the device's note when no device plays it.
    std::optional<PromptRequest> SoundCheck(const std::filesystem::path& file);

    DialAroundStatistics Statistics() const;
    // Grows with every change " Информация" shows.
    uint64_t Version() const { return version_.load(); }
    void SetTestMode(bool on) { testMode_ = on; }
    std::filesystem::path MessageFile() const;

    // DialAroundRun (the booth, engine thread).
    bool RunOn() const override { return running_.load(); }
    bool TestMode() const override { return testMode_.load(); }
    int32_t NextNumber() override;
    void RecordAttempt(int32_t messageSeconds) override;
    void SetLastRecorded(int32_t number) override;
    void PlayMessage() override;
    void StopMessage() override;
    bool TryPlaySilent() override;
    void Notice(std::string_view text) override;

    // DialAroundRemoteControl (engine thread).
    bool StartOrStopRun() override;
    bool LoadMessageSound(const std::string& fileName) override;
    bool RebuildListFrom(const std::string& path) override;
    std::string StatisticsMessage() const override;
    bool RunGoing() const override { return RunOn(); }
    bool RemoteModeOn() const override;

  private:
    DialAroundCounters ReadCounters() const;
    void WriteCounters(const DialAroundCounters& counters);
    // The counters raised to what the list's records show (they lag after a kill).
    void CatchUpWithTheList(DialAroundCounters& counters) const;
    // The row made durable with the movement under way; a row the store refuses is asked
    // about (retry or give up) without holding the engine.
    void StageWithRetry(JournalRecord record);
    void EndRun();
    std::optional<PromptRequest> Shown(std::string_view text, std::string_view caption,
                                       PromptIcon icon) const;

    DialAroundDeps d_;
    std::mutex listMutex_;  // forming the list against a run's start
    std::atomic<bool> running_{false};
    std::atomic<bool> testMode_{false};
    std::atomic<uint64_t> version_{0};
    DialAroundCursor cursor_;  // engine thread, while a run is on
    std::vector<uint8_t> message_;
};

}  // namespace miradel
