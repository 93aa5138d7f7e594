/*
 * Tests FormatTemplate, a printf-like filler that takes a vector of tagged values instead of
 * variadic arguments, and CheckTemplate, which judges a template against the kinds of values it
 * will get. A conversion whose value has the matching kind is filled. A mismatched conversion
 * stays literal but still uses up its value. Anything that is not an allowed conversion, such as
 * %n, %p, a * width or a width over 255, stays literal and takes nothing. A randomized test then
 * bounds the output length and requires valid UTF-8 for arbitrary templates.
 */
#include "common/SafeFormat.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace miradel {
namespace {

using namespace std::string_literals;

// One table row: the template, the values in order, and the exact text expected.
struct FormatCase {
    const char* tmpl;
    std::vector<FormatArg> args;
    std::string expected;
};

void ExpectFormats(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        // Streaming the template names the failing row in the report.
        EXPECT_EQ(FormatTemplate(c.tmpl, c.args), c.expected) << c.tmpl;
    }
}

TEST(SafeFormat, FillsMatchingConversions) {
    ExpectFormats({
        {"%.1d.%.2d", {12, 5}, "12.05"},
        {"%u.%.2u", {3, 7}, "3.07"},
        {"%.2u : %.2u", {3, 7}, "03 : 07"},
        {"%d|%i", {-2147483647 - 1, 42}, "-2147483648|42"},
        {"%d", {4294967297LL}, "4294967297"},
        {"%u|%u|%x", {-1, 4294967297LL, -1}, "4294967295|1|ffffffff"},
        {"%x|%X|%o|%#x|%#o", {255, 255, 8, 255, 8}, "ff|FF|10|0xff|010"},
        {"%+d|% d|%05d|%-5d|%5d", {7, 7, -7, 7, -7}, "+7| 7|-0007|7    |   -7"},
        {"%c%c%c", {'=', 0xC0, 0x1B8}, "=Аё"},  // the low byte, read as Windows-1251
        {"%3c|%-3c|", {'x', 'y'}, "  x|y  |"},
        {"%s", {"Кассир"}, "Кассир"},
        {"%-10s|", {"Касса"}, "Касса     |"},
        {"%10s|", {"Касса"}, "     Касса|"},
        {"%.3s|%-6.2s|", {"Кассир", "中😀x"}, "Кас|中😀    |"},
        {"%010s", {"ab"}, "        ab"},  // strings are padded with blanks only
        {"%5.2f", {3.14159}, " 3.14"},
        {"%-8.3f|%+.0f|%#.0f", {2.5, 2.5, 3.0}, "2.500   |+2|3."},
        {"%e|%E|%g|%G", {12345.678, 0.5, 0.0001, 1e-5}, "1.234568e+04|5.000000E-01|0.0001|1E-05"},
        {"%F", {1.0}, "1.000000"},
        {"%hhd|%hd|%ld|%lld|%zu|%jd|%td|%Lf|%lf|%hs|%ls",
         {1, 2, 3, 4, 5, 6, 7, 1.5, 2.5, "a", "b"},
         "1|2|3|4|5|6|7|1.500000|2.500000|a|b"},
        {"100%% = %d%%", {5}, "100% = 5%"},
        {"%%d", {5}, "%d"},
        {"", {1}, ""},
        {"Итого", {}, "Итого"},
        {"%d", {1, "лишний", 2.0}, "1"},
    });
    EXPECT_EQ(FormatTemplate("%.1d.%.2d", {12, 5}), "12.05");
    // The s-suffixed literal keeps its embedded NUL, so this shows the template is read by length
    // and the %d after the NUL is still filled.
    EXPECT_EQ(FormatTemplate("a\0%d"s, {5}),
              "a\0"
              "5"s);
    // 255 is the widest accepted field, so the padded 1 fills exactly 255 characters.
    EXPECT_EQ(FormatTemplate("%255d", {1}).size(), 255u);
    // Precision 255, plus the leading 1 and the point, gives 257 characters.
    EXPECT_EQ(FormatTemplate("%.255f", {1.0}).size(), 257u);
}

