#pragma once
// The money checks over an office's working folder once it has stopped: the till, the state
// files against the money journal, the call table against the movements, money conservation,
// and every movement the office acknowledged present exactly once.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace miradel::crash {

// What the office said "ok" to, and what was asked of it (acknowledged or not).
struct Acknowledged {
    std::map<int32_t, int32_t> advances;  // receipt number -> amount
    // (receipt number, amount) -> how many were acknowledged / how many were sent at all
    std::map<std::pair<int32_t, int32_t>, int> topUps;
    std::map<std::pair<int32_t, int32_t>, int> topUpsSent;
    std::vector<int32_t> settlements;  // receipt numbers
};

struct MoneyFigures {
    int64_t advances = 0;  // advances and top-ups taken
    int64_t charges = 0;
    int64_t settled = 0;  // paid back or kept as unclaimed
    int64_t held = 0;     // what the booths hold now
    int64_t collected = 0;
    int64_t faxes = 0;  // incoming faxes paid for
    int calls = 0;
};

// What holds in the money journal at every instant, even right after a kill: its till adds up,
// no booth in it holds a negative advance, and the movements logged add up to what its booths
// hold. Every violation found; empty when all holds (or no movement was made yet).
std::vector<std::string> CheckMoneyJournal(const std::filesystem::path& folder,
                                           MoneyFigures& figures);

// After an orderly stop: kassa.dat and kabin.cfg hold what the money journal holds (its newest
// state: money.pending's when the database refused the last commits).
std::vector<std::string> CheckStateFilesAgainstJournal(const std::filesystem::path& folder);

// The receipt number in an office's answer ("… receipt 12 …").
std::optional<int32_t> ReceiptIn(const std::string& answer);

// Every violation found, each a sentence naming it; empty when all holds.
std::vector<std::string> CheckOffice(const std::filesystem::path& folder, const Acknowledged& acks,
                                     MoneyFigures& figures);

}  // namespace miradel::crash
