// The money journal's edges through the whole office: money.pending handed over to the
// database and cut at every step, a start-up that is refused, and a movement that neither the
// database nor money.pending can take.

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/office/Headless.h"
#include "common/AtomicFile.h"
#include "office/OfficeFixture.h"
#include "state/AppConfigFields.h"
#include "state/KabinCfg.h"
#include "state/KassaDat.h"
#include "store/PendingJournal.h"
#include "store/StoreError.h"
#include "store/StoreTestSupport.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

namespace fs = std::filesystem;
using testing::OfficeRig;

bool Ok(const std::string& answer) {
    return answer.rfind("ok", 0) == 0;
}

// Every file of the folder, by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = *ReadWholeFile(entry.path());
        }
    }
    return files;
}

std::vector<std::vector<std::string>> Query(const fs::path& folder, const std::string& sql) {
    return testing::Rows(folder / "APPD.sqlite", sql);
}

TEST(MoneyHandOver, PendingMovementsReachTheDatabaseOnceWhereverTheHandOverIsCut) {
    enum class Cut {
        kDatabaseCommitted,
        kPendingUnlinked,
        kPendingRemoved,
        kFileCameBack,
        kCommitReportedLost,
    };
    struct Case {
        const char* name;
        Cut cut;
    };
    const Case cases[] = {
        {"killed after the database took the movements", Cut::kDatabaseCommitted},
        {"killed after money.pending was unlinked", Cut::kPendingUnlinked},
        {"killed after the removal was synced", Cut::kPendingRemoved},
        // A power cut before the folder reached the disk undoes the unlink, after the office
        // had gone on to commit another movement.
        {"money.pending came back after a later movement", Cut::kFileCameBack},
        // The database kept the transaction but answered with an error: the movements it has
        // go to money.pending again, and to the database again with the next movement.
        {"killed after a commit the database reported lost", Cut::kCommitReportedLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfficeRig rig;
        rig.StartAndRun();
        HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
        ASSERT_TRUE(Ok(cmd.Execute("advance 1 10.00").back()));

        // The database refuses: three movements wait in money.pending.
        bool refuse = true;
        bool lost = false;
        std::optional<std::vector<uint8_t>> leftOver;
        testing::TempDir killed;
        rig.journalStep = [&](JournalStep step) {
            if (refuse && step == JournalStep::kCommitDatabase) {
                throw StoreError("APPD.sqlite: database is locked");
            }
            if (step == JournalStep::kDatabaseCommitted && !leftOver) {
                leftOver = ReadWholeFile(rig.dir / kPendingJournalName);
            }
            if (c.cut == Cut::kCommitReportedLost && step == JournalStep::kDatabaseCommitted &&
                !lost) {
                lost = true;
                throw StoreError("APPD.sqlite: disk I/O error");
            }
            const bool here =
                (c.cut == Cut::kDatabaseCommitted && step == JournalStep::kDatabaseCommitted) ||
                (c.cut == Cut::kPendingUnlinked && step == JournalStep::kPendingUnlinked) ||
                (c.cut == Cut::kPendingRemoved && step == JournalStep::kPendingRemoved) ||
                (c.cut == Cut::kCommitReportedLost && step == JournalStep::kPendingWritten && lost);
            if (here && fs::is_empty(killed.path())) {
                testing::CopyAsKilled(rig.dir.path(), killed.path());
            }
        };
        ASSERT_TRUE(Ok(cmd.Execute("advance 2 5.00").back()));
        ASSERT_TRUE(Ok(cmd.Execute("topup 1 2.00").back()));
        ASSERT_TRUE(Ok(cmd.Execute("settle 2 calc").back()));
        ASSERT_TRUE(fs::exists(rig.dir / kPendingJournalName));

        // The database takes them again with the next movement.
        refuse = false;
        ASSERT_TRUE(Ok(cmd.Execute("advance 3 7.00").back()));
        if (c.cut == Cut::kCommitReportedLost) {
            ASSERT_TRUE(Ok(cmd.Execute("advance 5 1.00").back()));  // hands them over again
        }
        rig.journalStep = nullptr;
        ASSERT_FALSE(fs::exists(rig.dir / kPendingJournalName));
        ASSERT_TRUE(leftOver);
        if (c.cut == Cut::kFileCameBack) {
            ASSERT_TRUE(Ok(cmd.Execute("advance 4 3.00").back()));
            testing::CopyAsKilled(rig.dir.path(), killed.path());
            ASSERT_EQ(WriteFileAtomically(killed / kPendingJournalName, *leftOver), "");
        }

        OfficeRig after;
        testing::CopyAsKilled(killed.path(), after.dir.path());
        after.StartAndRun();
        // Every movement once, in the order made.
        std::vector<std::vector<std::string>> moves = {
            {"advance", "0", "1000"}, {"advance", "1", "500"}, {"topup", "0", "200"},
            {"settle", "1", "500"},   {"advance", "2", "700"},
        };
        const Money booth4 = c.cut == Cut::kFileCameBack ? 300 : 0;
        if (booth4 != 0) {
            moves.push_back({"advance", "3", "300"});
        }
        EXPECT_EQ(Query(after.dir.path(), "SELECT KIND, TICKET, AMOUNT FROM MONEYLOG ORDER BY SEQ"),
                  moves);
        if (c.cut == Cut::kCommitReportedLost) {
            moves.push_back({"advance", "3", "100"});
            EXPECT_EQ(
                Query(rig.dir.path(), "SELECT KIND, TICKET, AMOUNT FROM MONEYLOG ORDER BY SEQ"),
                moves);
        }
        EXPECT_EQ(after.office->Snapshot(0).advanceLeft, 1200);
        EXPECT_EQ(after.office->Snapshot(1).state, BoothState::kSwitchedOff);
        EXPECT_EQ(after.office->Snapshot(2).advanceLeft, 700);
        EXPECT_EQ(after.office->Snapshot(3).advanceLeft, booth4);
        EXPECT_EQ(after.office->KassaCopy().Get(kKassaBoothAdvances), 1900 + booth4);
        EXPECT_EQ(after.office->KassaCopy().Get(kKassaTotal), 1900 + booth4);
        EXPECT_FALSE(fs::exists(after.dir / kPendingJournalName));
    }
}

TEST(MoneyHandOver, AStartUpThatIsRefusedLeavesTheFolderAsItWas) {
    // An office closed in order while booth 1 talks: its journal holds the talk.
    OfficeRig before;
    before.StartAndRun();
    before.office->Config().Set(appcfg::kAutoTariffStart, 1);
    HeadlessCommands cmd(*before.office, [&](int64_t ms) { before.Run(ms); });
    ASSERT_TRUE(Ok(cmd.Execute("advance 1 10.00").back()));
    before.DialAndAnswer(0, "84951234567");
    before.Run(7'000);
    before.office->Terminate();
    before.office.reset();

    // money.pending newer than the database, as the office writes it.
    const auto pendingWith = [&](const std::function<void(PendingJournal&)>& edit) {
        PendingJournal pending;
        pending.revision = 1'000'000;
        pending.state.kassa = *ReadWholeFile(before.dir / "kassa.dat");
        pending.state.kabin = *ReadWholeFile(before.dir / "kabin.cfg");
        JournalUnit unit;
        unit.id = 1'000'000;
        unit.moves.push_back({MoneyMoveKind::kTopUp, 0, 1, 0, 100, {}});
        pending.units.push_back(unit);
        edit(pending);
        return EncodePendingJournal(pending);
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* refusal;
    };
    const Case cases[] = {
        {"money.pending's booths hold a negative advance",
         [&](const fs::path& dir) {
             const auto file = pendingWith([](PendingJournal& p) {
                 KabinData::Bytes bytes{};
                 std::copy(p.state.kabin.begin(), p.state.kabin.end(), bytes.begin());
                 KabinData kabin = KabinData::FromBytes(bytes);
                 kabin.Record(1) = {2, 2, KindCode(BoothKind::kAvtomat), -500};
                 const auto out = kabin.ToBytes();
                 p.state.kabin.assign(out.begin(), out.end());
             });
             ASSERT_EQ(WriteFileAtomically(dir / kPendingJournalName, file), "");
         },
         "Error open kabin.cfg"},
        {"money.pending holds a movement of no kind",
         [&](const fs::path& dir) {
             const auto file = pendingWith([](PendingJournal& p) {
                 p.units[0].moves[0].kind = static_cast<MoneyMoveKind>(99);
             });
             ASSERT_EQ(WriteFileAtomically(dir / kPendingJournalName, file), "");
         },
         "Error open money.pending"},
        {"the recorded talk has less than no time left",
         [](const fs::path& dir) {
             SQLite::Database db(dir / "APPD.sqlite", SQLite::OPEN_READWRITE);
             ASSERT_EQ(db.exec("UPDATE RUNNINGCALL SET REMAINING = -5"), 1);
         },
         "Error open database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfficeRig rig;
        fs::copy(before.dir.path(), rig.dir.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        c.damage(rig.dir.path());
        const auto files = FolderBytes(rig.dir.path());
        const std::optional<LoadError> error = rig.Start();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->text, c.refusal);
        rig.office.reset();
        const auto after = FolderBytes(rig.dir.path());
        for (const auto& [name, bytes] : after) {
            EXPECT_TRUE(files.count(name) && files.at(name) == bytes) << name << " changed";
        }
        for (const auto& [name, bytes] : files) {
            EXPECT_TRUE(after.count(name)) << name << " is gone";
        }
    }
}

// A movement neither the database nor money.pending can take is not made: the booth, the till
// and the receipt counter stay as they were, the line hears nothing, nothing prints, and the
// operator is told to take (or pay out) no money. Once the disk takes it again, it is made.
TEST(MoneyHandOver, AMovementThatCannotBeMadeDurableDoesNotHappen) {
    OfficeRig rig;
    rig.StartAndRun();
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    ASSERT_TRUE(Ok(cmd.Execute("advance 1 10.00").back()));
    rig.Run(1'000);
    const KassaData till = rig.office->KassaCopy();
    const BoothSnapshot booth1 = rig.office->Snapshot(0);
    const std::size_t commandsBefore = rig.LineCommands().size();
    const std::size_t askedBefore = rig.prompt.Asked().size();

    // The disk is full: the database refuses and money.pending cannot be written.
    bool full = true;
    rig.journalStep = [&](JournalStep step) {
        if (full && step == JournalStep::kCommitDatabase) {
            throw StoreError("APPD.sqlite: database or disk is full");
        }
    };
    fs::create_directory(rig.dir / (std::string(kPendingJournalName) + ".tmp"));
    struct Refused {
        const char* command;
        const char* answer;
        const char* told;
    };
    for (const Refused& r :
         {Refused{"advance 2 5.00",
                  "error not saved: the advance on panel 2 was not made, take no money; neither "
                  "the database nor money.pending can be written",
                  kAdvanceNotSaved},
          Refused{"topup 1 5.00",
                  "error not saved: the topup on panel 1 was not made, take no money; neither "
                  "the database nor money.pending can be written",
                  kTopUpNotSaved},
          Refused{"settle 1 print",
                  "error not saved: the settle on panel 1 was not made, pay out nothing; neither "
                  "the database nor money.pending can be written",
                  kSettlementNotSaved}}) {
        SCOPED_TRACE(r.command);
        EXPECT_EQ(cmd.Execute(r.command).back(), r.answer);
        const auto asked = rig.prompt.Asked();
        ASSERT_GT(asked.size(), askedBefore);
        EXPECT_EQ(asked.back().text.rfind(r.told, 0), 0u) << asked.back().text;
        EXPECT_EQ(asked.back().caption, kMoneyNotSavedCaption);
    }
    rig.Run(2'000);
    EXPECT_EQ(rig.office->Snapshot(1).state, BoothState::kSwitchedOff);
    const BoothSnapshot now = rig.office->Snapshot(0);
    EXPECT_EQ(now.state, booth1.state);
    EXPECT_EQ(now.advanceLeft, 1000);
    EXPECT_EQ(now.advanceTaken, 1000);
    EXPECT_EQ(rig.office->KassaCopy().ToBytes(), till.ToBytes());
    EXPECT_EQ(rig.LineCommands().size(), commandsBefore) << "no line switched for them";
    EXPECT_TRUE(!fs::exists(rig.dir / "spool") || fs::is_empty(rig.dir / "spool"));

    // The disk has room again: the same advance is made, on the receipt number it would have
    // had, and it survives a kill.
    full = false;
    fs::remove(rig.dir / (std::string(kPendingJournalName) + ".tmp"));
    const std::string made = cmd.Execute("advance 2 5.00").back();
    EXPECT_EQ(made.rfind("ok panel 2 state 2 advance 5.00 receipt " +
                             std::to_string(booth1.receiptNumber + 1),
                         0),
              0u)
        << made;
    OfficeRig after;
    testing::CopyAsKilled(rig.dir.path(), after.dir.path());
    after.StartAndRun();
    EXPECT_EQ(after.office->Snapshot(0).advanceLeft, 1000);
    EXPECT_EQ(after.office->Snapshot(1).advanceLeft, 500);
    EXPECT_EQ(Query(after.dir.path(), "SELECT KIND, AMOUNT FROM MONEYLOG ORDER BY SEQ"),
              (std::vector<std::vector<std::string>>{{"advance", "1000"}, {"advance", "500"}}));
}

// A kill while the database refused: the turns money.pending holds resume as they were, under
// their own receipts, with the calls they made, and their settlements are booked once, under
// the receipt their advances took.
TEST(MoneyHandOver, TurnsMoneyPendingHeldResumeUnderTheirReceipts) {
    OfficeRig rig;
    rig.StartAndRun();
    rig.office->Config().Set(appcfg::kAutoTariffStart, 1);
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    // Booth 1's turn is settled once the database has it; booth 2 takes its turn while the
    // database refuses, and talks.
    ASSERT_TRUE(Ok(cmd.Execute("advance 1 10.00").back()));
    ASSERT_TRUE(Ok(cmd.Execute("settle 1 calc").back()));
    rig.journalStep = [](JournalStep step) {
        if (step == JournalStep::kCommitDatabase) {
            throw StoreError("APPD.sqlite: database is locked");
        }
    };
    ASSERT_TRUE(Ok(cmd.Execute("advance 1 7.00").back()));
    ASSERT_TRUE(Ok(cmd.Execute("advance 2 5.00").back()));
    rig.DialAndAnswer(1, "84951234567");
    rig.Run(20'000);
    rig.controller.HangUp(1);
    rig.Run(1'500);
    const BoothSnapshot booth1 = rig.office->Snapshot(0);
    const BoothSnapshot booth2 = rig.office->Snapshot(1);
    ASSERT_EQ(booth2.calls, 1);
    ASSERT_TRUE(fs::exists(rig.dir / kPendingJournalName));

    OfficeRig after;
    testing::CopyAsKilled(rig.dir.path(), after.dir.path());
    after.StartAndRun();
    for (const BoothSnapshot& before : {booth1, booth2}) {
        SCOPED_TRACE(before.panel + 1);
        const BoothSnapshot resumed = after.office->Snapshot(before.panel);
        EXPECT_EQ(resumed.receiptNumber, before.receiptNumber);
        EXPECT_EQ(resumed.advanceTaken, before.advanceTaken);
        EXPECT_EQ(resumed.advanceLeft, before.advanceLeft);
        EXPECT_EQ(resumed.calls, before.calls);
    }
    HeadlessCommands again(*after.office, [&](int64_t ms) { after.Run(ms); });
    ASSERT_TRUE(Ok(again.Execute("settle 1 calc").back()));
    ASSERT_TRUE(Ok(again.Execute("settle 2 calc").back()));

    EXPECT_EQ(Query(after.dir.path(),
                    "SELECT TICKET, count(*) FROM MONEYLOG WHERE KIND = "
                    "'settle' GROUP BY TICKET HAVING count(*) > 1"),
              std::vector<std::vector<std::string>>{});
    EXPECT_EQ(Query(after.dir.path(),
                    "SELECT count(*) FROM MONEYLOG WHERE KIND = 'settle' AND TICKET IN (" +
                        std::to_string(booth1.receiptNumber) + ", " +
                        std::to_string(booth2.receiptNumber) + ")"),
              (std::vector<std::vector<std::string>>{{"2"}}));
}

}  // namespace
}  // namespace miradel
