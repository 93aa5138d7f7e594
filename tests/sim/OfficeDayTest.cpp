// A short but busy office day through the whole office in virtual time: sixteen booths, a few
// hundred calls, the desk's advances, top-ups, settlements and a collection, line faults. Every
// money check holds at its end, and the checks do catch a till that does not add up.
#include "OfficeDay.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>

#include "DayMemory.h"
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

enum class Receipts { kPrinter, kMercury130F, kMercury1141F };

DayReport RunDay(const std::filesystem::path& folder, Receipts receipts) {
    const bool fiscal = receipts != Receipts::kPrinter;
    DayOptions options;
    options.booths = 16;
    options.hours = fiscal ? 2 : 3;
    options.seed = 20261213;
    options.lineFaultsPerHour = 4;
    options.garbagePerHour = 4;
    options.folder = folder;
    if (receipts == Receipts::kMercury1141F) {
        options.fiscalEmulator = MIRADEL_M114F_EMULATOR;
        options.fiscalModel = crash::RegisterModel::kMercury1141F;
    } else if (fiscal) {
        options.fiscalEmulator = MIRADEL_M130F_EMULATOR;
    }
    if (fiscal) {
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
    // Some clients dialled by tones, and the terminals showed the booths' texts.
    EXPECT_GT(day.toneDialling, 10);
    EXPECT_GT(day.terminalScreens, day.clients);
    EXPECT_EQ(day.settlements + day.advancesRefused, day.clients);
    EXPECT_EQ(day.advancesTaken, day.charged + day.settled + day.held);
    EXPECT_EQ(day.held, 0);
}

// Some answers were lost after a check printed, and every check is on the tape once, for the
// charges it settled.
void ExpectEveryCheckOnce(const DayReport& day) {
    ExpectABalancedDay(day);
    EXPECT_GT(day.fiscalFaults, 0);
    EXPECT_GT(day.fiscalChecks, 50);
    // The remote line's receipts go to the plain printer, not to the register.
    EXPECT_EQ(day.fiscalPrinted, day.charged - day.remoteLineCharged);
}

// Settlement checks on the 130Ф register's emulator, some of whose answers get lost after the
// check printed: every check is on the tape once, for the charges it settled.
TEST(OfficeDay, ADayOnTheFiscalRegisterPrintsEveryCheckOnce) {
    DayFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    ExpectEveryCheckOnce(RunDay(folder.Path(), Receipts::kMercury130F));
}

// The 114.1Ф register: the same, and the desk's X report at the shift change and Z report at
// the end of the day book exactly the checks on the tape.
TEST(OfficeDay, ADayOnThe114RegisterBooksItsChecksInItsReports) {
    DayFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const DayReport day = RunDay(folder.Path(), Receipts::kMercury1141F);
    ExpectEveryCheckOnce(day);
    EXPECT_EQ(day.xReports, 1);
    EXPECT_EQ(day.zReports, 1);
}

TEST(OfficeDay, ABusyDayKeepsEveryKopeckAndRecord) {
    DayFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const DayReport day = RunDay(folder.Path(), Receipts::kPrinter);
    ExpectABalancedDay(day);
    EXPECT_GT(day.calls, 200);
    EXPECT_EQ(day.shiftChanges, 1);
    EXPECT_EQ(day.collections, 1);
    // The remote-line, universal and fax booths were used, their lines rang, faxes came in and
    // every one got its page count.
    EXPECT_GT(day.talksOfOtherKinds, 10);
    EXPECT_GT(day.incomingTalks, 0);
    EXPECT_GT(day.faxesIn, 0);
    EXPECT_EQ(day.faxesRecorded, day.faxesIn);
    EXPECT_GT(day.faxesSettled, 0);

    crash::MoneyFigures journalFigures;
    for (const std::string& p : crash::CheckMoneyJournal(folder.Path(), journalFigures)) {
        ADD_FAILURE() << p;
    }
    EXPECT_EQ(journalFigures.advances, day.advancesTaken);

    // The same folder with a charge in the journal that nobody paid: the check after a kill
    // names it.
    {
        SQLite::Database db(folder.Path() / "APPD.sqlite", SQLite::OPEN_READWRITE);
        db.exec(
            "UPDATE MONEYLOG SET AMOUNT = AMOUNT + 1 WHERE SEQ = "
            "(SELECT max(SEQ) FROM MONEYLOG WHERE KIND = 'charge')");
    }
    journalFigures = {};
    const auto unbalanced = crash::CheckMoneyJournal(folder.Path(), journalFigures);
    ASSERT_EQ(unbalanced.size(), 1u);
    EXPECT_NE(unbalanced.front().find("not conserved"), std::string::npos) << unbalanced.front();

    // The same folder with a fax paid for twice: the day's checks name it.
    {
        SQLite::Database db(folder.Path() / "APPD.sqlite", SQLite::OPEN_READWRITE);
        db.exec(
            "INSERT INTO MONEYLOG (KIND, PANEL, BOOTH, TICKET, AMOUNT, _WHEN) SELECT KIND, PANEL, "
            "BOOTH, TICKET, AMOUNT, _WHEN FROM MONEYLOG WHERE KIND = 'fax' LIMIT 1");
    }
    crash::MoneyFigures twice;
    const auto paidTwice = crash::CheckOffice(folder.Path(), {}, twice);
    EXPECT_TRUE(std::any_of(paidTwice.begin(), paidTwice.end(), [](const std::string& p) {
        return p.find("was paid for 2 times") != std::string::npos;
    }));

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

// A day that can be killed keeps how far it got and what the office acknowledged; run again on
// its folder, it goes on from there with those movements, and its checks still hold.
TEST(OfficeDay, AResumableDayIsTakenUpWhereItGot) {
    DayFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    DayOptions options;
    options.booths = 4;
    options.hours = 1;
    options.seed = 7;
    options.folder = folder.Path();
    options.resumable = true;
    const DayReport first = RunOfficeDay(options);
    for (const std::string& violation : first.violations) {
        ADD_FAILURE() << violation;
    }
    EXPECT_EQ(first.resumedAtMs, 0);
    ASSERT_GT(first.settlements, 0);

    crash::Acknowledged kept;
    AckJournal(folder.Path() / "sim-acks").LoadInto(kept);
    EXPECT_EQ(static_cast<int>(kept.settlements.size()), first.settlements);

    const DayReport again = RunOfficeDay(options);
    for (const std::string& violation : again.violations) {
        ADD_FAILURE() << violation;
    }
    EXPECT_GT(again.resumedAtMs, static_cast<int64_t>(3600 * 1000));
}

// A dial-around line calls its list beside the booths all the while: every attempt recorded
// once, the counters equal to the rows, and the booths' money checks unchanged.
TEST(OfficeDay, ADialAroundLineBesideTheBooths) {
    DayFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    DayOptions options;
    options.booths = 4;
    options.hours = 1;
    options.seed = 11;
    options.folder = folder.Path();
    options.aroundNumbers = 40;
    const DayReport day = RunOfficeDay(options);
    for (const std::string& violation : day.violations) {
        ADD_FAILURE() << violation;
    }
    for (const std::string& refusal : day.deskRefusals) {
        EXPECT_EQ(refusal.find("around"), std::string::npos) << refusal;
    }
    EXPECT_GT(day.aroundRecorded, 20);  // about 16 s a call, an hour and more of calling
    EXPECT_GT(day.aroundDelivered, 0);
    EXPECT_LT(day.aroundDelivered, day.aroundRecorded);  // some parties never answer
    EXPECT_GT(day.calls, 0);
}

// A kill can cut the journal's last line short: it is left out, and the lines before it kept.
TEST(OfficeDay, AckJournalLeavesOutALineCutShort) {
    DayFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::filesystem::create_directories(folder.Path());
    const auto file = folder.Path() / "sim-acks";
    {
        AckJournal journal(file);
        journal.Advance(12, 500);
        journal.TopUpSent(12, 100);
        journal.TopUp(12, 100);
        journal.Settlement(12);
    }
    {
        std::ofstream cut(file, std::ios::app | std::ios::binary);
        cut << "advance 13 70";  // no line end: killed mid-write
    }
    crash::Acknowledged acks;
    AckJournal(file).LoadInto(acks);
    EXPECT_EQ(acks.advances, (std::map<int32_t, int32_t>{{12, 500}}));
    EXPECT_EQ((acks.topUps[{12, 100}]), 1);
    EXPECT_EQ((acks.topUpsSent[{12, 100}]), 1);
    EXPECT_EQ(acks.settlements, std::vector<int32_t>{12});
}

}  // namespace
}  // namespace miradel::sim
