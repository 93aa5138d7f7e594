// A short but busy office day through the whole office in virtual time: sixteen booths, a few
// hundred calls, the desk's advances, top-ups, settlements and a collection, line faults. Every
// money check holds at its end, and the checks do catch a till that does not add up.
#include "OfficeDay.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Invariants.h"
#include "common/AtomicFile.h"
#include "state/KassaDat.h"

namespace miradel::sim {
namespace {

// Every save is synced; in memory a day of syncs costs nothing.
class DayFolder {
  public:
    DayFolder() {
        std::string pattern =
            std::filesystem::is_directory("/dev/shm")
                ? "/dev/shm/miradel-sim-test-XXXXXX"
                : (std::filesystem::temp_directory_path() / "miradel-sim-test-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        path_ = made ? std::filesystem::path(made) / "office" : std::filesystem::path();
    }
    ~DayFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_.parent_path(), ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

DayReport RunDay(const std::filesystem::path& folder, bool fiscal) {
    DayOptions options;
    options.booths = 16;
    options.hours = fiscal ? 2 : 3;
    options.seed = 20261213;
    options.lineFaultsPerHour = 4;
    options.garbagePerHour = 4;
    options.folder = folder;
    if (fiscal) {
        options.fiscalEmulator = MIRADEL_M130F_EMULATOR;
        options.fiscalFaultsPerHour = 6;  // a check printed, then the register's answer lost
    }
    return RunOfficeDay(options);
}

void ExpectABalancedDay(const DayReport& day) {
    for (const std::string& violation : day.violations) {
        ADD_FAILURE() << violation;
    }
    EXPECT_GT(day.calls, 100);
    EXPECT_GT(day.callsBilled, 50);
    EXPECT_GT(day.lineFaults + day.garbageBursts, 0);
    EXPECT_EQ(day.settlements + day.advancesRefused, day.clients);
    EXPECT_EQ(day.advancesTaken, day.charged + day.settled + day.held);
    EXPECT_EQ(day.held, 0);
}

// Settlement checks on the 130Ф register's emulator, some of whose answers get lost after the
// check printed: every check is on the tape once, for the charges it settled.
TEST(OfficeDay, ADayOnTheFiscalRegisterPrintsEveryCheckOnce) {
    DayFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const DayReport day = RunDay(folder.Path(), true);
    ExpectABalancedDay(day);
    EXPECT_GT(day.fiscalFaults, 0);
    EXPECT_GT(day.fiscalChecks, 50);
    EXPECT_EQ(day.fiscalPrinted, day.charged);
}

TEST(OfficeDay, ABusyDayKeepsEveryKopeckAndRecord) {
    DayFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const DayReport day = RunDay(folder.Path(), false);
    ExpectABalancedDay(day);
    EXPECT_GT(day.calls, 200);
    EXPECT_EQ(day.shiftChanges, 1);
    EXPECT_EQ(day.collections, 1);

    // The same folder with a till that no longer adds up: the checks name it.
    const auto bytes = ReadWholeFile(folder.Path() / "kassa.dat");
    ASSERT_TRUE(bytes && bytes->size() == KassaData::kSize);
    KassaData::Bytes raw{};
    std::copy(bytes->begin(), bytes->end(), raw.begin());
    KassaData kassa = KassaData::FromBytes(raw);
    kassa.Set(kKassaBoothCalls, kassa.Get(kKassaBoothCalls) + 1);
    const auto changed = kassa.ToBytes();
    ASSERT_EQ(WriteFileAtomically(folder.Path() / "kassa.dat",
                                  std::vector<uint8_t>(changed.begin(), changed.end())),
              "");
    crash::MoneyFigures figures;
    const auto problems = crash::CheckOffice(folder.Path(), {}, figures);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("counter 7"), std::string::npos) << problems.front();
}

}  // namespace
}  // namespace miradel::sim
