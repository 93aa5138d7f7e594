/*
 * Table-driven checks of the decimal-text reader. ReadAmount converts the number at the start of a
 * text into Money hundredths, and AmountDecimals reports how many digits followed the point of the
 * number found there.
 */
#include "cashdesk/AmountText.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace miradel {
namespace {

struct AmountCase {
    const char* text;
    std::optional<Money> hundredths;
};

class ReadAmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(ReadAmountTest, ReadsDecimalTextExactly) {
    EXPECT_EQ(ReadAmount(GetParam().text), GetParam().hundredths) << GetParam().text;
}

// A leading space and a sign are taken, and reading stops at any other character, so a comma or an
// exponent ends it. Extra decimals are cut rather than rounded, and unreadable text gives 0.
// Anything above the Money maximum of 2147483647 hundredths gives no value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAmountTest,
    ::testing::Values(
        AmountCase{"12.5", 1250}, AmountCase{"0.29", 29}, AmountCase{"5.", 500},
        AmountCase{"5", 500}, AmountCase{"0.00", 0}, AmountCase{"", 0}, AmountCase{".", 0},
        AmountCase{"abc", 0}, AmountCase{".5", 50}, AmountCase{"0.07", 7}, AmountCase{"1.1", 110},
        AmountCase{"4.35", 435}, AmountCase{"12.345", 1234},  // money truncates
        AmountCase{" 7.1x", 710},                             // reading stops at the first stranger
        AmountCase{"1,5", 100}, AmountCase{"1e2", 100}, AmountCase{"0000012.05", 1205},
        AmountCase{"+3", 300}, AmountCase{"-0.05", -5}, AmountCase{"9999999", 999999900},
        AmountCase{"21474836.47", std::numeric_limits<Money>::max()},
        AmountCase{"21474836.48", std::nullopt}, AmountCase{"99999999999999999999", std::nullopt}));

TEST(AmountDecimals, CountsTheDigitsAfterThePointOfTheNumberRead) {
    // Only a number actually read counts: "1,555" stops at the comma and "abc.123" reads nothing,
    // so both give 0.
    const std::pair<const char*, int> cases[] = {
        {"0.001", 3}, {"12.345", 3},   {"1.5", 1},   {"0.00", 2},    {"5", 0},   {"5.", 0},
        {"", 0},      {" -0.125x", 3}, {"1,555", 0}, {"abc.123", 0}, {".75", 2},
    };
    for (const auto& [text, decimals] : cases) {
        EXPECT_EQ(AmountDecimals(text), decimals) << text;
    }
}

}  // namespace
}  // namespace miradel
