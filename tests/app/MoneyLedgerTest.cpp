// The engine side of the money journal on a store that can be made to refuse: nothing is
// acknowledged or printed before it is durable, a pending file carries movements over a
// restart in their order, and an operator answering "Повторить" at once cannot spin the engine.

#include "app/wiring/ledger/MoneyLedger.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/AtomicFile.h"
#include "store/MoneyJournal.h"
#include "store/PendingJournal.h"
#include "store/StoreError.h"
#include "store/StoreTestSupport.h"
#include "store/TDMInfo.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

namespace fs = std::filesystem;

// Stands in for the database: Load gives nothing until a first successful Commit, and Commit
// counts each attempt, throws StoreError while refuse is set, and otherwise stores the new units
// before replacing the state and revision.
class FakeJournal final : public MoneyJournalStore {
  public:
    std::optional<StoredMoneyState> Load() override {
        if (!state) {
            return std::nullopt;
        }
        return StoredMoneyState{*state, mark};
    }
    void Commit(const std::vector<JournalUnit>& units, const MoneyState& s,
                int64_t revision) override {
        ++attempts;
        if (refuse) {
            throw StoreError("APPD.sqlite: the disk is full");
        }
        for (const JournalUnit& unit : units) {
            // Ids must grow: a unit handed over again, with an id at or below mark.lastUnit, is
            // skipped, so each unit is recorded once however often it is offered.
            if (unit.id > mark.lastUnit) {
                committed.push_back(unit);
                mark.lastUnit = unit.id;
            }
        }
        state = s;
        mark.revision = revision;
    }
    bool refuse = false;
    int attempts = 0;
    std::vector<JournalUnit> committed;
    std::optional<MoneyState> state;
    JournalMark mark;
};

MoneyMove Move(MoneyMoveKind kind, int32_t ticket, Money amount) {
    // Only kind, ticket and amount vary between the tests; the other fields stay fixed.
    return {kind, 0, 1, ticket, amount, {}};
}

struct LedgerRig {
    explicit LedgerRig(fs::path where) : folder(std::move(where)) {}

    MoneyLedger::Recovery Recover() {
        // Accept follows only an error-free Recover, so after a failed recovery the rig leaves the
        // ledger unaccepted.
        MoneyLedger::Recovery recovery = ledger.Recover();
        if (recovery.error.empty()) {
            ledger.Accept();
        }
        return recovery;
    }
    // One engine operation that moves money and prints for it.
    Durability Advance(int32_t ticket, Money amount) {
        // kassa changes before Commit so the state the ledger reads already holds this movement;
        // the callback records the ticket once the movement is durable, so printed lists what
        // reached the database or the pending file.
        kassa += amount;
        ledger.Note(Move(MoneyMoveKind::kAdvance, ticket, amount));
        ledger.AfterDurable([this, ticket] { printed.push_back(ticket); });
        return ledger.Commit();
    }

    fs::path folder;
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    FakeJournal journal;
    ScriptedPrompt prompt{PromptAnswer::No};
    RecordingOperatorLog log;
    LastErrorSlot lastError;
    int32_t kassa = 0;
    std::vector<int32_t> printed;
    // Declared last, so it is built after the journal, prompt, log, error slot and scheduler it
    // refers to. The state function packs kassa into two little-endian bytes: 1300 is 0x0514,
    // giving {0x14, 0x05}.
    MoneyLedger ledger{
        {journal, folder,
         [this] {
             MoneyState s;
             s.kassa = {static_cast<uint8_t>(kassa), static_cast<uint8_t>(kassa >> 8)};
             return s;
         },
         prompt, log, lastError, scheduler}};
};

TEST(MoneyLedger, NothingIsAcknowledgedOrPrintedBeforeItIsDurable) {
    testing::TempDir dir;
    // With no folder, neither the database nor the pending file takes the movement, so nothing
    // becomes durable.
    LedgerRig rig(dir / "no-such-folder");  // the pending file cannot be written either
    rig.Recover();
    rig.journal.refuse = true;
    EXPECT_EQ(rig.Advance(1, 500), Durability::kNotSaved);
    EXPECT_EQ(rig.Advance(2, 700), Durability::kNotSaved);
    EXPECT_TRUE(rig.printed.empty());
    ASSERT_EQ(rig.prompt.Asked().size(), 1u);  // the second failure came while "Отмена" waited
    EXPECT_EQ(rig.lastError.Get().text, "APPD.sqlite: the disk is full");
    EXPECT_EQ(rig.log.Entries().back().event, OperatorLogEvent::kDatabaseError);

    // Once the store accepts, the next Commit carries the two held movements ahead of the new one,
    // printing and committing tickets 1, 2 and 3 in that order with kassa 500+700+100=1300.
    rig.journal.refuse = false;
    EXPECT_EQ(rig.Advance(3, 100), Durability::kCommitted);
    EXPECT_EQ(rig.printed, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(rig.journal.committed.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.journal.committed[i].moves[0].ticket, i + 1);  // in their order
    }
    EXPECT_EQ(rig.journal.state->kassa, (std::vector<uint8_t>{0x14, 0x05}));  // 1300
}