// Values pair with conversions by position. In "%d %s %d" the first %d meets a string and stays
// literal, but that string is spent, so %s takes the second string and the last %d takes 3.
TEST(SafeFormat, MismatchStaysTextButTakesItsValue) {
    // The value meant for the wrong conversion is used up, so later fields keep theirs.
    ExpectFormats({
        {"%s", {5}, "%s"},
        {"%d", {"x"}, "%d"},
        {"%d", {1.5}, "%d"},
        {"%-5.2f", {1}, "%-5.2f"},
        {"%c", {"x"}, "%c"},
        {"Кассир %s: %d руб.", {7, 100}, "Кассир %s: 100 руб."},
        {"%d %s %d", {"Иванов", "Петров", 3}, "%d Петров 3"},
    });
}

// These sequences take no value, so in "%n%d" the 5 still reaches %d. In "%5%d" the width before %
// makes "%5" plain text, and %d then gets 5, giving "%55".
TEST(SafeFormat, WhatIsNotAConversionStaysTextAndTakesNothing) {
    ExpectFormats({
        {"%n%d", {5}, "%n5"},
        {"%5n%d", {5}, "%5n5"},
        {"%p%d", {5}, "%p5"},
        {"%*d %d", {5}, "%*d 5"},
        {"%.*f %d", {5}, "%.*f 5"},
        {"%999999d %d", {5}, "%999999d 5"},
        {"%256d %.256f %d", {5}, "%256d %.256f 5"},
        {"%99999999999999999999d", {5}, "%99999999999999999999d"},
        {"%q %a %S %d", {5}, "%q %a %S 5"},
        {"%'d %d", {5}, "%'d 5"},
        {"%5%d", {5}, "%55"},
        {"100% скидка %d", {5}, "100% скидка 5"},
        {"%d %d", {1}, "1 %d"},
        {"%s", {}, "%s"},
        {"итого %", {1}, "итого %"},
        {"%-05.", {1}, "%-05."},
        {"%ll", {1}, "%ll"},
    });
}

