/*
 * Checks a typed page count after trimming spaces and tabs, and prices it in the same pass.
 */
#include "services/handover/PageCount.h"

#include <charconv>
#include <limits>

namespace miradel {

std::variant<FaxPages, std::string> ParsePageCount(std::string_view typed, Money pagePrice) {
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) {
        typed.remove_prefix(1);
    }
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) {
        typed.remove_suffix(1);
    }
    if (typed.empty()) {
        return std::string("Количество страниц не введено");
    }
    // Refused here because std::from_chars would accept the minus sign.
    if (typed.front() == '-') {
        return std::string("Количество страниц не может быть отрицательным");
    }
    int64_t pages = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), pages);
    // An out-of-range result still consumes all the digits, so overflow is told apart from text
    // that is not a number and is refused below with the other too-large counts.
    if (end != typed.data() + typed.size() ||
        (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return std::string("Количество страниц - не число: ") + std::string(typed.substr(0, 40));
    }
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    const int64_t price = pagePrice < 0 ? 0 : pagePrice;
    // The sum must fit in int32: at a price of 100, kMax / price is 21474836, so 21474836 pages
    // pass and 21474837 are refused. A negative price counts as 0.
    if (error == std::errc::result_out_of_range || pages > kMax ||
        (price > 0 && pages > kMax / price)) {
        return std::string("Слишком много страниц: сумма не помещается в кассу");
    }
    return FaxPages{static_cast<int32_t>(pages), static_cast<Money>(pages * price)};
}

}  // namespace miradel
