// The engine side of the money journal on a store that can be made to refuse: nothing is
// acknowledged or printed before it is durable, a pending file carries movements over a
// restart in their order, and an operator answering "Повторить" at once cannot spin the engine.

#include "app/ledger/MoneyLedger.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/AtomicFile.h"
#include "store/PendingJournal.h"
#include "store/StoreError.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

namespace fs = std::filesystem;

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
    return {kind, 0, 1, ticket, amount, {}};
}

struct LedgerRig {
    explicit LedgerRig(fs::path where) : folder(std::move(where)) {}

    MoneyLedger::Recovery Recover() {
        MoneyLedger::Recovery recovery = ledger.Recover();
        if (recovery.error.empty()) {
            ledger.Accept();
        }
        return recovery;
    }
    // One engine operation that moves money and prints for it.
    Durability Advance(int32_t ticket, Money amount) {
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
    LedgerRig rig(dir / "no-such-folder");  // the pending file cannot be written either
    rig.Recover();
    rig.journal.refuse = true;
    EXPECT_EQ(rig.Advance(1, 500), Durability::kNotSaved);
    EXPECT_EQ(rig.Advance(2, 700), Durability::kNotSaved);
    EXPECT_TRUE(rig.printed.empty());
    ASSERT_EQ(rig.prompt.Asked().size(), 1u);  // the second failure came while "Отмена" waited
    EXPECT_EQ(rig.lastError.Get().text, "APPD.sqlite: the disk is full");
    EXPECT_EQ(rig.log.Entries().back().event, OperatorLogEvent::kDatabaseError);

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
        LedgerRig first(dir.path());
        first.Recover();
        first.journal.refuse = true;
        EXPECT_EQ(first.Advance(7, 500), Durability::kPendingFile);
        EXPECT_EQ(first.Advance(8, 250), Durability::kPendingFile);
        // Durable in the file: the receipts print.
        EXPECT_EQ(first.printed, (std::vector<int32_t>{7, 8}));
    }
    ASSERT_TRUE(fs::exists(dir / kPendingJournalName));

    LedgerRig second(dir.path());
    const MoneyLedger::Recovery recovery = second.Recover();
    EXPECT_EQ(recovery.pendingUnits, 2u);
    ASSERT_TRUE(recovery.state);
    EXPECT_EQ(recovery.state->kassa, (std::vector<uint8_t>{0xee, 0x02}));  // 750
    second.kassa = 750;
    EXPECT_EQ(second.ledger.Commit(), Durability::kCommitted);
    ASSERT_EQ(second.journal.committed.size(), 2u);
    EXPECT_EQ(second.journal.committed[0].moves[0].ticket, 7);
    EXPECT_EQ(second.journal.committed[1].moves[0].ticket, 8);
    EXPECT_FALSE(fs::exists(dir / kPendingJournalName));
}

TEST(MoneyLedger, ADamagedPendingFileStopsTheStartRatherThanLoseIt) {
    testing::TempDir dir;
    ASSERT_EQ(WriteFileAtomically(dir / kPendingJournalName, std::vector<uint8_t>{1, 2, 3}), "");
    LedgerRig rig(dir.path());
    EXPECT_EQ(rig.Recover().error,
              (dir / kPendingJournalName).string() + ": это не журнал отложенных движений денег");
    EXPECT_EQ(rig.Advance(1, 100), Durability::kNotSaved);  // nothing commits before recovery
    EXPECT_EQ(rig.journal.attempts, 0);
}

TEST(MoneyLedger, AnAnswerGivenAtOnceCannotSpinTheEngine) {
    testing::TempDir dir;
    LedgerRig rig(dir.path());
    rig.Recover();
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
    rig.scheduler.RunFor(60'000);
    // Asked again after 1, 2, 4, 8, 16 s: a handful of tries in a minute, not thousands.
    EXPECT_LE(rig.journal.attempts, 8);
    EXPECT_GE(yes.Asked().size(), 3u);
    rig.journal.refuse = false;
    rig.scheduler.RunFor(60'000);
    EXPECT_EQ(ledger.PendingUnits(), 0u);
    EXPECT_EQ(rig.journal.committed.size(), 1u);
}

}  // namespace
}  // namespace miradel
