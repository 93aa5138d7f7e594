// money.pending as bytes: every kind of record reads back as it was written, and a file that
// is damaged or does not hold what it says is refused whole.
#include <gtest/gtest.h>

#include "store/PendingJournal.h"

namespace miradel {
namespace {

PendingJournal OneOfEachRecord() {
    PendingJournal pending;
    JournalUnit unit;
    CallRow call;
    call.call = FinishedCall{7, "84951234567", 75, 250, LocalDateTime{2009, 3, 5, 10, 0, 0}};
    call.ticket = 41;
    call.operatorNumber = 99;
    call.advance = 1000;
    call.rest = 750;
    call.tariff = 200;
    unit.rows.push_back(call);
    unit.rows.push_back(AdvanceLogRow{41, 1000, 1, 99, LocalDateTime{2009, 3, 5, 10, 1, 0}});
    unit.rows.push_back(UnclaimedRow{41, 750, 1000, 7, 99, LocalDateTime{2009, 3, 5, 10, 2, 0}});
    unit.rows.push_back(PrintJobRow{5, 41, {1, 2, 3, 0xFF}});
    MoneyMove move;
    move.panel = 0;
    move.boothNumber = 7;
    move.ticket = 41;
    move.amount = 1000;
    unit.moves.push_back(move);
    pending.units.push_back(unit);
    pending.state.kassa = std::vector<uint8_t>(32, 1);
    pending.state.kabin = std::vector<uint8_t>(192, 0);
    pending.state.counters = {{100, 41}, {104, 7}};
    RunningCall running;
    running.boothNumber = 7;
    running.ticket = 41;
    running.digits = "8495";
    pending.state.running.push_back(running);
    return pending;
}

TEST(PendingJournal, EveryRecordKindReadsBackAsWritten) {
    const PendingJournal pending = OneOfEachRecord();
    std::string error;
    const std::optional<PendingJournal> back =
        DecodePendingJournal(EncodePendingJournal(pending), error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, pending);
    // The call row compares by its call too: another number is another row.
    PendingJournal other = pending;
    std::get<CallRow>(other.units[0].rows[0]).call.dialled = "8812";
    EXPECT_NE(other, pending);
}

TEST(PendingJournal, ADamagedOrCutFileIsRefusedWhole) {
    const std::vector<uint8_t> bytes = EncodePendingJournal(OneOfEachRecord());
    std::vector<uint8_t> damaged = bytes;
    damaged[20] ^= 0x01;
    std::string error;
    EXPECT_FALSE(DecodePendingJournal(damaged, error).has_value());
    EXPECT_EQ(error, "контрольная сумма не совпадает: файл поврежден");
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 10);
    EXPECT_FALSE(DecodePendingJournal(cut, error).has_value());
}

}  // namespace
}  // namespace miradel
