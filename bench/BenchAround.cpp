// The dial-around list and run: forming a list of 100,000 numbers from a file, one step of the
// list cursor on lists of growing size (it must not grow with the list), and a whole run over
// 100,000 numbers in virtual time, the booth and the run against a line that answers at once
// (wall time and the process's peak memory).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "booths/BoothServices.h"
#include "booths/NullBoothServices.h"
#include "booths/around/KabinaAround.h"
#include "common/JournalRecord.h"
#include "common/LedgerPort.h"
#include "common/OperatorLogSink.h"
#include "services/around/DialAroundCursor.h"
#include "services/around/DialAroundService.h"
#include "sound/FakeSoundPlayer.h"
#include "sound/SoundImage.h"
#include "state/AppConfigFields.h"
#include "store/TDMInfo.h"

namespace miradel {
namespace {

// Removes whatever a previous run left under this name in the temp folder and creates it again
// empty, so every benchmark starts from a clean directory.
std::filesystem::path Folder(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Writes count numbers, each 2000000 + 7·i, with CRLF line ends: i = 0 gives 2000000, i = 1 gives
// 2000007, and for count 100,000 the last is 2699993, so every number is distinct and seven digits
// long.
std::filesystem::path ListFile(const std::filesystem::path& dir, int count) {
    const auto file = dir / "list.txt";
    std::ofstream out(file);
    for (int i = 0; i < count; ++i) {
        out << 2000000 + i * 7 << "\r\n";
    }
    return file;
}

// The store is made once, outside the timed loop, and each iteration rebuilds from the same file.
// The folder serves both as the store's directory and as the list's location.
void FormingTheList(benchmark::State& state) {
    const auto dir = Folder("miradel-bench-around-form");
    const auto list = ListFile(dir, static_cast<int>(state.range(0)));
    VirtualClock clock;
    TDMInfo store(dir, clock, OfficeCounters{});
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.RebuildRingRound(list));
    }
    // Records the list length beside the timing, so the milliseconds can be read per number.
    state.counters["numbers"] = static_cast<double>(state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(FormingTheList)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The cursor is loaded and started once, before timing, so each iteration times exactly one Next.
// The sizes run from 1000 to 1000000 so that the per-step times can be compared across list sizes.
void CursorStep(benchmark::State& state) {
    std::vector<RingRoundRow> rows;
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Each row gets number 1000000 + i, and its two other fields are zero.
        rows.push_back({static_cast<int32_t>(1000000 + i), 0, 0});
    }
    DialAroundCursor cursor;
    cursor.Load(rows);
    DialAroundCounters counters{static_cast<int32_t>(rows.size()), 0, 1, 0, 0};
    cursor.Start(counters, false, 0);
    const EligibilityRule rule{true, 1};
    for (auto _ : state) {
        benchmark::DoNotOptimize(cursor.Next(counters, rule));
    }
}
BENCHMARK(CursorStep)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

// The controller as the booth's line: every command answered at once, the way a free line
// with a party that always answers would (dial tone, each digit's echo, the answer, the
// release).
class LoopbackLine final : public ControllerLine {
  public:
    // Nothing is delivered from here. Each command only queues the event the booth would get back,
    // and RunOverTheList hands the queue to the booth after every tick. A line-state query and
    // setting state 0 both answer handset down, setting state 1 answers handset up, and a dialled
    // digit is echoed with its value. Any other command queues nothing.
    void Send(const ControllerCommand& command) override {
        const auto code = command.code;
        if (code == CommandCode::kAskLineState) {
            pending.push_back({BoothEvent::kHandsetDown, 0});
        } else if (code == CommandCode::kSetLineState && command.argument == 1) {
            pending.push_back({BoothEvent::kHandsetUp, 0});
        } else if (code == CommandCode::kSetLineState && command.argument == 0) {
            pending.push_back({BoothEvent::kHandsetDown, 0});
        } else if (code == CommandCode::kDialDigit) {
            pending.push_back({BoothEvent::kDigit, *command.argument});
            digits = true;
        }
    }
    // FIFO of event and argument, drained front first, so answers reach the booth in the order the
    // commands were sent.
    std::deque<std::pair<BoothEvent, int32_t>> pending;
    bool digits = false;
};

// What a dial-around booth never uses.
class NoTariffs final : public TariffLookup {
  public:
    std::optional<PrefixMatch> FindPrefix(std::string_view) override { return std::nullopt; }
    int32_t TariffNow(std::string_view) override { return -1; }
};
class NoCalls final : public CallRecordStore {
  public:
    bool WriteCallRecord(const BilledCall&) override { return true; }
};
class NoReceipts final : public BoothReceipts {
  public:
    void PrintAdvanceReceipt(const BoothSnapshot&) override {}
    void PrintSettlementReceipt(const BoothSnapshot&) override {}
};

// Counts staged journal records instead of writing them. Both callbacks run their action at once,
// so whatever waits for durability or commit continues synchronously with no database behind it.
class CountingLedger final : public LedgerPort {
  public:
    bool Stage(JournalRecord) override {
        ++rows;
        return true;
    }
    void Note(const MoneyMove&) override {}
    void AfterDurable(std::function<void()> action) override { action(); }
    void AfterCommitted(std::function<void()> action) override { action(); }
    int64_t rows = 0;
};

// Everything is built inside the loop, and the folder is wiped at the end, so each iteration is a
// complete fresh run. Iterations(1) makes it exactly one.
void RunOverTheList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto dir = Folder("miradel-bench-around-run");
        const auto list = ListFile(dir, count);
        const auto wav = ToneWav(2000, 440);
        // The tone goes into the run's folder as raw bytes under the name around.waw.
        std::ofstream(dir / "around.waw", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()),
                   static_cast<std::streamsize>(wav.size()));
        VirtualClock clock{{2009, 3, 5, 9, 0, 0}};
        TDMInfo store(dir, clock, OfficeCounters{});
        AppConfig config{AppConfigData::Defaults()};
        config.Set(appcfg::kAroundPanel, 0);
        config.Set(appcfg::kAroundHours, std::string(24, '1'));
        config.Set(appcfg::kAroundOnlyAllowedCalls, true);
        KabinImage kabin;
        KassaImage kassa;
        RecordingOperatorLog log;
        AlwaysUsablePictures pictures;
        BoothEnvironment env{clock, config, kabin, kassa, log, pictures, dir};
        ScriptedPrompt prompt;
        FakeSoundPlayer sound(clock);
        ServiceShelf shelf;
        CountingLedger ledger;
        DialAroundService run(
            {dir, clock, config, store, ledger, log, prompt, sound, shelf, {}, {}, {}});
        // The booth reaches the run through the shelf, which services.offered points to below.
        shelf.Offer<DialAroundRun>(run);
        LoopbackLine line;
        NoTariffs tariffs;
        NoCalls calls;
        NoReceipts receipts;
        NoTerminal terminal;
        NoDialog dialog;
        BoothServices services{line, tariffs, calls, receipts, terminal, dialog};
        services.offered = &shelf;
        KabinaAround booth(0, 1, env, services);
        // The list is formed before the run is started.
        run.FormList(list);
        run.StartOrStop();
        // Counts 100 ms steps of virtual time. Every tenth step also sends a second tick, so 10
        // steps make one virtual second.
        int64_t tenths = 0;
        while (run.RunOn()) {
            clock.AdvanceMs(100);
            ++tenths;
            booth.HandleEvent(BoothEvent::kTenthTick, 0);
            if (tenths % 10 == 0) {
                booth.HandleEvent(BoothEvent::kSecondTick, 0);
            }
            // Drains until the queue is empty, so the answers to commands sent during this step
            // arrive in the same step. This includes answers to commands that the booth sends
            // while handling earlier answers.
            while (!line.pending.empty()) {
                const auto [event, argument] = line.pending.front();
                line.pending.pop_front();
                booth.HandleEvent(event, argument);
            }
            // Stands in for the called party picking up whenever the booth is waiting for an
            // answer.
            if (booth.State() == BoothState::kAroundAnswerWait) {
                booth.HandleEvent(BoothEvent::kPolarityReversal, 0);  // answered
            }
        }
        state.counters["attempts"] = config.Get(appcfg::kAroundAttempts);
        state.counters["rows"] = static_cast<double>(ledger.rows);
        // One virtual hour is 36,000 tenths, so 72,000 tenths gives 2.0.
        state.counters["virtual_hours"] = static_cast<double>(tenths) / 36000.0;
        std::filesystem::remove_all(dir);
    }
    // ru_maxrss is the peak of the whole process in kilobytes on Linux, divided by 1024 to give
    // MiB. It therefore also covers the benchmarks that ran earlier, such as CursorStep's
    // million-row list.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(RunOverTheList)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace miradel

BENCHMARK_MAIN();
