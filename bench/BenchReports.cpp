// Report figures over a million INFO rows (about 2000 calls a day, some 500 days): a day's call
// summary with its totals, a month's with the grid's cells, the office report over a month,
// exports of 100,000 rows as text and as a workbook, the peak memory while a month is held for
// the grid, and the rebuild of the million-row table. Run by hand:
//   bench_reports   (the million rows take a while to generate once)

#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "common/Clock.h"
#include "reports/CallSummaryModel.h"
#include "reports/OfficeReport.h"
#include "reports/SpreadsheetExport.h"
#include "reports/TextExport.h"
#include "store/TDMInfo.h"
#include "store/mainrepair.h"

namespace {

namespace fs = std::filesystem;
using namespace miradel;

// Rows 43 s apart give 86400 / 43 ≈ 2009 calls a day. A million of them span about 498 days, and a
// 30-day month holds about 60,300 rows.
constexpr int kRows = 1'000'000;
constexpr int kSecondsApart = 43;  // about 2000 calls a day, 60,000 a month

fs::path MakeFolder(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    return fs::path(::mkdtemp(pattern.data()));
}

LocalDateTime Start() {
    LocalDateTime t;
    t.year = 2008;
    t.month = 1;
    t.day = 1;
    return t;
}

// Picked in turn by i % 7, so the prefixes recur evenly through the table.
const char* const kPrefixes[] = {"810", "8495", "8916", "8812", "2", "3", "4"};

// Built on the first Get and shared by every benchmark. The static's destructor removes the folder
// when the program exits.
class MillionCalls {
  public:
    static MillionCalls& Get() {
        static MillionCalls calls;
        return calls;
    }
    const fs::path& Folder() const { return folder_; }

  private:
    MillionCalls() : folder_(MakeFolder("miradel-bench-reports")) {
        VirtualClock clock(Start());
        TDMInfo dm(folder_, clock, {});
        Connection& conn = dm.tblInfo.connection();
        // The whole million-row load holds the connection's lock and runs in one transaction,
        // committed once at the end.
        auto lock = conn.Lock();
        SQLite::Transaction transaction(conn.Db());
        // A second clock supplies the call times and moves 43 s per row, while the store's own
        // clock stays at the start.
        VirtualClock calls(Start());
        for (int i = 0; i < kRows; ++i) {
            const std::string dialled = std::string(kPrefixes[i % 7]) + std::to_string(1000000 + i);
            // For i = 8 this writes panel 9, the number "8495" + "1000008", 38 and 108, with
            // ticket 9 and 3 as the next argument.
            dm.WriteCallRecord({static_cast<int16_t>(i % 16 + 1), dialled, 30 + i % 900,
                                100 + i % 2000, calls.Now()},
                               i + 1, static_cast<int16_t>(1 + i % 3), 5000, 1000, 250);
            calls.AdvanceMs(int64_t{kSecondsApart} * 1000);
        }
        transaction.commit();
    }
    ~MillionCalls() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    fs::path folder_;
};

CallQuery Days(const char* from, const char* to) {
    CallCriteria criteria;
    criteria.beginDate = from;
    criteria.endDate = to;
    return BuildCallQuery(criteria);
}

// Opens a new read-only connection on every call, so the opening time is counted in each timed
// iteration.
std::vector<CallRecord> Read(const CallQuery& query) {
    Connection reader(MillionCalls::Get().Folder(), Alias::APPD, OpenMode::ReadOnly);
    return ReadCallRecords(reader, query);
}

void BM_DaySummaryWithTotals(benchmark::State& state) {
    // Calling Get before the loop keeps the long table build out of the first timed iteration.
    MillionCalls::Get();  // made before the clock runs
    const CallQuery day = Days("15.06.2008", "15.06.2008");
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<CallRecord> calls = Read(day);
        CallTotals totals;
        for (const CallRecord& call : calls) {
            totals.Add(call);
        }
        benchmark::DoNotOptimize(totals);
        rows = calls.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DaySummaryWithTotals)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonthSummaryWithGrid(benchmark::State& state) {
    const CallQuery month = Days("01.06.2008", "30.06.2008");
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<CallRecord> calls = Read(month);
        CallTotals totals;
        std::size_t characters = 0;
        for (const CallRecord& call : calls) {
            totals.Add(call);
            // Formats every summary column of every row, as the grid would. The characters are
            // summed so the formatting cannot be optimised away.
            for (int column = 0; column < kSummaryColumnCount; ++column) {
                characters += SummaryCell(call, SummaryColumn(column)).size();
            }
        }
        benchmark::DoNotOptimize(characters);
        rows = calls.size();
    }
    // A process-wide peak in kilobytes, divided by 1024 to give MiB.
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_MonthSummaryWithGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OfficeReportMonth(benchmark::State& state) {
    const std::vector<ReportDirection> directions = {
        {"810", "Международные"}, {"8916", "+Мобильные_межгород"},
        {"8", "Междугородние"},   {"2", "Местные_2"},
        {"3", "Местные_3"},       {"*", "Прочие"}};
    const CallQuery month = Days("01.06.2008", "30.06.2008");
    for (auto _ : state) {
        const DirectionTotals totals = TotalByDirection(directions, Read(month));
        benchmark::DoNotOptimize(OfficeReportRows(directions, totals));
    }
}
BENCHMARK(BM_OfficeReportMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three months hold about 92 × 2009 ≈ 185,000 rows. The first 100,000 are kept, and a smaller
// result is left as it is.
std::vector<CallRecord> HundredThousand() {
    std::vector<CallRecord> calls = Read(Days("01.03.2008", "31.05.2008"));
    calls.resize(std::min<std::size_t>(calls.size(), 100'000));
    return calls;
}

void BM_Export100kText(benchmark::State& state) {
    const std::vector<CallRecord> calls = HundredThousand();
    const fs::path file = MillionCalls::Get().Folder() / "export.txt";
    // Every question the export asks is answered Yes, so the iterations that write over the same
    // file do not stop.
    ScriptedPrompt yes(PromptAnswer::Yes);
    for (auto _ : state) {
        const ExportOutcome outcome = ExportTextFile(
            file.string(), ExportEncoding::kCp1251,
            [&calls] {
                std::vector<std::string> lines;
                lines.reserve(calls.size());
                for (const CallRecord& call : calls) {
                    lines.push_back(CallExportLine(call));
                }
                return lines;
            },
            yes);
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["rows"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_Export100kText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Export100kXlsx(benchmark::State& state) {
    const std::vector<CallRecord> calls = HundredThousand();
    const fs::path file = MillionCalls::Get().Folder() / "export.xlsx";
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteCallSummaryXlsx(file, calls));
    }
    state.counters["rows"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_Export100kXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();

// Last: the rebuild takes its backup of the whole file and replaces the table.
void BM_RebuildMillionRowInfo(benchmark::State& state) {
    // A failed rebuild marks the benchmark with its detail through SkipWithError. The rows counter
    // is still set from the result.
    for (auto _ : state) {
        Connection db(MillionCalls::Get().Folder(), Alias::APPD, OpenMode::ExistingOnly);
        const RebuildResult result = RebuildTable(db, "INFO");
        if (!result.ok) {
            state.SkipWithError(result.detail.c_str());
        }
        state.counters["rows"] = static_cast<double>(result.rowsCopied);
    }
}
BENCHMARK(BM_RebuildMillionRowInfo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
