#pragma once
// What the office tells its money journal: each movement of money as it happens, and the
// talks under way, so that a crash can never lose an advance, a charge or a running call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/BoothCodes.h"
#include "common/Clock.h"
#include "common/Money.h"

namespace miradel {

enum class MoneyMoveKind : uint8_t {
    kAdvance = 1,     // a booth took an advance at switch-on
    kTopUp = 2,       // an advance added to a switched-on booth
    kCharge = 3,      // a billed call: from the booth's advance to the call income
    kSettle = 4,      // what a settled booth still held: paid back, or kept as unclaimed
    kCollection = 5,  // money taken away from the till
    kReconcile = 6,   // start-up: counter 0 set to the advances the booths really hold
    kFaxSettle = 7,   // an incoming fax paid for by its pages (ticket: the fax's number)
};

std::string_view MoneyMoveName(MoneyMoveKind kind);  // "advance", "topup", …
std::optional<MoneyMoveKind> MoneyMoveFromName(std::string_view name);
// The one range-checked way in from a file: nothing for a code that is no kind.
std::optional<MoneyMoveKind> MoneyMoveFromCode(int code);

struct MoneyMove {
    MoneyMoveKind kind = MoneyMoveKind::kAdvance;
    int16_t panel = -1;  // -1 for the till itself
    int16_t boothNumber = 0;
    int32_t ticket = 0;  // the booth's receipt number, or the last collected receipt
    Money amount = 0;
    LocalDateTime when;

    friend bool operator==(const MoneyMove&, const MoneyMove&) = default;
};

// A talk being metered: enough to bill it after a crash for the seconds metered so far.
struct RunningCall {
    int16_t panel = 0;
    int16_t boothNumber = 0;
    int32_t ticket = 0;
    std::string digits;
    int32_t tariff = 0;
    int32_t elapsed = 0;
    int32_t remaining = 0;
    bool flat = false;
    int32_t numberLength = 0;
    Money advanceLeft = 0;   // before this talk's charge
    Money advanceTaken = 0;  // since switch-on
    int16_t operatorNumber = 0;
    LocalDateTime start;
    BoothKind kind = BoothKind::kAvtomat;  // billed after a crash as its kind bills talks

    friend bool operator==(const RunningCall&, const RunningCall&) = default;
};

// Why a movement or a talk read back from a file or the database cannot be taken as it stands
// (a kind that is none, a booth outside 1..16, money or seconds below zero); empty when it
// can. Whatever fails here stops the start-up, as a damaged state file does.
std::string MoneyMoveProblem(const MoneyMove& move);
std::string RunningCallProblem(const RunningCall& call);

// Where the booths and the cash desk report their movements (engine thread).
class MoneyMoveSink {
  public:
    virtual ~MoneyMoveSink() = default;
    virtual void Note(const MoneyMove& move) = 0;
};

class NoMoneyMoves final : public MoneyMoveSink {
  public:
    void Note(const MoneyMove&) override {}
};

}  // namespace miradel
