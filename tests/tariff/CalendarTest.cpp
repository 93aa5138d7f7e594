// The holiday calendar: bold days, the double click and its guards, and what year.dat and the
// engine end up with.

#include "tariff/Calendar.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "TariffFolder.h"
#include "common/AtomicFile.h"

namespace miradel {
namespace {

using testing::TariffFolder;
using testing::TariffRecord;

// Lets a test set each panel's state directly; the calendar asks it through StateOf before a
// double click may flip a day.
class FakeBooths final : public BoothStateSource {
  public:
    BoothState StateOf(int panel) const override { return states[panel]; }
    std::array<BoothState, kBooths> states{};  // all absent
};

// An absent result from ReadWholeFile becomes an empty string, so a file that cannot be read
// compares equal to an empty one.
std::string ReadText(const std::filesystem::path& path) {
    const auto bytes = ReadWholeFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class TariffCalendar : public ::testing::Test {
  protected:
    void SetUp() override {
        // May: day 1 '1', day 2 '2', day 3 '0'; every other day ordinary.
        std::string year = testing::YearText();
        // Each month row of year.dat is 31 marks and a line end, 32 characters, so offset 4 * 32 =
        // 128 is 1 May and the three marks cover 1 to 3 May.
        year.replace(4 * 32, 3, "120");
        Open(year);
    }

    // Number 8495 goes through prefix 8 to zone file 1 and code 495 to zone 2; the tests see its
    // price as 210 on a day marked '0' and 2010 on a day marked '1' or '2'. The engine is loaded
    // first because Calendar::Open is given it; calling Open again replaces both.
    void Open(const std::string& year) {
        folder_.WriteSet("8-1-11-4\n", 1, "495 2 M\n", TariffRecord(2, 200, 2000));
        folder_.Write("year.dat", year);
        TariffLoad load = folder_.Load();
        ASSERT_TRUE(load.engine) << load.error->detail;
        engine_ = std::move(load.engine);
        CalendarOpen open = Calendar::Open(folder_.dir.path(), *engine_, booths_, folder_.clock);
        ASSERT_TRUE(open.calendar) << open.error->detail;
        calendar_ = std::move(open.calendar);
    }

    // The clock is set to 10:00 of that day in 2024, so the price follows that day's mark as the
    // engine last loaded it, not the calendar's rows.
    int32_t PriceOn(int month, int day) {
        folder_.clock.Set({2024, month, day, 10, 0, 0, 0});
        return engine_->TariffNow("8495");
    }

    TariffFolder folder_;
    FakeBooths booths_;
    std::unique_ptr<TRFTOR> engine_;
    // Declared last, the calendar is destroyed before the engine and the booths it was opened
    // with.
    std::unique_ptr<Calendar> calendar_;
};

TEST_F(TariffCalendar, OnlyDaysMarkedOneAreBold) {
    EXPECT_EQ(calendar_->BoldDays(5), std::vector<int>{1});
    EXPECT_TRUE(calendar_->IsBold(5, 1));
    EXPECT_FALSE(calendar_->IsBold(5, 2));  // '2' is priced preferential but not drawn bold
    EXPECT_EQ(PriceOn(5, 2), 2010);
    // A month with no '1' and a month outside 1..12 both give an empty list.
    EXPECT_TRUE(calendar_->BoldDays(6).empty());
    EXPECT_TRUE(calendar_->BoldDays(13).empty());
}

TEST_F(TariffCalendar, DoubleClickFlipsTheMarkRewritesYearDatAndReloadsTheEngine) {
    const struct {
        int day;
        bool boldAfter;
        int32_t priceAfter;
    } cases[] = {
        {3, true, 2010},  // '0' becomes '1'
        {1, false, 210},  // '1' becomes '0'
        {2, false, 210},  // '2' becomes '0'
        {3, false, 210},  // and back
    };
    // The cases run in order on one calendar, so each starts from the marks the earlier ones left:
    // day 3 goes to '1' and, at the end, back to '0'.
    for (const auto& c : cases) {
        const CalendarClick click = calendar_->DoubleClick(5, c.day);
        ASSERT_EQ(click.outcome, ClickOutcome::kFlipped) << c.day;
        EXPECT_EQ(calendar_->IsBold(5, c.day), c.boldAfter) << c.day;
        EXPECT_EQ(PriceOn(5, c.day), c.priceAfter) << c.day;
        std::string written;
        // year.dat must equal the twelve rows joined, so every Row carries its own line end and
        // the file holds nothing else.
        for (int m = 1; m <= 12; ++m) {
            written += calendar_->Row(m);
        }
        EXPECT_EQ(ReadText(folder_.dir / "year.dat"), written) << c.day;
    }
    // After all four flips May holds no mark but '0'.
    EXPECT_EQ(calendar_->Row(5), std::string(31, '0') + "\n");
}

TEST_F(TariffCalendar, AnActiveBoothRefusesTheClick) {
    using S = BoothState;
    const struct {
        BoothState state;
        bool refused;
    } cases[] = {{S::kAbsent, false},      {S::kSwitchedOff, false}, {S::kSwitchedOn, true},
                 {S::kBetweenCalls, true}, {S::kIdle, true},         {BoothState{-1}, true}};
    for (const auto& c : cases) {
        // Only panel 15 varies and the rest are switched off, so the outcome rests on that one
        // state; the unknown value -1 is refused like a working booth.
        booths_.states.fill(S::kSwitchedOff);
        booths_.states[15] = c.state;
        const std::string before = ReadText(folder_.dir / "year.dat");
        const std::string rowBefore = calendar_->Row(5);
        const CalendarClick click = calendar_->DoubleClick(5, 3);
        if (!c.refused) {
            EXPECT_EQ(click.outcome, ClickOutcome::kFlipped) << StateCode(c.state);
            // Flipping day 3 back leaves May as SetUp made it, so the next case meets the same
            // marks.
            calendar_->DoubleClick(5, 3);  // back to how it was
            continue;
        }
        EXPECT_EQ(click.outcome, ClickOutcome::kRefused) << StateCode(c.state);
        ASSERT_TRUE(click.refusal) << StateCode(c.state);
        EXPECT_EQ(click.refusal->text, "Одна из кабин активна!");
        EXPECT_EQ(click.refusal->caption, "Error Click!");
        EXPECT_EQ(click.refusal->icon, PromptIcon::Error);
        EXPECT_EQ(calendar_->Row(5), rowBefore) << StateCode(c.state);
        EXPECT_EQ(ReadText(folder_.dir / "year.dat"), before) << StateCode(c.state);
    }
}

TEST_F(TariffCalendar, AFailedWriteKeepsTheFlipInTheRowsOnly) {
    // A folder in the way of the temporary file makes the write fail to open.
    std::filesystem::create_directory(folder_.dir / "year.dat.tmp");
    const std::string before = ReadText(folder_.dir / "year.dat");
    const CalendarClick click = calendar_->DoubleClick(5, 3);
    EXPECT_EQ(click.outcome, ClickOutcome::kWriteFailed);
    ASSERT_TRUE(click.error);
    EXPECT_EQ(click.error->text, "Error OPENYEAR");
    // Index 2 of May's row is day 3, which the click flipped from '0' to '1' in memory only.
    EXPECT_EQ(calendar_->Row(5)[2], '1');
    EXPECT_TRUE(calendar_->IsBold(5, 3));
    EXPECT_EQ(ReadText(folder_.dir / "year.dat"), before);
    EXPECT_EQ(PriceOn(5, 3), 210);  // the engine still has the file's mark

    // The next successful click writes both changes.
    std::filesystem::remove(folder_.dir / "year.dat.tmp");
    // This write holds every row, so day 3's earlier flip reaches year.dat and the reloaded engine
    // together with day 4's.
    ASSERT_EQ(calendar_->DoubleClick(5, 4).outcome, ClickOutcome::kFlipped);
    EXPECT_EQ(PriceOn(5, 3), 2010);
    EXPECT_EQ(PriceOn(5, 4), 2010);
}

TEST_F(TariffCalendar, LineEndsAreWrittenBackAsRead) {
    // Twelve rows of 31 '0' joined by CR LF, with no line end after the last.
    std::string year;
    for (int m = 0; m < 12; ++m) {
        year += std::string(31, '0') + (m < 11 ? "\r\n" : "");
    }
    Open(year);
    ASSERT_EQ(calendar_->DoubleClick(12, 31).outcome, ClickOutcome::kFlipped);
    // 31 December is the last character of the file, so the expected text differs only there: the
    // CR LF ends stay and no final line end is added.
    year[year.size() - 1] = '1';
    EXPECT_EQ(ReadText(folder_.dir / "year.dat"), year);
    EXPECT_EQ(PriceOn(12, 31), 2010);
}

TEST_F(TariffCalendar, DaysOutsideTheTableChangeNothing) {
    // Months 0 and 13 and days 0 and 32 each lie just outside the table.
    for (const auto& [month, day] : {std::pair{0, 1}, {13, 1}, {5, 0}, {5, 32}}) {
        EXPECT_EQ(calendar_->DoubleClick(month, day).outcome, ClickOutcome::kNoSuchDay);
    }
    EXPECT_EQ(calendar_->BoldDays(5), std::vector<int>{1});
}

TEST_F(TariffCalendar, ShowsTheMonthOfItsOpeningInWeeksFromMonday) {
    EXPECT_EQ(calendar_->ShownYear(), 2024);
    EXPECT_EQ(calendar_->ShownMonth(), 5);
    using Week = std::array<int, 7>;
    // 1 May 2024 was a Wednesday.
    const std::vector<Week> may = {{0, 0, 1, 2, 3, 4, 5},
                                   {6, 7, 8, 9, 10, 11, 12},
                                   {13, 14, 15, 16, 17, 18, 19},
                                   {20, 21, 22, 23, 24, 25, 26},
                                   {27, 28, 29, 30, 31, 0, 0}};
    EXPECT_EQ(calendar_->Weeks(), may);
    calendar_->ShowMonth(2021, 2);  // 1 February 2021 was a Monday; 28 days, four weeks
    ASSERT_EQ(calendar_->Weeks().size(), 4u);
    EXPECT_EQ(calendar_->Weeks().back(), (Week{22, 23, 24, 25, 26, 27, 28}));
    // Month 13 is ignored: the shown month stays February.
    calendar_->ShowMonth(2021, 13);
    EXPECT_EQ(calendar_->ShownMonth(), 2);
}

TEST(TariffCalendarOpen, AnUnreadableYearDatIsReported) {
    TariffFolder folder;
    folder.WriteSet("8-1-11-4\n", 1, "495 2 M\n", TariffRecord(2, 200, 2000));
    TariffLoad load = folder.Load();
    ASSERT_TRUE(load.engine);
    FakeBooths booths;
    // year.dat is replaced only after the engine has loaded, so only Calendar::Open meets the
    // one-mark file.
    folder.Write("year.dat", "0\n");
    const CalendarOpen open = Calendar::Open(folder.dir.path(), *load.engine, booths, folder.clock);
    EXPECT_FALSE(open.calendar);
    ASSERT_TRUE(open.error);
    EXPECT_EQ(open.error->text, "Error READYEAR");
}

}  // namespace
}  // namespace miradel
