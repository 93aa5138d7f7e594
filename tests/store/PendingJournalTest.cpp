// money.pending as bytes: every kind of record reads back as it was written, and a file that
// is damaged or does not hold what it says is refused whole.
#include <gtest/gtest.h>

#include <functional>

#include "store/PendingJournal.h"

namespace miradel {
namespace {

PendingJournal OneOfEachRecord() {
    PendingJournal pending;
    pending.revision = (int64_t{1} << 33) + 5;
    JournalUnit unit;
    unit.id = (int64_t{1} << 32) + 7;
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

// What no office writes is refused whole, as a damaged file is: the next start stops there
// rather than log a movement of no kind or bill a talk for less than no time.
TEST(PendingJournal, AMovementOrATalkNoOfficeMakesIsRefused) {
    struct Case {
        const char* name;
        std::function<void(PendingJournal&)> edit;
        const char* error;
    };
    const Case cases[] = {
        {"a movement kind that is none",
         [](PendingJournal& p) { p.units[0].moves[0].kind = static_cast<MoneyMoveKind>(99); },
         "неизвестный вид движения денег 99"},
        {"an advance below zero", [](PendingJournal& p) { p.units[0].moves[0].amount = -1000; },
         "движение advance: отрицательная сумма -1000"},
        {"a booth beyond the sixteenth", [](PendingJournal& p) { p.units[0].moves[0].panel = 16; },
         "движение advance: панель 17 вне 1..16"},
        {"a talk with less than no time left",
         [](PendingJournal& p) { p.state.running[0].remaining = -5; },
         "разговор на панели 1: отрицательный остаток времени -5"},
        {"a talk of less than no seconds",
         [](PendingJournal& p) { p.state.running[0].elapsed = -1; },
         "разговор на панели 1: отрицательная длительность -1"},
        {"a talk holding more than was paid in",
         [](PendingJournal& p) {
             p.state.running[0].advanceLeft = 500;
             p.state.running[0].advanceTaken = 400;
         },
         "разговор на панели 1: внесено меньше остатка аванса: 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingJournal pending = OneOfEachRecord();
        c.edit(pending);
        std::string error;
        EXPECT_FALSE(DecodePendingJournal(EncodePendingJournal(pending), error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

// A file an earlier release left: no unit ids and no revision, read as before (newer than the
// database, its units not in it yet).
TEST(PendingJournal, AFileOfTheFirstFormatStillReads) {
    PendingJournal pending = OneOfEachRecord();
    std::vector<uint8_t> bytes = EncodePendingJournal(pending);
    // The first format: magic "MRDPEND1", no revision after it, no id before each unit.
    std::vector<uint8_t> first(bytes.begin(), bytes.begin() + 8);
    first[7] = '1';
    first.insert(first.end(), bytes.begin() + 16, bytes.begin() + 20);  // the unit count
    first.insert(first.end(), bytes.begin() + 28, bytes.end() - 4);     // the rest, no id
    uint32_t hash = 2166136261u;
    for (uint8_t b : first) {
        hash = (hash ^ b) * 16777619u;
    }
    for (int i = 0; i < 4; ++i) {
        first.push_back(static_cast<uint8_t>(hash >> (8 * i)));
    }
    std::string error;
    const std::optional<PendingJournal> back = DecodePendingJournal(first, error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(back->revision, kUnknownRevision);
    ASSERT_EQ(back->units.size(), 1u);
    EXPECT_EQ(back->units[0].id, 0);
    pending.units[0].id = 0;
    EXPECT_EQ(back->units, pending.units);
    EXPECT_EQ(back->state, pending.state);
}

}  // namespace
}  // namespace miradel
