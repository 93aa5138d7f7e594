/*
 * Converts movement kinds to and from their names and numeric codes through one table, and checks
 * movements and running calls read back for values outside their ranges. Each check returns the
 * first problem as text, or an empty string when the record can be taken.
 */
#include "common/MoneyRecords.h"

#include <array>
#include <utility>

#include <fmt/format.h>

namespace miradel {

namespace {

constexpr int kPanels = 16;
// The longest number a booth keeps (the call table's field less its terminator).
constexpr std::size_t kLongestNumber = 33;

// Seven rows, one per MoneyMoveKind. MoneyMoveFromCode accepts only the codes listed here, so a
// kind left out of this table would be named "?" and refused when read back.
constexpr std::array<std::pair<MoneyMoveKind, std::string_view>, 7> kNames = {{
    {MoneyMoveKind::kAdvance, "advance"},
    {MoneyMoveKind::kTopUp, "topup"},
    {MoneyMoveKind::kCharge, "charge"},
    {MoneyMoveKind::kSettle, "settle"},
    {MoneyMoveKind::kCollection, "collection"},
    {MoneyMoveKind::kReconcile, "reconcile"},
    {MoneyMoveKind::kFaxSettle, "fax"},
}};

}  // namespace

std::string_view MoneyMoveName(MoneyMoveKind kind) {
    for (const auto& [k, name] : kNames) {
        if (k == kind) {
            return name;
        }
    }
    // Reached only for a value outside the enumeration, such as one cast from an unchecked number.
    return "?";
}

std::optional<MoneyMoveKind> MoneyMoveFromName(std::string_view name) {
    for (const auto& [k, n] : kNames) {
        if (n == name) {
            return k;
        }
    }
    return std::nullopt;
}

std::optional<MoneyMoveKind> MoneyMoveFromCode(int code) {
    for (const auto& [k, n] : kNames) {
        if (static_cast<int>(k) == code) {
            return k;
        }
    }
    return std::nullopt;
}

std::string MoneyMoveProblem(const MoneyMove& move) {
    if (!MoneyMoveFromCode(static_cast<int>(move.kind))) {
        return fmt::format("неизвестный вид движения денег {}", static_cast<int>(move.kind));
    }
    // Panel -1 is the till and 0..15 are the booths; the message shows panel + 1, so panel 16 is
    // reported as 17 against 1..16.
    if (move.panel < -1 || move.panel >= kPanels) {
        return fmt::format("движение {}: панель {} вне 1..{}", MoneyMoveName(move.kind),
                           move.panel + 1, kPanels);
    }
    // Only a reconcile movement may carry an amount below zero.
    if (move.amount < 0 && move.kind != MoneyMoveKind::kReconcile) {
        return fmt::format("движение {}: отрицательная сумма {}", MoneyMoveName(move.kind),
                           move.amount);
    }
    return {};
}

std::string RunningCallProblem(const RunningCall& call) {
    // Unlike a movement, a talk is always on a booth, so -1 (the till) is refused here.
    if (call.panel < 0 || call.panel >= kPanels) {
        return fmt::format("разговор на панели {} вне 1..{}", call.panel + 1, kPanels);
    }
    const auto bad = [&call](std::string_view what, int64_t value) {
        return fmt::format("разговор на панели {}: {} {}", call.panel + 1, what, value);
    };
    // For example, 34 digits fail, while 33 is the longest number accepted.
    if (call.digits.size() > kLongestNumber) {
        return bad("длина номера", static_cast<int64_t>(call.digits.size()));
    }
    if (call.tariff < 0) {
        return bad("отрицательный тариф", call.tariff);
    }
    if (call.elapsed < 0) {
        return bad("отрицательная длительность", call.elapsed);
    }
    if (call.remaining < 0) {
        return bad("отрицательный остаток времени", call.remaining);
    }
    if (call.numberLength < 0) {
        return bad("отрицательная длина номера", call.numberLength);
    }
    if (call.advanceLeft < 0) {
        return bad("отрицательный остаток аванса", call.advanceLeft);
    }
    // What was taken since switch-on can never be less than what is left: taken 500 with 600 left
    // fails.
    if (call.advanceTaken < call.advanceLeft) {
        return bad("внесено меньше остатка аванса:", call.advanceTaken);
    }
    // Passing the kind through its code and back catches an enumerator value that no booth kind
    // code maps to.
    if (!BoothKindFromCode(KindCode(call.kind))) {
        return bad("неизвестный вид кабины", KindCode(call.kind));
    }
    return {};
}

}  // namespace miradel
