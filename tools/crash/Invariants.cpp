/*
 * Checks the money bookkeeping left in an office folder against itself. The sources are the
 * MONEYSTATE blobs and MONEYLOG movements in APPD.sqlite, the kassa.dat and kabin.cfg files,
 * money.pending and the INFO call table. MoneyOutsideTheTill replays the log per receipt to find
 * the part of top-ups-only booths' money the till never books. CheckTillAndBooths uses that part
 * to check the counters against the booths. CheckMoneyJournal checks the journal's own state after
 * a kill. CheckOffice, for an orderly idle stop, adds checks on the state files, duplicate
 * movements, the client's acknowledgements and the call rows. Each returns problem texts and adds
 * to the caller's MoneyFigures.
 */
#include "Invariants.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "booths/BoothKindRegistry.h"
#include "common/AtomicFile.h"
#include "state/KabinCfg.h"
#include "state/KassaDat.h"
#include "store/PendingJournal.h"

namespace miradel::crash {

namespace {

// Turns a decimal text into hundredths, e.g. "12.34" gives 1234. Text without two numbers around a
// dot, such as "12", gives -1.
int32_t Hundredths(const std::string& text) {
    unsigned units = 0;
    unsigned cents = 0;
    if (std::sscanf(text.c_str(), "%u.%u", &units, &cents) != 2) {
        return -1;
    }
    return static_cast<int32_t>(units * 100 + cents);
}

// Copies a BLOB column's bytes into a vector, so the result outlives the statement's current row.
std::vector<uint8_t> Blob(const SQLite::Column& c) {
    const auto* p = static_cast<const uint8_t*>(c.getBlob());
    return std::vector<uint8_t>(p, p + c.getBytes());
}

// One turn's money as the journal logged it.
struct TurnMoney {
    // Stays -1 when the log has no advance for the ticket, and such turns are skipped in the sums.
    int panel = -1;
    int64_t first = 0;  // the advance it was switched on with
    int64_t topUps = 0;
    int64_t charges = 0;
    int64_t settled = 0;
    // A turn counts as open until a settle row for its ticket is seen.
    bool open = true;
};

// What of the booths' money the till never sees, by each kind's booking: a remote line's first
// advance is paid where the line is, so the till holds only its top-ups, and its calls take
// from the first advance before they take from them.
struct OutsideTheTill {
    int64_t heldByOpenTurns = 0;  // what open turns hold beyond the till's part
    int64_t charges = 0;          // what calls took of first advances
    int64_t kept = 0;             // first advances taken less what was paid back of them
};

// Example for a top-ups-only booth with first advance 100 and charges 30 (top-ups play no part):
// 30 of the charges came from the first advance, leaving 70. While the turn is open, 70 is held
// outside and 100 is kept. Once it is settled with 50, kept is 100 − min(70, 50) = 50. Charges of
// 130 would count only 100 as outside.
OutsideTheTill MoneyOutsideTheTill(SQLite::Database& db, const KabinData& kabin) {
    std::map<int32_t, TurnMoney> turns;
    SQLite::Statement log(db, "SELECT KIND, PANEL, TICKET, AMOUNT FROM MONEYLOG ORDER BY SEQ");
    while (log.executeStep()) {
        const std::string kind = log.getColumn(0).getString();
        // Keyed by ticket. operator[] creates a turn on its first movement of any kind, so rows
        // can arrive in any order.
        TurnMoney& turn = turns[log.getColumn(2).getInt()];
        const int64_t amount = log.getColumn(3).getInt64();
        if (kind == "advance") {
            turn.panel = log.getColumn(1).getInt();
            turn.first = amount;
        } else if (kind == "topup") {
            turn.topUps += amount;
        } else if (kind == "charge") {
            turn.charges += amount;
        } else if (kind == "settle") {
            turn.settled += amount;
            turn.open = false;
        }
    }
    OutsideTheTill outside;
    for (const auto& [ticket, turn] : turns) {
        // Skips turns with no advance row, and panels outside the booth table that kabin.Record
        // could not look up.
        if (turn.panel < 0 || turn.panel >= kBoothCount) {
            continue;
        }
        const std::optional<BoothKind> kind = BoothKindFromCode(kabin.Record(turn.panel).kind);
        // Turns of booths whose kind code is unknown, or whose kind books its whole money in the
        // till, add nothing.
        if (!kind || KindTraits(*kind).till != TillBooking::kTopUpsOnly) {
            continue;
        }
        const int64_t fromFirst = std::min(turn.charges, turn.first);
        outside.charges += fromFirst;
        const int64_t firstLeft = turn.first - fromFirst;
        if (turn.open) {
            outside.heldByOpenTurns += firstLeft;
            outside.kept += turn.first;
        } else {
            // A payback is taken from the unspent first advance first, up to what was left of it.
            // Only the rest of the first advance stays outside the till.
            outside.kept += turn.first - std::min(firstLeft, turn.settled);
        }
    }
    return outside;
}

// The till adds up, no booth holds a negative advance, and counter 0 is what the booths hold
// (less what of it the till never saw), which goes into figures.held.
void CheckTillAndBooths(const KassaData& kassa, const KabinData& kabin, MoneyFigures& figures,
                        std::vector<std::string>& problems, int64_t heldOutside = 0) {
    // Counters 0..6 must add up to the total counter (kKassaTotal), e.g. 100+0+20+50+0+0+0 against
    // 170.
    int64_t sum = 0;
    for (int i = 0; i < 7; ++i) {
        sum += kassa.Get(i);
    }
    if (sum != kassa.Get(kKassaTotal)) {
        problems.push_back(fmt::format("counter 7 is {} but counters 0..6 add up to {}",
                                       kassa.Get(kKassaTotal), sum));
    }
    for (int panel = 0; panel < kBoothCount; ++panel) {
        const BoothSlotRecord& r = kabin.Record(panel);
        if (r.advance < 0) {
            problems.push_back(
                fmt::format("booth on panel {} holds a negative advance {}", panel + 1, r.advance));
        }
        const std::optional<BoothState> state = BoothStateFromCode(r.state);
        // Only booths neither absent nor switched off count toward held. A state code that
        // BoothStateFromCode does not recognise gives nullopt, which matches neither, so it
        // counts.
        if (state != BoothState::kAbsent && state != BoothState::kSwitchedOff) {
            figures.held += r.advance;
        }
    }
    // Counter 0 must equal the booths' advances less what open remote turns hold outside the till,
    // e.g. 300 held with 70 outside gives 230.
    if (kassa.Get(kKassaBoothAdvances) != figures.held - heldOutside) {
        problems.push_back(
            fmt::format("counter 0 is {} but the booths hold {} ({} of it outside "
                        "the till)",
                        kassa.Get(kKassaBoothAdvances), figures.held, heldOutside));
    }
}

// The blob must be exactly Data::kSize bytes. Any other length gives nothing rather than a
// truncated or padded record.
template <typename Data>
std::optional<Data> FromBlob(const std::vector<uint8_t>& blob) {
    if (blob.size() != Data::kSize) {
        return std::nullopt;
    }
    typename Data::Bytes bytes{};
    std::copy(blob.begin(), blob.end(), bytes.begin());
    return Data::FromBytes(bytes);
}

}  // namespace

// Meant for the folder as a kill left it. It checks the journal's stored state and log sums
// against each other, not the state files. An empty result can also mean that nothing was
// journaled yet.
std::vector<std::string> CheckMoneyJournal(const std::filesystem::path& folder,
                                           MoneyFigures& figures) {
    std::vector<std::string> problems;
    // Opened for writing like the office opens it: a transaction the kill cut short is rolled
    // back first, as the office's next start would.
    SQLite::Database db(folder / "APPD.sqlite", SQLite::OPEN_READWRITE);
    if (!db.tableExists("MONEYSTATE")) {
        return problems;  // stopped before the journal's tables were made
    }
    SQLite::Statement state(db, "SELECT KASSA, KABIN FROM MONEYSTATE WHERE ID = 1");
    if (!state.executeStep()) {
        return problems;  // killed before the first movement
    }
    const auto kassa = FromBlob<KassaData>(Blob(state.getColumn(0)));
    const auto kabin = FromBlob<KabinData>(Blob(state.getColumn(1)));
    if (!kassa || !kabin) {
        problems.push_back("the money journal's till or booths have the wrong size");
        return problems;
    }
    const OutsideTheTill outside = MoneyOutsideTheTill(db, *kabin);
    CheckTillAndBooths(*kassa, *kabin, figures, problems, outside.heldByOpenTurns);
    SQLite::Statement sums(db, "SELECT KIND, sum(AMOUNT) FROM MONEYLOG GROUP BY KIND");
    while (sums.executeStep()) {
        const std::string kind = sums.getColumn(0).getString();
        const int64_t amount = sums.getColumn(1).getInt64();
        // An advance and a top-up both count as money taken.
        if (kind == "advance" || kind == "topup") {
            figures.advances += amount;
        } else if (kind == "charge") {
            figures.charges += amount;
        } else if (kind == "settle") {
            figures.settled += amount;
        } else if (kind == "collection") {
            figures.collected += amount;
        } else if (kind == "fax") {
            figures.faxes += amount;
        }
    }
    // The fax counter is compared only while the log holds no collection.
    if (figures.collected == 0 && kassa->Get(kKassaFax) != figures.faxes) {
        problems.push_back(fmt::format("the journal's fax counter is {} but {} was paid for faxes",
                                       kassa->Get(kKassaFax), figures.faxes));
    }
    // Conservation: taken equals charged plus paid back plus still held, e.g. 500 = 120 + 200 +
    // 180.
    if (figures.advances != figures.charges + figures.settled + figures.held) {
        problems.push_back(fmt::format(
            "money is not conserved in the journal: taken {} != charged {} + settled {} + held {}",
            figures.advances, figures.charges, figures.settled, figures.held));
    }
    return problems;
}

// Compares kassa.dat and kabin.cfg byte for byte with the journal's newest state. That state is
// taken from money.pending when its revision is unknown or newer than the database's, and
// otherwise from MONEYSTATE.
std::vector<std::string> CheckStateFilesAgainstJournal(const std::filesystem::path& folder) {
    std::vector<std::string> problems;
    if (!std::filesystem::exists(folder / "APPD.sqlite")) {
        return problems;  // stopped before its database was made: nothing moved
    }
    SQLite::Database db(folder / "APPD.sqlite", SQLite::OPEN_READONLY);
    if (!db.tableExists("MONEYSTATE")) {
        return problems;  // stopped before the journal's tables were made: nothing moved
    }
    SQLite::Statement state(db, "SELECT KASSA, KABIN, REVISION FROM MONEYSTATE WHERE ID = 1");
    const bool stored = state.executeStep();
    std::vector<uint8_t> kassa;
    std::vector<uint8_t> kabin;
    int64_t revision = 0;
    if (stored) {
        kassa = Blob(state.getColumn(0));
        kabin = Blob(state.getColumn(1));
        revision = state.getColumn(2).getInt64();
    }
    // A database that refused the last commits has the journal's newest state in money.pending.
    const PendingLoad pending = LoadPendingJournal(folder);
    // An unreadable pending file is reported on its own, without going on to compare the state
    // files.
    if (!pending.error.empty()) {
        problems.push_back(pending.error);
        return problems;
    }
    if (pending.pending &&
        (pending.pending->revision == kUnknownRevision || pending.pending->revision > revision)) {
        kassa = pending.pending->state.kassa;
        kabin = pending.pending->state.kabin;
    } else if (!stored) {
        // Stopped before its start-up took the first commit: nothing moved, and the state
        // files are as that start found them.
        return problems;
    }
    // A missing file compares unequal to the journal's bytes and is reported the same way as
    // differing contents.
    if (kassa != ReadWholeFile(folder / "kassa.dat")) {
        problems.push_back("kassa.dat differs from the money journal after an orderly stop");
    }
    if (kabin != ReadWholeFile(folder / "kabin.cfg")) {
        problems.push_back("kabin.cfg differs from the money journal after an orderly stop");
    }
    return problems;
}

// The number after the first "receipt " in an answer text, or nothing when there is none.
std::optional<int32_t> ReceiptIn(const std::string& answer) {
    static const std::regex receipt(R"(receipt (\d+))");
    std::smatch m;
    if (std::regex_search(answer, m, receipt)) {
        return std::stoi(m[1]);
    }
    return std::nullopt;
}

// For an office that stopped idle and in order. Size checks on the state files come first, since
// without them nothing else can be read. After that, every problem found is collected rather than
// stopping at the first.
std::vector<std::string> CheckOffice(const std::filesystem::path& folder, const Acknowledged& acks,
                                     MoneyFigures& figures) {
    std::vector<std::string> problems;
    auto problem = [&problems](std::string text) { problems.push_back(std::move(text)); };

    const auto kassaFile = ReadWholeFile(folder / "kassa.dat");
    const auto kabinFile = ReadWholeFile(folder / "kabin.cfg");
    if (!kassaFile || kassaFile->size() != KassaData::kSize) {
        problem("kassa.dat is missing or not 32 bytes");
        return problems;
    }
    if (!kabinFile || kabinFile->size() != KabinData::kSize) {
        problem("kabin.cfg is missing or not 192 bytes");
        return problems;
    }
    KassaData::Bytes kb{};
    std::copy(kassaFile->begin(), kassaFile->end(), kb.begin());
    const KassaData kassa = KassaData::FromBytes(kb);
    KabinData::Bytes cb{};
    std::copy(kabinFile->begin(), kabinFile->end(), cb.begin());
    const KabinData kabin = KabinData::FromBytes(cb);

    // Opened read-only: after an orderly stop no cut transaction is expected to need rolling back.
    SQLite::Database db(folder / "APPD.sqlite", SQLite::OPEN_READONLY);
    const OutsideTheTill outside = MoneyOutsideTheTill(db, kabin);
    CheckTillAndBooths(kassa, kabin, figures, problems, outside.heldByOpenTurns);

    for (std::string& p : CheckStateFilesAgainstJournal(folder)) {
        problem(std::move(p));
    }
    {
        // An idle stop must leave no call marked as running.
        SQLite::Statement running(db, "SELECT count(*) FROM RUNNINGCALL");
        running.executeStep();
        if (running.getColumn(0).getInt() != 0) {
            problem("a talk is still recorded as running after the office stopped idle");
        }
    }

    // The movements.
    std::map<int32_t, int> advancesByTicket;
    // Holds the last amount seen per ticket. Duplicate advances are reported by the count check
    // below.
    std::map<int32_t, int32_t> advanceAmount;
    std::map<std::pair<int32_t, int32_t>, int> topUps;
    std::map<int32_t, int> settlesByTicket;
    std::map<int32_t, int> faxSettles;
    std::multiset<std::pair<int32_t, int32_t>> charges;
    {
        SQLite::Statement log(db, "SELECT KIND, TICKET, AMOUNT FROM MONEYLOG ORDER BY SEQ");
        while (log.executeStep()) {
            const std::string kind = log.getColumn(0).getString();
            const int32_t ticket = log.getColumn(1).getInt();
            const int32_t amount = log.getColumn(2).getInt();
            // Only reconcile rows may carry a negative amount.
            if (amount < 0 && kind != "reconcile") {
                problem(fmt::format("a {} of {} on receipt {} is negative", kind, amount, ticket));
            }
            if (kind == "advance") {
                ++advancesByTicket[ticket];
                advanceAmount[ticket] = amount;
                figures.advances += amount;
            } else if (kind == "topup") {
                ++topUps[{ticket, amount}];
                figures.advances += amount;
            } else if (kind == "charge") {
                charges.insert({ticket, amount});
                figures.charges += amount;
            } else if (kind == "settle") {
                ++settlesByTicket[ticket];
                figures.settled += amount;
            } else if (kind == "collection") {
                figures.collected += amount;
            } else if (kind == "fax") {
                ++faxSettles[ticket];
                figures.faxes += amount;
            }
        }
    }
    for (const auto& [fax, count] : faxSettles) {
        if (count != 1) {
            problem(fmt::format("fax {} was paid for {} times", fax, count));
        }
    }
    for (const auto& [ticket, count] : advancesByTicket) {
        if (count != 1) {
            problem(fmt::format("receipt {} took its advance {} times", ticket, count));
        }
    }
    for (const auto& [ticket, count] : settlesByTicket) {
        if (count != 1) {
            problem(fmt::format("receipt {} was settled {} times", ticket, count));
        }
    }
    for (const auto& [ticket, amount] : acks.advances) {
        if (advancesByTicket.count(ticket) == 0) {
            problem(fmt::format("the acknowledged advance {} on receipt {} is not in the journal",
                                amount, ticket));
        } else if (advanceAmount[ticket] != amount) {
            problem(fmt::format("receipt {}: {} acknowledged, {} in the journal", ticket, amount,
                                advanceAmount[ticket]));
        }
    }
    // A top-up whose answer never reached the client may or may not be in the journal. The logged
    // count must therefore lie between the acknowledged count and the sent count, e.g. sent 3 and
    // acknowledged 2 allows 2 or 3 logged but flags 1 or 4.
    for (const auto& [key, count] : acks.topUps) {
        const int logged = topUps.count(key) ? topUps.at(key) : 0;
        const int sent = acks.topUpsSent.count(key) ? acks.topUpsSent.at(key) : 0;
        if (logged < count || logged > sent) {
            problem(
                fmt::format("top-ups of {} on receipt {}: {} acknowledged, {} sent, {} in the "
                            "journal",
                            key.second, key.first, count, sent, logged));
        }
    }
    // Only acknowledged settlements are required. Unacknowledged ones in the journal pass, and
    // duplicates were already caught above.
    for (int32_t ticket : acks.settlements) {
        if (settlesByTicket.count(ticket) == 0) {
            problem(fmt::format("the acknowledged settlement of receipt {} is not in the journal",
                                ticket));
        }
    }

    // Every billed call in INFO exactly once, and each one's charge in the till.
    std::multiset<std::pair<int32_t, int32_t>> rows;
    int64_t rowSum = 0;
    {
        SQLite::Statement info(db, "SELECT TICKET, SUMMA FROM INFO");
        while (info.executeStep()) {
            const int32_t summa = Hundredths(info.getColumn(1).getString());
            rows.insert({info.getColumn(0).getInt(), summa});
            rowSum += summa;
            ++figures.calls;
        }
    }
    // Compared as multisets of (receipt, hundredths), so each call must appear as often in INFO as
    // its charge does in the log.
    if (rows != charges) {
        problem(
            fmt::format("the call table holds {} calls worth {} but the journal {} charges "
                        "worth {}",
                        rows.size(), rowSum, charges.size(), figures.charges));
    }
    // Counter 3 holds only the charges the till saw, i.e. all charges less what remote lines'
    // first advances paid.
    if (figures.collected == 0 &&
        kassa.Get(kKassaBoothCalls) != figures.charges - outside.charges) {
        problem(
            fmt::format("counter 3 is {} but the calls were charged {} ({} of it outside the "
                        "till)",
                        kassa.Get(kKassaBoothCalls), figures.charges, outside.charges));
    }
    if (figures.advances != figures.charges + figures.settled + figures.held) {
        problem(fmt::format("money is not conserved: taken {} != charged {} + settled {} + held {}",
                            figures.advances, figures.charges, figures.settled, figures.held));
    }
    if (figures.collected == 0 && kassa.Get(kKassaFax) != figures.faxes) {
        problem(fmt::format("counter 2 is {} but {} was paid for faxes", kassa.Get(kKassaFax),
                            figures.faxes));
    }
    // The total counter is taken less paid back plus faxes less first advances kept outside the
    // till, e.g. 500 − 200 + 30 − 50 = 280.
    if (figures.collected == 0 && kassa.Get(kKassaTotal) != figures.advances - figures.settled +
                                                                figures.faxes - outside.kept) {
        problem(
            fmt::format("counter 7 is {} but {} was taken, {} paid out, {} paid for faxes and "
                        "{} kept outside the till",
                        kassa.Get(kKassaTotal), figures.advances, figures.settled, figures.faxes,
                        outside.kept));
    }
    return problems;
}

}  // namespace miradel::crash
