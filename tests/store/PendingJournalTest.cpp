// money.pending as bytes: every kind of record reads back as it was written, and a file that
// is damaged or does not hold what it says is refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "store/PendingJournal.h"

namespace miradel {
namespace {

// Reads a fixture file whole as raw bytes, since istreambuf_iterator skips nothing, and returns
// the decoded journal with the decoder's error text, so a failed load can print its reason.
PendingLoad LoadFixture(const char* name) {
    std::ifstream in(std::filesystem::path(MIRADEL_PENDING_FIXTURES) / name, std::ios::binary);
    // The two iterators select the range constructor. A file that fails to open gives an empty
    // vector, not an exception.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    PendingLoad load;
    load.pending = DecodePendingJournal(bytes, load.error);
    return load;
}

// Builds a journal with a call row, an advance log row, an unclaimed row, a print job, a generic
// insert, a keyed update, one money move and a running talk, so one round trip passes through each
// of these encodings.
PendingJournal OneOfEachRecord() {
    PendingJournal pending;
    // 2^33 + 5 = 8589934597 does not fit in 32 bits, so a decoder that narrowed the revision would
    // read back a different value.
    pending.revision = (int64_t{1} << 33) + 5;
    JournalUnit unit;
    // The unit id likewise lies just above 2^32, at 4294967303.
    unit.id = (int64_t{1} << 32) + 7;
    CallRow call;
    call.call = FinishedCall{7, "84951234567", 75, 250, LocalDateTime{2009, 3, 5, 10, 0, 0}};
    call.ticket = 41;
    call.operatorNumber = 99;
    call.advance = 1000;
    call.rest = 750;
    call.tariff = 200;
    unit.rows.push_back(RecordOf(call));
    unit.rows.push_back(
        RecordOf(AdvanceLogRow{41, 1000, 1, 99, LocalDateTime{2009, 3, 5, 10, 1, 0}}));
    unit.rows.push_back(
        RecordOf(UnclaimedRow{41, 750, 1000, 7, 99, LocalDateTime{2009, 3, 5, 10, 2, 0}}));
    // The print job bytes include 0xFF and a zero, so the round trip checks bytes that are not
    // printable text.
    unit.rows.push_back(RecordOf(PrintJobRow{5, 41, {1, 2, 3, 0xFF}}));
    // A row of a table the office's own movements never write, and an update by key.
    unit.rows.push_back(JournalRecord::Insert("ENTERFAX")
                            .Set("NUMBER", int64_t{-(int64_t{1} << 31)})
                            .Set("SUMMA", RecordMoney{-450})
                            .Set("_TIME", RecordTime{23, 59, 59}));
    // The insert above stores -2^31, the smallest 32-bit value, a negative amount and a time at
    // the last second of the day. This update keys on AUTO at 2^40 and names FLAG both as a key
    // and as a new value, so key fields and set fields must stay apart.
    unit.rows.push_back(JournalRecord::Update("RETSUMMA")
                            .Where("AUTO", int64_t{1} << 40)
                            .Where("FLAG", int64_t{0})
                            .Set("FLAG", int64_t{1})
                            .Set("_DATER", RecordDate{2009, 3, 6}));
    MoneyMove move;
    move.panel = 0;
    move.boothNumber = 7;
    move.ticket = 41;
    move.amount = 1000;
    unit.moves.push_back(move);
    pending.units.push_back(unit);
    // The state carries a 32-byte and a 192-byte block and two counter pairs, all of which must
    // compare equal after decoding.
    pending.state.kassa = std::vector<uint8_t>(32, 1);
    pending.state.kabin = std::vector<uint8_t>(192, 0);
    pending.state.counters = {{100, 41}, {104, 7}};
    RunningCall running;
    running.boothNumber = 7;
    running.ticket = 41;
    running.digits = "8495";
    running.kind = BoothKind::kUniver;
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
    // Gives the call row's third field a different digit string. The copy must then compare
    // unequal, so equality takes in field values and not only the table name.
    other.units[0].rows[0].fields[2].value = std::string("8812");
    EXPECT_NE(other, pending);
}

TEST(PendingJournal, ADamagedOrCutFileIsRefusedWhole) {
    const std::vector<uint8_t> bytes = EncodePendingJournal(OneOfEachRecord());
    std::vector<uint8_t> damaged = bytes;
    // Flipping the lowest bit of byte 20 leaves the length unchanged, and the exact message shows
    // that the checksum is what refuses it.
    damaged[20] ^= 0x01;
    std::string error;
    EXPECT_FALSE(DecodePendingJournal(damaged, error).has_value());
    EXPECT_EQ(error, "контрольная сумма не совпадает: файл поврежден");
    // Only the first 10 bytes remain. The decoder must refuse them, and the message is not pinned
    // here.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 10);
    EXPECT_FALSE(DecodePendingJournal(cut, error).has_value());
}

// What no office writes is refused whole, as a damaged file is: the next start stops there
// rather than log a movement of no kind or bill a talk for less than no time.
TEST(PendingJournal, AMovementOrATalkNoOfficeMakesIsRefused) {
    // Each case edits a fresh valid journal in one place and names the exact error the decoder
    // must give.
    struct Case {
        const char* name;
        std::function<void(PendingJournal&)> edit;
        const char* error;
    };
    // Panels are stored from zero and reported from one: a stored panel 16 appears as 17 against
    // the range 1..16.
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
        {"a row of no catalogued table",
         [](PendingJournal& p) { p.units[0].rows[1].table = "AVANSINFO2"; },
         "запись не подходит к таблице: AVANSINFO2: there is no such table in the catalogue"},
        {"a row with a field its table lacks",
         [](PendingJournal& p) { p.units[0].rows[0].fields[0].name = "NUMBER2"; },
         "запись не подходит к таблице: INFO: there is no field NUMBER2"},
        {"a talk in a booth of no kind",
         [](PendingJournal& p) { p.state.running[0].kind = static_cast<BoothKind>(7); },
         "разговор на панели 1: неизвестный вид кабины 7"},
        {"a talk holding more than was paid in",
         [](PendingJournal& p) {
             // Leaving 500 of an advance when only 400 was paid in is refused, and the message
             // quotes the 400.
             p.state.running[0].advanceLeft = 500;
             p.state.running[0].advanceTaken = 400;
         },
         "разговор на панели 1: внесено меньше остатка аванса: 400"},
    };
    // SCOPED_TRACE labels any failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingJournal pending = OneOfEachRecord();
        c.edit(pending);
        std::string error;
        // Encoding returns bytes and has no error channel, so it takes the bad journal as given.
        // Only decoding refuses it, and a bad value stops the load just as damage does.
        EXPECT_FALSE(DecodePendingJournal(EncodePendingJournal(pending), error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

// Files the two earlier releases left (tests/store/fixtures, written by their code): the rows
// of their fixed layouts read as the records the office writes now, every talk as the
// automatic booth's. The first format has no unit ids and no revision.
std::vector<JournalUnit> UnitsOfTheEarlierFixtures() {
    const LocalDateTime t1{2026, 12, 13, 10, 15, 30, 25, 0};
    const LocalDateTime t2{2026, 12, 13, 10, 21, 4, 0, 0};
    JournalUnit advance;
    // Ticket 1207 takes an advance of 5000. The call unit charges 1240 and the settle unit closes
    // the turn.
    advance.moves.push_back({MoneyMoveKind::kAdvance, 2, 3, 1207, 5000, t1});
    JournalUnit call;
    call.rows.push_back(
        RecordOf(CallRow{FinishedCall{3, "84951234567", 185, 1240, t1}, 1207, 4, 5000, 3760, 400}));
    call.moves.push_back({MoneyMoveKind::kCharge, 2, 3, 1207, 1240, t2});
    JournalUnit settle;
    settle.rows.push_back(RecordOf(AdvanceLogRow{1207, 5000, 1, 4, t2}));
    settle.rows.push_back(RecordOf(UnclaimedRow{1207, 3760, 5000, 3, 4, t2}));
    settle.rows.push_back(RecordOf(PrintJobRow{9, 1207, {0x10, 0x00, 0xC0, 0xFF}}));
    settle.moves.push_back({MoneyMoveKind::kSettle, 2, 3, 1207, 3760, t2});
    return {advance, call, settle};
}

TEST(PendingJournal, TheFilesOfEarlierReleasesStillRead) {
    // The first format decodes with kUnknownRevision and every unit id zero. The second decodes
    // with revision 12 and ids 5, 6 and 7.
    const struct {
        const char* file;
        int64_t revision;
        std::vector<int64_t> ids;
    } cases[] = {
        {"money-first-format.pending", kUnknownRevision, {0, 0, 0}},
        {"money-second-format.pending", 12, {5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const PendingLoad load = LoadFixture(c.file);
        ASSERT_TRUE(load.pending.has_value()) << load.error;
        const PendingJournal& pending = *load.pending;
        EXPECT_EQ(pending.revision, c.revision);
        std::vector<JournalUnit> units = UnitsOfTheEarlierFixtures();
        // The expected units are built without ids, so each case copies its own ids in before
        // comparing.
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i].id = c.ids[i];
        }
        EXPECT_EQ(pending.units, units);
        ASSERT_EQ(pending.state.running.size(), 1u);
        const RunningCall& talk = pending.state.running[0];
        // Both fixtures must yield the automatic booth kind for their one talk.
        EXPECT_EQ(talk.kind, BoothKind::kAvtomat);
        EXPECT_EQ(talk.digits, "88127654321");
        EXPECT_EQ(talk.elapsed, 42);
        EXPECT_EQ(pending.state.counters,
                  (std::vector<std::pair<int32_t, int32_t>>{{100, 1208}, {560, 4}}));
        // Written again, it is a file of today's format that reads back the same.
        std::string error;
        // Decoding the re-encoded journal must give back everything the equality compares, so an
        // upgraded file loses nothing.
        const auto again = DecodePendingJournal(EncodePendingJournal(pending), error);
        ASSERT_TRUE(again.has_value()) << error;
        EXPECT_EQ(*again, pending);
    }
}

}  // namespace
}  // namespace miradel
