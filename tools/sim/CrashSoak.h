#pragma once
// Whole office days killed at random moments: each run of a day is a separate process on the
// day's folder, SIGKILLed after a random span of wall time (one run in four stopped with
// SIGTERM instead, which closes the office in order) and started again, until the day comes to
// its end and its checks run. One run in five the database refuses for a while and the office
// kills itself as it hands money.pending over. The money journal is checked after every kill,
// and the state files against it after every stop; when a day ends, its folder is removed (a
// day with a violation stays) and the next one begins in a folder of its own, until the kills
// are spent.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "OfficeDay.h"

namespace miradel::sim {

struct SoakOptions {
    DayOptions day;  // its folder is the parent of the days' folders
    int kills = 20;
    int minKillMs = 20;  // wall time a run lives before it is killed
    int maxKillMs = 600;
    bool killAfterPrint = false;  // the register emulator kills a run right after a print too
};

struct SoakReport {
    int kills = 0;             // by us, with SIGKILL
    int stops = 0;             // by us, with SIGTERM: the office closed in order
    int killedAtPrint = 0;     // by the register emulator
    int killedAtHandOver = 0;  // by the office itself, as it handed money.pending over
    int runs = 0;
    int daysCompleted = 0;
    std::vector<std::string> violations;  // each names its day and run
};

SoakReport RunCrashSoak(const SoakOptions& options);

}  // namespace miradel::sim
