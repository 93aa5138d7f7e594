#pragma once
// The fiscal register's side of the crash checks: every document the office queued was
// printed, and every settlement check is on the emulator's tape exactly once, for its total.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace miradel::crash {

struct FiscalFigures {
    int checks = 0;    // valid checks on the tape
    int annulled = 0;  // checks the register annulled (a document interrupted and sent again)
    int settlementJobs = 0;
    int64_t printedTotal = 0;  // the checks' totals on the tape, hundredths
    int64_t journalTotal = 0;  // the settlement documents' sale lines, hundredths
};

// Waits (five minutes at most, or as many tenths of a second as given) until the office has
// no document queued or started.
bool WaitForPrintJobs(const std::filesystem::path& folder, int tenths = 3000);

// The emulated register whose tape is read.
enum class RegisterModel { kMercury130F, kMercury1141F };

// The emulator's files in the office's folder: "m130f-emu" or "m114f-emu" and a suffix.
std::string EmulatorFile(RegisterModel model, const char* suffix);

std::vector<std::string> CheckFiscal(const std::filesystem::path& folder, FiscalFigures& figures,
                                     RegisterModel model = RegisterModel::kMercury130F);

}  // namespace miradel::crash
