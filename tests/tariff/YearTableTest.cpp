// year.dat: what the day-type table accepts, and what a failed re-read leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TariffFolder.h"
#include "tariff/YearFile.h"

namespace miradel {
namespace {

using testing::TariffFolder;
using testing::TariffRecord;
using testing::YearText;
using testing::YearTextWith;

// Concatenates `count` copies of `row`; with count 0 it returns an empty string.
std::string Rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += row;
    }
    return text;
}

// The accepted cases show that a row may end in CR LF or nothing, may be 31 to 33 characters long,
// and that lines after the twelfth are ignored. The refused cases report the row count, or the
// 1-based line and the length without its line end. Unlike prefix.dat, a blank row here is
// refused, not skipped.
TEST(TariffYearFile, AcceptsAndRefusesLines) {
    const std::string row(31, '0');
    const struct {
        const char* what;
        std::string content;
        int32_t code;  // 0 when accepted
        const char* detail;
    } cases[] = {
        {"twelve rows", Rows(12, row + "\n"), 0, ""},
        {"CR LF", Rows(12, row + "\r\n"), 0, ""},
        {"last row without line end", Rows(11, row + "\n") + row, 0, ""},
        {"33 characters", Rows(12, row + "xx\n"), 0, ""},
        {"lines after the twelfth", Rows(12, row + "\n") + "junk\n", 0, ""},
        {"empty file", "", kFailReadYear, "year.dat: строк 0, нужно 12"},
        {"eleven rows", Rows(11, row + "\n"), kFailReadYear, "year.dat: строк 11, нужно 12"},
        {"a row of 30", Rows(3, row + "\n") + std::string(30, '0') + "\n" + Rows(8, row + "\n"),
         kFailReadYear, "year.dat, строка 4: длина без конца строки 30, нужно от 31 до 33"},
        {"a row of 34", Rows(11, row + "\n") + row + "abc\n", kFailReadYear,
         "year.dat, строка 12: длина без конца строки 34, нужно от 31 до 33"},
        {"a blank row", "\n" + Rows(12, row + "\n"), kFailReadYear,
         "year.dat, строка 1: длина без конца строки 0, нужно от 31 до 33"},
    };
    for (const auto& c : cases) {
        const YearRows year = ParseYearRows(c.content);
        if (c.code == 0) {
            EXPECT_FALSE(year.error) << c.what << ": " << year.error->detail;
            // The first 31 characters of row 1 must be the marks, whatever follows them, such as
            // CR or "xx".
            EXPECT_EQ(year.rows[0].substr(0, 31), row) << c.what;
        } else {
            // ASSERT stops this case's checks before year.error is read when the text was
            // unexpectedly accepted.
            ASSERT_TRUE(year.error) << c.what;
            EXPECT_EQ(year.error->code, c.code) << c.what;
            EXPECT_EQ(year.error->text, "Error READYEAR") << c.what;
            EXPECT_EQ(year.error->detail, c.detail) << c.what;
        }
    }
}

// Each test gets an engine loaded with year marks from YearTextWith(5, 14, '1'). Its clock is then
// set to the 14th of the 5th month, the month and day given to YearTextWith.
class TariffYearTable : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.WriteSet("8-1-11-4\n", 1, "495 2 M\n", TariffRecord(2, 200, 2000));
        folder_.Write("year.dat", YearTextWith(5, 14, '1'));
        TariffLoad load = folder_.Load();
        ASSERT_TRUE(load.engine) << load.error->detail;
        // The engine is moved out so it outlives the load result; folder_ stays alive for the
        // re-reads the tests trigger.
        engine_ = std::move(load.engine);
        folder_.clock.Set({2024, 5, 14, 10, 0, 0, 0});
    }

    TariffFolder folder_;
    std::unique_ptr<TRFTOR> engine_;
};

// Eleven CR LF rows, then a 33-character twelfth row with no line end. The re-read is accepted,
// and the rows are kept as text-mode reading gives them: CR LF becomes "\n", and the unterminated
// last row has no line end.
TEST_F(TariffYearTable, RowsAreHeldAsTextModeReadsThem) {
    folder_.Write("year.dat", Rows(11, std::string(31, '0') + "\r\n") + std::string(33, '1'));
    ASSERT_FALSE(engine_->LoadYear());
    EXPECT_EQ(engine_->YearRow(1), std::string(31, '0') + "\n");
    EXPECT_EQ(engine_->YearRow(12), std::string(33, '1'));
    // A row number past 12 gives an empty string.
    EXPECT_EQ(engine_->YearRow(13), "");
    EXPECT_EQ(engine_->MarkOf(12, 31), '1');
    // Row 12 holds '1' in column 32 too, yet MarkOf reads '0' there: only columns up to 31 count
    // as days.
    EXPECT_EQ(engine_->MarkOf(12, 32), '0');  // beyond the marks: no day, ordinary
    // Month 0 also reads as ordinary.
    EXPECT_EQ(engine_->MarkOf(0, 1), '0');
}

// The two cases run in order on one engine; the second writes year.dat afresh after the first
// deleted it. After each failure, FailureCode reports it, but DayMark and the price still come
// from the marks loaded in SetUp.
TEST_F(TariffYearTable, AFailedReReadKeepsThePreviousMarks) {
    const struct {
        const char* what;
        bool remove;
        std::string content;
        int32_t code;
        const char* text;
    } cases[] = {
        {"file gone", true, "", kFailOpenYear, "Error OPENYEAR"},
        {"file cut short", false, YearText('0').substr(0, 5 * 32), kFailReadYear, "Error READYEAR"},
    };
    for (const auto& c : cases) {
        if (c.remove) {
            std::filesystem::remove(folder_.dir / "year.dat");
        } else {
            folder_.Write("year.dat", c.content);
        }
        const auto error = engine_->LoadYear();
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->text, c.text) << c.what;
        EXPECT_EQ(engine_->FailureCode(), c.code) << c.what;
        EXPECT_EQ(engine_->DayMark(), '1') << c.what;
        // 2010 is the price these rows give under the SetUp marks; if it changed, the failed read
        // would have replaced them.
        EXPECT_EQ(engine_->TariffNow("8495"), 2010) << c.what;
    }
}

}  // namespace
}  // namespace miradel
