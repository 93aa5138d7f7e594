/*
 * Builds a whole fiscal office for tests in a temporary folder with a virtual clock. The
 * constructor fills the config and writes fiscal.cfg naming both emulator plug-ins, and the
 * members wire a print queue, fiscal commands and a pipeline over shared flags, a protocol log, a
 * scripted prompt and recorders. A test pushes documents and runs the virtual scheduler. It then
 * reads the emulator's tape and state files, named by the device prefix, along with the recorded
 * job events, statuses and protocol rows. Tests call WriteState before Start so the emulator finds
 * that register state when the pipeline opens it.
 */
#pragma once
// An office's fiscal side in a temp folder, in virtual time, with the emulator plug-ins.

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "printing/FiscalCommands.h"
#include "printing/FiscalFlags.h"
#include "printing/FiscalPipeline.h"
#include "printing/FiscalProtocolLog.h"
#include "printing/PrintQueue.h"
#include "state/AppConfig.h"
#include "support/TempDir.h"

namespace miradel::testing {

// Returns an empty vector when the file cannot be opened, since getline fails at once; line ends
// are dropped.
inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The whole file as one string; a file that cannot be opened yields an empty string.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier contents; the temporary stream is flushed and closed at the end of the
// statement.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

// Position of each needle in the haystack, in order; npos for one not found after the last.
inline bool InOrder(const std::string& text, const std::vector<std::string>& needles) {
    // Each search starts just past the previous match, so the needles must appear in the given
    // order without overlapping: for "abc", {"a","c"} is true, while {"c","a"} finds "c" at 2,
    // then looks for "a" from 3 and returns false.
    std::size_t at = 0;
    for (const std::string& needle : needles) {
        at = text.find(needle, at);
        if (at == std::string::npos) {
            return false;
        }
        at += needle.size();
    }
    return true;
}

inline std::size_t Count(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    // Restarts one character after each hit, so overlapping matches count: Count("aaa", "aa") is
    // 2.
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// What the print-job journal would hear, as lines: "started 7 3", "done 7", "aside 7 ...",
// "requeued 7", "dropped 7".
class RecordingJobEvents final : public PrintJobEvents {
  public:
    void Started(int64_t job, int32_t count) override {
        Add("started " + std::to_string(job) + " " + std::to_string(count));
    }
    void Done(int64_t job) override { Add("done " + std::to_string(job)); }
    void SetAside(int64_t job, const std::string& error) override {
        Add("aside " + std::to_string(job) + " " + error);
    }
    void Requeued(int64_t job) override { Add("requeued " + std::to_string(job)); }
    void Dropped(int64_t job) override { Add("dropped " + std::to_string(job)); }

    std::vector<std::string> Lines() const {
        // Locked because the worker may report events from its own thread while the test reads; a
        // copy is returned so the caller reads it outside the lock.
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Every record of the document gets the job and, for a document re-offered at start-up, the
// resumed mark with the count the journal kept.
inline CheckQueue AsJob(CheckQueue document, int64_t job, bool resumed = false,
                        int32_t countBefore = -1) {
    // Drains the given queue into a fresh one in the order Pop yields, stamping each record; a
    // countBefore of -1 is the default, and the resumed-document tests pair it with the operator
    // being asked.
    CheckQueue marked;
    while (auto record = document.Pop()) {
        record->jobId = job;
        record->resumed = resumed;
        record->registerCountBefore = countBefore;
        marked.Push(std::move(record));
    }
    return marked;
}

struct FiscalTestEnv {
    // Only the device, port, protocol, feed and booth settings change from the defaults;
    // fiscal.cfg names both emulators by full path so either device finds its driver, and the
    // fallback is handed to the scripted prompt.
    explicit FiscalTestEnv(int device, PromptAnswer fallback = PromptAnswer::Cancel)
        : prompt(fallback) {
        config.Set(appcfg::kReceiptDevice, device);
        config.Set(appcfg::kComPortFiscal, 1);
        config.Set(appcfg::kFiscalProtocol, true);
        config.Set(appcfg::kFeedLines, 3);
        config.Set(appcfg::kFeedAndCut, true);
        config.Set(appcfg::kNextBoothReceipt, 77);
        WriteText(dir / "fiscal.cfg", std::string("# drivers\nm130f = ") + MIRADEL_EMU_M130F +
                                          "\nm114f = " + MIRADEL_EMU_M114F + "\n");
        // Job events go to the recorder from construction, so the first Started is captured.
        queue.SetJobEvents(&jobs);
    }

    std::filesystem::path Tape() const { return dir / (Prefix() + ".tape"); }
    std::string TapeText() const { return ReadText(Tape()); }
    void Control(const std::string& text) const { WriteText(dir / (Prefix() + ".ctl"), text); }
    std::string State() const { return ReadText(dir / (Prefix() + ".state")); }
    // The register as the office finds it at start-up (before Start).
    void WriteState(const std::string& text) const { WriteText(dir / (Prefix() + ".state"), text); }

    FiscalPipeline::StartResult Start() { return pipeline.Start(); }
    void Run(int64_t ms) { scheduler.RunFor(ms); }
    // Runs until the print queue is empty and the worker has had time for the last record.
    void Drain(int64_t limitMs = 120000) {
        // Steps in 100 ms slices and stops after the first slice that leaves the queue empty, then
        // gives 3000 ms more for the record the worker may still hold; with the default limit that
        // is at most 1200 slices.
        for (int64_t spent = 0; spent < limitMs; spent += 100) {
            scheduler.RunFor(100);
            if (queue.Empty()) {
                break;
            }
        }
        scheduler.RunFor(3000);
    }
    void Push(CheckQueue document) { queue.Push(std::move(document)); }

    std::vector<FiscalProtocolRow> Rows() const { return protocol.Rows(); }
    std::vector<int> Flags() const {
        std::vector<int> flags;
        for (const auto& row : protocol.Rows()) {
            flags.push_back(row.flag);
        }
        return flags;
    }
    std::vector<std::string> StatusTexts() const {
        std::vector<std::string> texts;
        for (const auto& state : status.States()) {
            texts.push_back(state.text);
        }
        return texts;
    }

    std::string Prefix() const {
        // The emulator's files are named by this prefix, so any device other than the 130Ф uses
        // the 114 names.
        return config.Get(appcfg::kReceiptDevice) == kMercury130 ? "m130f-emu" : "m114f-emu";
    }

    // Members are built in declaration order and destroyed in reverse, so dir, clock and the
    // recorders exist before the queue, commands and pipeline that take them, and outlive them.
    TempDir dir;
    VirtualClock clock{{2009, 3, 5, 9, 5, 7}};
    VirtualScheduler scheduler{clock};
    AppConfig config{AppConfigData::Defaults()};
    RecordingProgramStatus status;
    RecordingOperatorLog operatorLog;
    ScriptedPrompt prompt;
    bool autonomous = false;
    // Counted by the pipeline's link-failure callback below.
    int linkFailures = 0;
    FiscalFlags flags;
    MemoryFiscalProtocolLog protocol;
    // The lambda reads autonomous at each call, so a test can flip the field at any time.
    PrintQueue queue{{status, operatorLog, [this] { return autonomous; }}};
    RecordingJobEvents jobs;
    FiscalCommands commands{config, queue, flags};
    // A pause inside a driver call holds the worker's thread: the clock moves on meanwhile.
    FiscalPipeline pipeline{{config, queue, flags, protocol, prompt, clock, dir.path(),
                             [this] { ++linkFailures; }, &scheduler,
                             [this](int64_t ms) {
                                 // Advancing the virtual clock and returning true makes each retry
                                 // pause count as run to its end while costing no real time.
                                 clock.AdvanceMs(ms);
                                 return true;
                             }}};
};

}  // namespace miradel::testing
