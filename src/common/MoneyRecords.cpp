#include "common/MoneyRecords.h"

#include <array>
#include <utility>

namespace miradel {

namespace {

constexpr std::array<std::pair<MoneyMoveKind, std::string_view>, 6> kNames = {{
    {MoneyMoveKind::kAdvance, "advance"},
    {MoneyMoveKind::kTopUp, "topup"},
    {MoneyMoveKind::kCharge, "charge"},
    {MoneyMoveKind::kSettle, "settle"},
    {MoneyMoveKind::kCollection, "collection"},
    {MoneyMoveKind::kReconcile, "reconcile"},
}};

}  // namespace

std::string_view MoneyMoveName(MoneyMoveKind kind) {
    for (const auto& [k, name] : kNames) {
        if (k == kind) {
            return name;
        }
    }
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

}  // namespace miradel
