// The cost of making one money movement durable: a billed call's INFO row, its movement and
// the office's money state (till, booths, counters, the talks under way) in one transaction on
// the real database file, fsync included; and of the talks' progress alone, which the office
// commits every second while booths talk. Run by hand: bench_money_journal

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "common/Clock.h"
#include "store/MoneyJournal.h"
#include "store/TDMInfo.h"

namespace {

namespace fs = std::filesystem;
using namespace miradel;

fs::path MakeFolder() {
    std::string pattern = (fs::temp_directory_path() / "miradel-journal-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
}

MoneyState BusyOffice() {
    MoneyState state;
    state.kassa.assign(32, 7);
    state.kabin.assign(192, 3);
    state.counters = {{548, 1200}, {404, 1100}, {132, 5}, {408, 0}};
    for (int16_t panel = 0; panel < 16; ++panel) {  // every booth talking
        RunningCall call;
        call.panel = panel;
        call.digits = "84951234567";
        call.tariff = 150;
        call.elapsed = 65;
        call.remaining = 300;
        state.running.push_back(call);
    }
    return state;
}

void BM_DurableCallMovement(benchmark::State& bench) {
    const fs::path folder = MakeFolder();
    {
        VirtualClock clock;
        TDMInfo dm(folder, clock, {});
        MoneyJournal journal(dm);
        const MoneyState state = BusyOffice();
        int32_t ticket = 1;
        for (auto _ : bench) {
            JournalUnit unit;
            CallRow row;
            row.call = {3, "84951234567", 61, 152, clock.Now()};
            row.ticket = ticket;
            row.advance = 1000;
            row.rest = 848;
            row.tariff = 150;
            unit.rows.push_back(RecordOf(row));
            unit.moves.push_back({MoneyMoveKind::kCharge, 2, 3, ticket, 152, clock.Now()});
            unit.id = ticket;
            journal.Commit({unit}, state, ticket);
            ++ticket;
        }
        bench.SetItemsProcessed(bench.iterations());
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_DurableCallMovement)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// What recording the talks' progress costs: with sixteen booths talking the office commits
// this once a second (every talk one second further, no movement).
void BM_ProgressOfSixteenTalks(benchmark::State& bench) {
    const fs::path folder = MakeFolder();
    {
        VirtualClock clock;
        TDMInfo dm(folder, clock, {});
        MoneyJournal journal(dm);
        MoneyState state = BusyOffice();
        int64_t revision = 1;
        for (auto _ : bench) {
            for (RunningCall& call : state.running) {
                ++call.elapsed;
                --call.remaining;
            }
            journal.Commit({}, state, revision++);
        }
        bench.SetItemsProcessed(bench.iterations());
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ProgressOfSixteenTalks)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