TEST(MoneyLedger, APendingFileCarriesTheMovementsOverARestartInTheirOrder) {
    testing::TempDir dir;
    {
        // A refusing database with a writable folder sends each movement to the pending file,
        // which counts as durable for printing.
        LedgerRig first(dir.path());
        first.Recover();
        first.journal.refuse = true;
        EXPECT_EQ(first.Advance(7, 500), Durability::kPendingFile);
        EXPECT_EQ(first.Advance(8, 250), Durability::kPendingFile);
        // Durable in the file: the receipts print.
        EXPECT_EQ(first.printed, (std::vector<int32_t>{7, 8}));
    }
    // The first rig is destroyed by now, so the file alone has to carry both movements.
    ASSERT_TRUE(fs::exists(dir / kPendingJournalName));

    LedgerRig second(dir.path());
    // Recovery reads both units back with the state they lead to, 500+250=750, which is 0x02EE and
    // so {0xee, 0x02}.
    const MoneyLedger::Recovery recovery = second.Recover();
    EXPECT_EQ(recovery.pendingUnits, 2u);
    ASSERT_TRUE(recovery.state);
    EXPECT_EQ(recovery.state->kassa, (std::vector<uint8_t>{0xee, 0x02}));  // 750
    // Set to agree with the recovered state, so the commit writes 750; once both units are in the
    // database the pending file is removed.
    second.kassa = 750;
    EXPECT_EQ(second.ledger.Commit(), Durability::kCommitted);
    ASSERT_EQ(second.journal.committed.size(), 2u);
    EXPECT_EQ(second.journal.committed[0].moves[0].ticket, 7);
    EXPECT_EQ(second.journal.committed[1].moves[0].ticket, 8);
    EXPECT_FALSE(fs::exists(dir / kPendingJournalName));
}

TEST(MoneyLedger, ADamagedPendingFileStopsTheStartRatherThanLoseIt) {
    testing::TempDir dir;
    // Three bytes that are no pending journal: Recover reports the path and stops instead of
    // overwriting the file.
    ASSERT_EQ(WriteFileAtomically(dir / kPendingJournalName, std::vector<uint8_t>{1, 2, 3}), "");
    LedgerRig rig(dir.path());
    EXPECT_EQ(rig.Recover().error,
              (dir / kPendingJournalName).string() + ": это не журнал отложенных движений денег");
    // The rig skipped Accept after the failed Recover, so Commit returns kNotSaved without ever
    // calling the journal.
    EXPECT_EQ(rig.Advance(1, 100), Durability::kNotSaved);  // nothing commits before recovery
    EXPECT_EQ(rig.journal.attempts, 0);
}

// A record the catalogue does not take is the code's fault, never the data's: it is refused
// where it is staged and told, and the movement's other rows go on to the database.
TEST(MoneyLedger, ARecordTheCatalogueDoesNotTakeIsRefusedWhereItIsStaged) {
    testing::TempDir dir;
    LedgerRig rig(dir.path());
    rig.Recover();
    // INFO's NUMBER is given a text where it takes a number; Stage returns false, fills the last
    // error and logs a database error.
    EXPECT_FALSE(rig.ledger.Stage(JournalRecord::Insert("INFO").Set("NUMBER", std::string("1"))));
    EXPECT_EQ(rig.lastError.Get().text, "INFO: field NUMBER does not take a text");
    ASSERT_FALSE(rig.log.Entries().empty());
    EXPECT_EQ(rig.log.Entries().back().event, OperatorLogEvent::kDatabaseError);
    // A valid update is staged and then goes out with the next movement's unit as its only row;
    // the refused insert is not among them.
    const JournalRecord paidOut =
        JournalRecord::Update("RETSUMMA").Where("AUTO", int64_t{3}).Set("FLAG", int64_t{1});
    EXPECT_TRUE(rig.ledger.Stage(paidOut));
    EXPECT_EQ(rig.Advance(1, 100), Durability::kCommitted);
    ASSERT_EQ(rig.journal.committed.size(), 1u);
    EXPECT_EQ(rig.journal.committed[0].rows, std::vector<JournalRecord>{paidOut});
}