// Formats while a numeric locale with a decimal comma is active and expects a point, showing that
// the output ignores LC_NUMERIC.
TEST(SafeFormat, NumbersUseAPointInAnyLocale) {
    // Copied into a std::string because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* commaLocale = nullptr;
    // Both codeset spellings are tried because systems name the UTF-8 locales differently.
    for (const char* name : {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            commaLocale = name;
            break;
        }
    }
    if (commaLocale == nullptr) {
        // Skipped rather than failed, since the check proves nothing without a comma locale.
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const std::string text = FormatTemplate("%.2f", {12.5});
    // The caller's locale is restored before the comparison, so later tests run under it whatever
    // the result.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "12.50") << commaLocale;
}

// Only the first problem is reported: in "%q %n" the %q is named, not the %n. Positions count
// characters, not bytes: in "Сумма %5p" the six characters before the % put it at position 7.
TEST(SafeFormat, CheckTemplateExplainsTheFirstProblem) {
    constexpr FormatArgKind kInt = FormatArgKind::kInteger;
    constexpr FormatArgKind kStr = FormatArgKind::kString;
    constexpr FormatArgKind kReal = FormatArgKind::kReal;
    struct Case {
        const char* tmpl;
        std::vector<FormatArgKind> expected;
        const char* message;  // empty when the template is accepted
    } cases[] = {
        {"%.1d.%.2d", {kInt, kInt}, ""},
        {"Кассир %-10s сумма %8.2f", {kStr, kReal}, ""},
        {"%d", {kInt, kStr}, ""},  // leaving out later values is allowed
        {"100%%", {}, ""},
        {"", {}, ""},
        {"%d %s", {kInt, kInt}, "подстановка 2 - \"%s\", а значение для нее - целое число"},
        {"%-10d", {kStr}, "подстановка 1 - \"%-10d\", а значение для нее - строка"},
        {"%s", {kReal}, "подстановка 1 - \"%s\", а значение для нее - вещественное число"},
        {"%d %d %d", {kInt, kInt}, "подстановок 3, а значений только 2"},
        {"%d", {}, "подстановок 1, а значений только 0"},
        {"%n", {}, "%n не допускается (\"%n\" в позиции 1)"},
        {"Сумма %5p", {kInt}, "%p не допускается (\"%5p\" в позиции 7)"},
        {"%*d",
         {kInt, kInt},
         "\"%*d\" в позиции 1 берет ширину или точность из значения; укажите ее цифрами"},
        {"%d%999999d", {kInt, kInt}, "\"%999999d\" в позиции 3: ширина или точность больше 255"},
        {"№ %q", {}, "\"%q\" в позиции 3 - не подстановка; знак процента пишется как %%"},
        {"5% скидки", {}, "\"% \" в позиции 2 - не подстановка; знак процента пишется как %%"},
        {"Итого %-5", {kInt}, "шаблон обрывается внутри подстановки: \"%-5\" в позиции 7"},
        {"%q %n", {}, "\"%q\" в позиции 1 - не подстановка; знак процента пишется как %%"},
    };
    for (const Case& c : cases) {
        const TemplateCheck check = CheckTemplate(c.tmpl, c.expected);
        // ok must agree with whether a message is expected for the row.
        EXPECT_EQ(check.ok, std::string(c.message).empty()) << c.tmpl;
        EXPECT_EQ(check.message, c.message) << c.tmpl;
    }
    // %u is checked against the integer kind, just as %d is.
    EXPECT_TRUE(CheckTemplate("%u.%.2u", {kInt, kInt}).ok);
}

// Checks UTF-8 by converting to UTF-32LE with iconv, which returns (size_t)-1 on an invalid or
// truncated sequence.
bool IsValidUtf8(const std::string& text) {
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    // Each input byte yields at most one four-byte code point, so four bytes per input byte, plus
    // slack, always suffices.
    std::string out(text.size() * 4 + 4, '\0');
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    return rc != static_cast<std::size_t>(-1);
}

// Fuzzes both functions with templates built from random fragments and random values. It checks
// that the output length stays bounded, that the output stays valid UTF-8, and that
// CheckTemplate's ok agrees with its message.
TEST(SafeFormat, RandomTemplatesStayBounded) {
    // The repeated "%" makes bare percent signs common; the fragments also include widths over the
    // limit, forbidden conversions, flags and multibyte text.
    const std::vector<std::string> pieces = {
        "%", "%", "%", "%%", "-", "+",  " ", "#", "0", "1", "9", "25", "255",   "256", "99999",
        "*", ".", "h", "hh", "l", "ll", "L", "z", "d", "i", "u", "x",  "X",     "o",   "c",
        "s", "f", "F", "e",  "E", "g",  "G", "n", "p", "q", "a", "Ж",  "касса", "\n"};
    // Values cover integer extremes, signed zero, the largest and smallest doubles, infinity and
    // NaN, and strings that are empty, multibyte or longer than the 255 width.
    const std::vector<FormatArg> values = {
        0,
        -1,
        std::numeric_limits<long long>::min(),
        std::numeric_limits<long long>::max(),
        0x98,
        0.0,
        -0.0,
        1e308,
        -1e308,
        5e-324,
        std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        "",
        "Касса",
        "中😀",
        std::string(300, 'w'),
    };
    // Matches the 300-character string among the values.
    constexpr std::size_t kLongestValue = 300;
    // 1e308 printed in full has 309 integer digits; with a sign and a point, 311 characters come
    // before the 255 decimals.
    constexpr std::size_t kLongestNumber = 1 + 309 + 1 + 255;  // "%.255f" of -1e308

    // A fixed seed gives every run the same templates, so a failure can be reproduced.
    std::mt19937 random(20090305);
    for (int round = 0; round < 10000; ++round) {
        std::string tmpl;
        const int length = std::uniform_int_distribution<int>(0, 16)(random);
        for (int i = 0; i < length; ++i) {
            tmpl +=
                pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        }
        std::vector<FormatArg> args;
        std::vector<FormatArgKind> kinds;
        const int count = std::uniform_int_distribution<int>(0, 5)(random);
        for (int i = 0; i < count; ++i) {
            args.push_back(
                values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)]);
            // The kinds mirror the values, so CheckTemplate sees exactly what FormatTemplate was
            // given.
            kinds.push_back(KindOf(args.back()));
        }

        const std::string out = FormatTemplate(tmpl, args);
        const std::size_t percents =
            static_cast<std::size_t>(std::count(tmpl.begin(), tmpl.end(), '%'));
        // Each percent sign yields at most one field. The bound adds, for every percent sign, the
        // full width padding, the longest string and the longest number.
        EXPECT_LE(out.size(), tmpl.size() + percents * (255 + kLongestValue + kLongestNumber))
            << tmpl;
        EXPECT_TRUE(IsValidUtf8(out)) << tmpl;

        const TemplateCheck check = CheckTemplate(tmpl, kinds);
        // Only consistency is required here; whether a random template should pass is not
        // predicted.
        EXPECT_EQ(check.ok, check.message.empty()) << tmpl;
    }
}

}  // namespace
}  // namespace miradel
