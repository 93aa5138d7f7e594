/*
 * Parses operator-typed amounts into integer hundredths and counts their decimals. Both functions
 * walk the text the same way: blanks, an optional sign, digits, a point, then digits.
 */
#include "cashdesk/AmountText.h"

#include <cstdint>
#include <limits>

namespace miradel {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<Money> ReadAmount(std::string_view text) {
    constexpr int64_t kLimit = std::numeric_limits<Money>::max();
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t units = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        units = units * 10 + (text[i] - '0');
        // Checked after every digit, so units never grows far enough to overflow int64: once units
        // times 100 passes the money maximum, the amount cannot fit.
        if (units * 100 > kLimit) {
            return std::nullopt;
        }
    }
    int64_t hundredths = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (int place = 0; i < text.size() && IsDigit(text[i]); ++i, ++place) {
            // Only the first two decimals count: "12.5" gives 50 hundredths and "0.29" gives 29.
            // Digits from the third on are consumed but add nothing.
            if (place == 0) {
                hundredths += (text[i] - '0') * 10;
            } else if (place == 1) {
                hundredths += text[i] - '0';
            }
        }
    }
    const int64_t total = units * 100 + hundredths;
    // Units can pass the check above yet overflow once the hundredths are added, as with units
    // exactly at the limit followed by ".99".
    if (total > kLimit) {
        return std::nullopt;
    }
    // The sign is applied after the limit check, so the most negative amount read is minus the
    // maximum.
    return static_cast<Money>(negative ? -total : total);
}

int AmountDecimals(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) {
        return 0;
    }
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    if (i >= text.size() || text[i] != '.') {
        return 0;
    }
    int decimals = 0;
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
        ++decimals;
    }
    return decimals;
}

}  // namespace miradel