// money.pending as the releases before open records wrote it, handed over by today's ledger to
// a real database: every row lands in its table, every movement in the log, once.
TEST(MoneyLedger, APendingFileOfAnEarlierReleaseIsHandedOverWhole) {
    // Each fixture is a money.pending in an older layout, and both must yield the same rows.
    for (const char* fixture : {"money-first-format.pending", "money-second-format.pending"}) {
        SCOPED_TRACE(fixture);
        testing::TempDir dir;
        fs::copy_file(fs::path(MIRADEL_PENDING_FIXTURES) / fixture, dir / kPendingJournalName);
        VirtualClock clock;
        VirtualScheduler scheduler{clock};
        // Set from the recovered state before Accept and Commit, because the ledger's state
        // function dereferences it and needs a value by the first Commit.
        std::optional<MoneyState> now;
        {
            // The block ends, and with it the ledger, journal and database objects, before the
            // checks below read APPD.sqlite.
            TDMInfo dm(dir.path(), clock, {});
            MoneyJournal journal(dm);
            ScriptedPrompt prompt{PromptAnswer::No};
            RecordingOperatorLog log;
            MoneyLedger ledger{{journal, dir.path(), [&] { return *now; }, prompt, log,
                                dm.LastError(), scheduler}};
            const MoneyLedger::Recovery recovery = ledger.Recover();
            ASSERT_EQ(recovery.error, "");
            EXPECT_EQ(recovery.pendingUnits, 3u);
            ASSERT_TRUE(recovery.state);
            ASSERT_EQ(recovery.state->running.size(), 1u);
            EXPECT_EQ(recovery.state->running[0].kind, BoothKind::kAvtomat);
            now = recovery.state;
            ledger.Accept();
            EXPECT_EQ(ledger.Commit(), Durability::kCommitted);
            // No prompt was shown, so the handover succeeded on its first attempt.
            EXPECT_TRUE(prompt.Asked().empty());
        }
        EXPECT_FALSE(fs::exists(dir / kPendingJournalName));
        const fs::path appd = dir / "APPD.sqlite";
        using Table = std::vector<std::vector<std::string>>;
        EXPECT_EQ(testing::Rows(appd,
                                "SELECT NUMBER, OPERATOR, DIAL_UP, TICKET, DURATION, "
                                "TARIF, SUMMA, AVANS, REST, _DATE, _TIME FROM INFO"),
                  (Table{{"3", "4", "84951234567", "1207", "03:05", "4.00", "12.40", "5000",
                          "37.60", "2026-12-13", "10:15:30"}}));
        EXPECT_EQ(testing::Rows(appd, "SELECT OPERATOR, TICKET, SUMMA, FLAG FROM AVANSINFO"),
                  (Table{{"4", "1207", "50.00", "1"}}));
        EXPECT_EQ(testing::Rows(appd,
                                "SELECT ATICKET, RET_SUMMA, AVANS, NUMBER, FLAG, _TIME "
                                "FROM RETSUMMA"),
                  (Table{{"1207", "37.60", "50.00", "3", "0", "10:21:04"}}));
        EXPECT_EQ(testing::Rows(appd, "SELECT ID, TICKET, hex(DOC) FROM PRINTJOB"),
                  (Table{{"9", "1207", "1000C0FF"}}));
        // The log keeps the three movements in sequence, and the charge plus the settlement make
        // the advance: 1240+3760=5000.
        EXPECT_EQ(testing::Rows(appd, "SELECT KIND, AMOUNT FROM MONEYLOG ORDER BY SEQ"),
                  (Table{{"advance", "5000"}, {"charge", "1240"}, {"settle", "3760"}}));
        EXPECT_EQ(testing::Rows(appd, "SELECT PANEL, TICKET, KIND FROM RUNNINGCALL"),
                  (Table{{"5", "1210", "1"}}));
    }
}

TEST(MoneyLedger, AnAnswerGivenAtOnceCannotSpinTheEngine) {
    testing::TempDir dir;
    LedgerRig rig(dir.path());
    rig.Recover();
    // A second ledger on the same journal whose prompt answers Yes at once, with a constant
    // one-byte state.
    ScriptedPrompt yes{PromptAnswer::Yes};
    MoneyLedger ledger{{rig.journal, dir.path(),
                        [] {
                            MoneyState s;
                            s.kassa = {1};
                            return s;
                        },
                        yes, rig.log, rig.lastError, rig.scheduler}};
    ledger.Recover();
    ledger.Accept();
    rig.journal.refuse = true;
    ledger.Note(Move(MoneyMoveKind::kAdvance, 1, 100));
    EXPECT_EQ(ledger.Commit(), Durability::kPendingFile);
    // Sixty virtual seconds pass only through this call, so every retry is one the scheduler ran,
    // however quickly Yes comes.
    rig.scheduler.RunFor(60'000);
    // Asked again after 1, 2, 4, 8, 16 s: a handful of tries in a minute, not thousands.
    EXPECT_LE(rig.journal.attempts, 8);
    EXPECT_GE(yes.Asked().size(), 3u);
    // Once the store accepts, another minute lets a scheduled retry hand the pending unit over:
    // none left and exactly one committed.
    rig.journal.refuse = false;
    rig.scheduler.RunFor(60'000);
    EXPECT_EQ(ledger.PendingUnits(), 0u);
    EXPECT_EQ(rig.journal.committed.size(), 1u);
}

}  // namespace
}  // namespace miradel
