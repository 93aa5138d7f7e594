// Values of the old office's fields in the store's forms: Paradox day numbers and milliseconds,
// integers into the catalogue's widths, texts measured in characters.
#include "RowConversion.h"

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

#include "import/OldOffice.h"

namespace miradel {
namespace {

using import::ConvertRow;
using import::ParadoxDateText;
using import::ParadoxDay;
using import::ParadoxTimeText;
using import::PlanTable;
using paradox::Field;
using paradox::FieldKind;
using testing::Int;
using testing::Real;
using testing::Text;

// ParadoxDay is checked against pxlib's own Gregorian-to-serial function, then the text forms of
// days and of milliseconds are checked at their bounds.
TEST(RowConversionTest, ParadoxDaysAndTimesOfDay) {
    // Day numbers as pxlib counts them (its serial day number less that of 31 December 1 BC).
    for (const auto& [y, m, d] :
         {std::tuple{1, 1, 1}, std::tuple{1899, 12, 30}, std::tuple{2000, 2, 29},
          std::tuple{2009, 3, 5}, std::tuple{9999, 12, 31}}) {
        // The offset makes 1 January of year 1 day 1, which the first date case below relies on
        // for "0001-01-01".
        EXPECT_EQ(ParadoxDay(y, m, d), PX_GregorianToSdn(y, m, d) - 1721425) << y << m << d;
    }
    // A text of nullopt means the day must be refused.
    struct DateCase {
        int64_t day;
        std::optional<std::string> text;
    };
    // Day 1 and 9999-12-31 are the first and last days given a text, and 2008-02-29 checks a leap
    // day; one day past the end, zero and a negative day give none.
    for (const DateCase& c :
         {DateCase{1, "0001-01-01"}, DateCase{ParadoxDay(2008, 2, 29), "2008-02-29"},
          DateCase{ParadoxDay(2009, 3, 5), "2009-03-05"},
          DateCase{ParadoxDay(9999, 12, 31), "9999-12-31"},
          DateCase{ParadoxDay(9999, 12, 31) + 1, std::nullopt}, DateCase{0, std::nullopt},
          DateCase{-3, std::nullopt}}) {
        EXPECT_EQ(ParadoxDateText(c.day), c.text) << c.day;
    }
    struct TimeCase {
        int64_t ms;
        std::optional<std::string> text;
    };
    // 45'296'789 ms is 12·3'600'000 + 34·60'000 + 56'000 + 789, so the milliseconds are dropped,
    // not rounded, as 86'399'999 also shows; a whole day and -1 are refused.
    for (const TimeCase& c : {TimeCase{0, "00:00:00"}, TimeCase{45'296'789, "12:34:56"},
                              TimeCase{86'399'999, "23:59:59"}, TimeCase{86'400'000, std::nullopt},
                              TimeCase{-1, std::nullopt}}) {
        EXPECT_EQ(ParadoxTimeText(c.ms), c.text) << c.ms;
    }
}

// One field of each catalogue type, each given a Paradox kind it may come from.
TEST(RowConversionTest, ValuesIntoTheCatalogueTypes) {
    // On the catalogue's side, A holds at most 6 characters while the Paradox field below is 20
    // bytes wide.
    const TableDef def{"T",
                       Alias::APPD,
                       {{"S", FieldType::Int16},
                        {"L", FieldType::Int32},
                        {"A", FieldType::Str, 6},
                        {"D", FieldType::Date},
                        {"H", FieldType::Time}},
                       {},
                       ""};
    // The lower-case "s" against the catalogue's "S" still leaves the plan without notes, as the
    // expectation below requires.
    const std::vector<Field> fields = {{"s", FieldKind::Number, 8},
                                       {"L", FieldKind::Long, 4},
                                       {"A", FieldKind::Alpha, 20},
                                       {"D", FieldKind::Timestamp, 8},
                                       {"H", FieldKind::Timestamp, 8}};
    const import::TablePlan plan = PlanTable(def, fields);
    ASSERT_TRUE(plan.refusal.empty()) << plan.refusal;
    EXPECT_TRUE(plan.notes.empty());
    // A Timestamp is milliseconds counted from a Paradox day number: here noon of 2009-03-05 plus
    // 500 ms. D keeps the day, 2009-03-05, and H keeps the time of day, 12:00:00, with the 500 ms
    // dropped.
    const double noon = double(ParadoxDay(2009, 3, 5)) * 86'400'000 + 12 * 3'600'000 + 500;
    struct Case {
        std::vector<paradox::Value> values;
        std::string problem;  // empty: converts
    };
    // The first case sits at the lower limits of both integers and fills A's six characters
    // exactly. Each later case breaks one field, and its message starts with that field's name.
    const Case cases[] = {
        {{Real(-32768), Int(-2147483648LL), Text("Москва"), Real(noon), Real(noon)}, ""},
        {{Real(3.5), Int(1), Text("a"), Real(noon), Real(noon)}, "S: 3.5 is not a whole number"},
        {{Real(32768), Int(1), Text("a"), Real(noon), Real(noon)},
         "S: 32768 does not fit a 16-bit integer"},
        {{Real(1), Int(1), Text("Москвич"), Real(noon), Real(noon)},
         "A: \"Москвич\" has 7 characters, the field holds 6"},
        {{Real(1), Int(1), Text("a"), Real(-1), Real(noon)}, "D: is not a timestamp"},
    };
    // A row comes back only when problem stays empty.
    for (const Case& c : cases) {
        std::string problem;
        const auto row = ConvertRow(plan, c.values, problem);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(row.has_value(), c.problem.empty()) << c.problem;
    }
    // The valid case is converted again to check the stored forms: integers as int64_t, and dates
    // and times as ISO text.
    std::string problem;
    const auto row = ConvertRow(plan, cases[0].values, problem);
    ASSERT_TRUE(row);
    EXPECT_EQ(*row, (std::vector<StoredValue>{int64_t(-32768), int64_t(-2147483648LL),
                                              std::string("Москва"), std::string("2009-03-05"),
                                              std::string("12:00:00")}));
}

}  // namespace
}  // namespace miradel
