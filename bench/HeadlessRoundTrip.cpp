// The cost of one money movement through the whole office, as an operator's tool sees it: a
// headless office on the booth controller simulator (a pseudo-terminal), its control socket,
// and `topup 1 1.00` asked again and again, each answered "ok" only once durable. Prints the
// round trip's median, 90th percentile and mean, to set beside bench_money_journal's commit.
// Run by hand: bench_headless_movement [--count N] [--program PATH] [--workdir DIR]
// [--gap-ms MS] (a pause before each top-up, as an operator's pace) [--no-receipts] (no
// top-up receipt on the demo's spool-folder printer)
// (to count the office's syncs, give --program a script that runs it under `strace -f -c`).
#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "ControlClient.h"
#include "KabSim.h"
#include "OfficeProcess.h"
#include "PseudoTerminal.h"
#include "common/AtomicFile.h"
#include "common/Scheduler.h"
#include "simulators/demo/DemoFolder.h"
#include "state/AppConfig.h"
#include "state/AppConfigFields.h"

namespace {

using namespace miradel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool Ok(const std::optional<std::vector<std::string>>& answer) {
    return answer && !answer->empty() && answer->back().rfind("ok", 0) == 0;
}

// `receipts`: each top-up prints its receipt (the demo's printer is a spool folder).
// `gapMs`: the pause between two top-ups (an operator's pace lets the save timer and the
// printer finish between them; none measures them back to back).
int Run(int count, const std::string& program, fs::path workdir, bool receipts, int gapMs) {
    const bool own = workdir.empty();
    if (own) {
        workdir = fs::temp_directory_path() / fmt::format("miradel-bench-{}", ::getpid());
    }
    std::error_code ec;
    fs::remove_all(workdir, ec);
    if (auto error = office::PrepareDemoFolder(workdir, MIRADEL_DEMO_EXAMPLES); !error.empty()) {
        std::cerr << error << "\n";
        return 2;
    }
    if (auto error = office::ListenOnFreeRemotePorts(workdir); !error.empty()) {
        std::cerr << error << "\n";
        return 2;
    }
    if (!receipts) {
        const auto bytes = ReadWholeFile(workdir / "app.cfg");
        if (!bytes || bytes->size() != AppConfigData::kSize) {
            std::cerr << "app.cfg of the demo folder cannot be read\n";
            return 2;
        }
        AppConfigData::Bytes image{};
        std::copy(bytes->begin(), bytes->end(), image.begin());
        AppConfigData config = AppConfigData::FromBytes(image);
        config.Set(appcfg::kPrintAdvance, false);
        (void)WriteFileAtomically(workdir / "app.cfg", std::vector<uint8_t>(config.bytes().begin(),
                                                                            config.bytes().end()));
    }
    kabsim::PseudoTerminal pty;
    if (!pty.Create()) {
        std::cerr << pty.Error() << "\n";
        return 2;
    }
    auto master = pty.TakeMasterPort();
    if (!master->Open(kabsim::kPtyMasterSettings)) {
        std::cerr << master->LastError() << "\n";
        return 2;
    }
    RealScheduler simScheduler;
    kabsim::KabSim sim(*master, simScheduler);
    sim.Start();
    simScheduler.Start();

    const std::string socket = (workdir / "control.sock").string();
    crash::OfficeProcess office;
    if (!office.Start(program, workdir.string(), pty.SlavePath(), socket,
                      (workdir / "office.log").string())) {
        std::cerr << "cannot start " << program << "\n";
        return 2;
    }
    crash::ControlClient control;
    bool up = control.Connect(socket, 20s);
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         up && std::chrono::steady_clock::now() < deadline;) {
        const auto state = control.Ask("show state", 5s);
        if (state && state->back().rfind("ok phase 255", 0) == 0) {
            break;
        }
        control.SendAndForget("login qzr40316258", 300ms);
    }
    if (!up || !Ok(control.Ask("advance 1 10.00", 5s))) {
        std::cerr << "the office did not come up (see " << (workdir / "office.log") << ")\n";
        return 2;
    }
    std::this_thread::sleep_for(1s);  // the save timer has written what the start changed
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (gapMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
        const auto begun = std::chrono::steady_clock::now();
        const auto answer = control.Ask("topup 1 1.00", 5s);
        const auto done = std::chrono::steady_clock::now();
        if (!Ok(answer)) {
            std::cerr << "topup " << i + 1 << " was not acknowledged\n";
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(done - begun).count());
    }
    control.Ask("settle 1 calc", 5s);
    control.Close();
    office.Stop(SIGTERM);
    simScheduler.Post([&sim] { sim.Stop(); });
    std::this_thread::sleep_for(50ms);
    simScheduler.Stop();

    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(count);
    std::cout << fmt::format(
        "topup round trips: {}  median {:.3f} ms  p90 {:.3f} ms  mean {:.3f} ms  min {:.3f} ms\n",
        count, sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], mean, sorted.front());
    if (own) {
        fs::remove_all(workdir, ec);
    } else {
        std::cout << "folder: " << workdir.string() << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100;
    std::string program = (fs::path(argv[0]).parent_path() / "miradel").string();
    std::string workdir;
    bool receipts = true;
    int gapMs = 0;
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--no-receipts") {
            receipts = false;
            --i;
        } else if (i + 1 >= argc) {
            break;
        } else if (arg == "--count") {
            count = std::max(1, std::atoi(argv[i + 1]));
        } else if (arg == "--gap-ms") {
            gapMs = std::max(0, std::atoi(argv[i + 1]));
        } else if (arg == "--program") {
            program = argv[i + 1];
        } else if (arg == "--workdir") {
            workdir = argv[i + 1];
        } else {
            std::cerr << "usage: bench_headless_movement [--count N] [--program PATH] "
                         "[--workdir DIR] [--gap-ms MS] [--no-receipts]\n";
            return 2;
        }
    }
    return Run(count, program, workdir, receipts, gapMs);
}
