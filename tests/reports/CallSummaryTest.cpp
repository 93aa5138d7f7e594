// The call summary over a real store: which rows the criteria select (date and time spans,
// receipt ranges, operator, booth, the precedence of the boxes), the totals, the printed
// listing and the exported file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/Cp1251.h"
#include "reports/CallSummaryModel.h"
#include "reports/ReportTestSupport.h"
#include "store/StoreError.h"

namespace miradel {
namespace {

using testing::AddInfo;
using testing::InfoRow;
using testing::ReportRig;

// The file is read in binary mode, so CRLF line ends and code-page bytes are compared exactly as
// written.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the model's row order, so each comparison also checks the order of the results.
std::vector<int> Tickets(const std::vector<CallRecord>& rows) {
    std::vector<int> tickets;
    for (const CallRecord& row : rows) {
        tickets.push_back(row.ticket);
    }
    return tickets;
}

TEST(CallSummary, DateAndTimeSpansSelectWholeMinutesAcrossDays) {
    ReportRig rig;
    // Ticket numbers name the moments.
    const std::vector<std::pair<std::string, std::string>> moments = {
        {"1.5.2009", "9:59:59"},  {"1.5.2009", "10:00:00"}, {"1.5.2009", "10:00:59"},
        {"1.5.2009", "10:01:00"}, {"1.5.2009", "22:59:59"}, {"1.5.2009", "23:00:00"},
        {"2.5.2009", "0:00:00"},  {"2.5.2009", "23:59:59"}, {"3.5.2009", "1:00:59"},
        {"3.5.2009", "1:01:00"},  {"30.4.2009", "23:30:00"}};
    // moments[i] gets ticket i+1, so ticket 11 (30.4.2009 23:30) lies before every span and shows
    // that no span reaches back a day.
    for (std::size_t i = 0; i < moments.size(); ++i) {
        AddInfo(*rig.store.dm,
                {.ticket = int(i + 1), .date = moments[i].first, .time = moments[i].second});
    }
    // In the first case, 10:00..10:00 keeps 10:00:00 and 10:00:59 (tickets 2 and 3) but not
    // 10:01:00, so an end time covers its whole minute. The second case runs over two midnights
    // and includes 1:00:59 but not 1:01:00. The third accepts the two-digit year "1.5.09".
    const struct {
        const char* beginDate;
        const char* beginTime;
        const char* endDate;
        const char* endTime;
        std::vector<int> tickets;
    } cases[] = {
        {"01.05.2009", "10:00", "01.05.2009", "10:00", {2, 3}},
        {"01.05.2009", "23:00", "03.05.2009", "01:00", {6, 7, 8, 9}},
        {"1.5.09", "00:00", "01.05.2009", "23:59", {1, 2, 3, 4, 5, 6}},
        // Backwards: the begin day from its time and the end day up to its time, as typed.
        {"02.05.2009", "00:00", "01.05.2009", "10:00", {1, 2, 3, 7, 8}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh model, so no criteria or rows carry over from the case before.
        CallSummaryModel window(rig.Services());
        CallCriteria& criteria = window.Criteria();
        criteria.beginDate = c.beginDate;
        criteria.beginTime = c.beginTime;
        criteria.endDate = c.endDate;
        criteria.endTime = c.endTime;
        // Search returns nullopt when it accepts the criteria and a PromptRequest when it refuses
        // them.
        EXPECT_EQ(window.Search(), std::nullopt);
        EXPECT_EQ(Tickets(window.Rows()), c.tickets)
            << c.beginDate << " " << c.beginTime << " .. " << c.endDate << " " << c.endTime;
    }
}

// Only ticket 13 is dated 6.3.2009, so it can appear only through the receipt range, which ignores
// the dates.
TEST(CallSummary, TheFirstTickedCriterionWinsAndClearsTheBoxesBelowIt) {
    ReportRig rig;
    AddInfo(*rig.store.dm, {.booth = 1, .operatorNumber = 1, .ticket = 11});
    AddInfo(*rig.store.dm, {.booth = 2, .operatorNumber = 2, .ticket = 12});
    AddInfo(*rig.store.dm, {.booth = 2, .operatorNumber = 1, .ticket = 13, .date = "6.3.2009"});
    const struct {
        bool receipts, byOperator, booth;
        std::vector<int> tickets;
        bool operatorAfter, boothAfter;
    } cases[] = {
        // Receipts 12..13 whatever the dates; operator 1; booth 2.
        {true, true, true, {12, 13}, false, false},
        {false, true, true, {11}, true, false},
        {false, false, true, {12}, false, true},
        {false, false, false, {11, 12}, false, false},
    };
    for (const auto& c : cases) {
        CallSummaryModel window(rig.Services());
        CallCriteria& criteria = window.Criteria();
        // Assigning a whole aggregate resets every field not named here to its default before the
        // boxes are set.
        criteria = {.beginDate = "05.03.2009", .endDate = "05.03.2009"};
        criteria.byReceipts = c.receipts;
        criteria.receiptFrom = "12";
        criteria.receiptTo = "13";
        criteria.byOperator = c.byOperator;
        criteria.operatorNumber = "1";
        criteria.byBooth = c.booth;
        criteria.boothNumber = "2";
        EXPECT_EQ(window.Search(), std::nullopt);
        EXPECT_EQ(Tickets(window.Rows()), c.tickets);
        EXPECT_EQ(window.Criteria().byOperator, c.operatorAfter);
        EXPECT_EQ(window.Criteria().byBooth, c.boothAfter);
    }
}

// Each case spoils one field: quoted text after a date, a time beyond 23:59, an operator that is
// not a number, and an empty receipt bound.
TEST(CallSummary, TypedTextThatIsNoValueIsRefusedAndNeverReachesTheStore) {
    ReportRig rig;
    AddInfo(*rig.store.dm, {.ticket = 5});
    const struct {
        std::function<void(CallCriteria&)> type;
    } cases[] = {
        {[](CallCriteria& c) { c.beginDate = "05.03.2009' OR 1=1 --"; }},
        {[](CallCriteria& c) { c.endTime = "25:99"; }},
        {[](CallCriteria& c) { c.byOperator = true, c.operatorNumber = "1 OR 1"; }},
        {[](CallCriteria& c) { c.byReceipts = true, c.receiptFrom = "", c.receiptTo = "9"; }},
    };
    for (const auto& c : cases) {
        CallSummaryModel window(rig.Services());
        window.Criteria() = {.beginDate = "05.03.2009", .endDate = "05.03.2009"};
        c.type(window.Criteria());
        const std::optional<PromptRequest> problem = window.Search();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->caption, kCallSummaryTitle);
        EXPECT_TRUE(window.Rows().empty());
        // A refused search still clears the rows and shows a count of zero.
        EXPECT_EQ(window.CountText(), "Переговоров - 0");
    }
    // The log stays empty, while a search that succeeds writes an entry (see the opening test
    // below).
    EXPECT_TRUE(rig.log.Entries().empty());  // nothing was searched
}

// "12:07" gives 12*60+7 = 727 seconds. "7.05" gives 705 hundredths, and "1.5" gives 105, so the
// digits after the dot are read as a whole number and not as tenths. A part that is not a number
// counts as 0, so "x:7" gives 7. "95" has neither a colon nor a dot and gives 0 for both. A
// leading space is tolerated.
TEST(CallSummary, TotalsReadTheStoredTextsPartByPart) {
    const struct {
        const char* text;
        int64_t seconds;
        int64_t hundredths;
    } cases[] = {
        {"12:07", 727, 0}, {"7.05", 0, 705}, {"00:00", 0, 0}, {"", 0, 0},
        {"95", 0, 0},      {"x:7", 7, 0},    {"1.5", 0, 105}, {" 2:03", 123, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DurationSeconds(c.text), c.seconds) << c.text;
        EXPECT_EQ(ChargeHundredths(c.text), c.hundredths) << c.text;
    }
    // A long period of large charges passes what 32 bits hold, and still adds up.
    CallTotals many;
    CallRecord large;
    large.charge = "99999.99";
    large.duration = "999:59";
    for (int i = 0; i < 30'000; ++i) {
        many.Add(large);
    }
    EXPECT_EQ(many.hundredths, int64_t{9'999'999} * 30'000);
    EXPECT_EQ(TotalMoneyText(many.hundredths), "2999999700.00");
    // Hours do not wrap at 24: 360000 seconds print as 100:00:00, and 3725 seconds print as
    // 01:02:05.
    EXPECT_EQ(TotalDurationText(100 * 3600), "100:00:00");
    EXPECT_EQ(TotalDurationText(3725), "01:02:05");
    EXPECT_EQ(TotalMoneyText(0), "0.00");
    EXPECT_EQ(TotalMoneyText(1205), "12.05");
}

TEST(CallSummary, OpeningPresetsTheShiftsReceiptsAndCountsThem) {
    ReportRig rig;
    AddInfo(*rig.store.dm, {.ticket = 9, .charge = "1.00"});
    AddInfo(*rig.store.dm, {.ticket = 10, .duration = "12:07", .charge = "7.05"});
    AddInfo(*rig.store.dm, {.ticket = 20, .duration = "00:30", .charge = "0.95"});
    AddInfo(*rig.store.dm, {.ticket = 21, .charge = "1.00"});
    CallSummaryModel window(rig.Services());
    // Open presets the criteria from the rig's day and from the stored receipts, and then searches
    // once by date.
    window.Open();
    EXPECT_EQ(window.Criteria().beginDate, "05.03.2009");
    EXPECT_EQ(window.Criteria().beginTime, "00:00");
    EXPECT_EQ(window.Criteria().endTime, "23:59");
    EXPECT_EQ(window.Criteria().receiptFrom, "10");
    EXPECT_EQ(window.Criteria().receiptTo, "20");
    EXPECT_EQ(window.CollectionText(), "№ квит. инкассации - 9");
    // Opening searches by date: all four calls of today.
    EXPECT_EQ(window.CountText(), "Переговоров - 4");
    // Receipts 10..20 select tickets 10 and 20: 7.05 + 0.95 = 8.00, and 727 + 30 = 757 seconds.
    window.Criteria().byReceipts = true;
    ASSERT_EQ(window.Search(), std::nullopt);
    EXPECT_EQ(window.CountText(), "Переговоров - 2");
    EXPECT_EQ(window.SumText(), "На сумму - 8.00");
    EXPECT_EQ(window.Totals().seconds, 757);
    // There is one log entry per successful search: the opening one holds the date span, and the
    // receipt search holds its bounds.
    const auto entries = rig.log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].event, OperatorLogEvent::kCallSummary);
    EXPECT_EQ(entries[0].values,
              (std::vector<std::string>{"05.03.2009", "00:00", "05.03.2009", "23:59"}));
    EXPECT_EQ(entries[1].values, (std::vector<std::string>{"10", "20"}));

    // A range that matches nothing is not an error; it yields zero totals.
    window.Criteria().receiptFrom = "100";
    window.Criteria().receiptTo = "200";
    ASSERT_EQ(window.Search(), std::nullopt);
    EXPECT_EQ(window.CountText(), "Переговоров - 0");
    EXPECT_EQ(window.SumText(), "На сумму - 0.00");
}

TEST(CallSummary, TheListingPutsEachValueAtItsColumnAndALongOneRunsOn) {
    SummaryTexts texts;
    texts.lines = {"HEAD", "====", "Оператор: %s"};
    // The fields in order are booth, operator and ticket, then the texts for dialled number,
    // duration, tariff and charge, then the date and time parts.
    CallRecord shortRow{3, 7, 15, "8495", "02:05", "1.50", "3.15", "0.00", {2009, 3, 5}, {9, 5, 7}};
    CallRecord longRow{12,     1,        123456, "84951234567890123456", "120:00",
                       "1.50", "180.00", "",     {2009, 12, 31},         {23, 59, 59}};
    const std::vector<std::string> lines =
        CallSummaryListing(texts, "ООО Связь", {shortRow, longRow}, std::string("7"));
    // The lines are the operator line, the organisation, the two header lines, the two rows, the
    // closing rule, and trailing lines of which the 7th and 9th are CRLF.
    ASSERT_EQ(lines.size(), 10u);
    // The third text line, whose %s takes the operator number, is printed first, ahead of the
    // organisation.
    EXPECT_EQ(lines[0], "Оператор: 7");
    EXPECT_EQ(lines[1], "ООО Связь");
    EXPECT_EQ(lines[2], "HEAD");
    EXPECT_EQ(lines[3], "====");
    //                   0     6    11    17    23              39      47     54      62        72
    EXPECT_EQ(lines[4],
              "1     3    7     15    8495            02:05   1.50   3.15    5.3.2009  9:5:7   ");
    // The 6-digit ticket fills its column, and the 20-digit number overruns its 16, so the
    // duration starts right after it and the date runs straight into the time.
    EXPECT_EQ(lines[5],
              "2     12   1     1234568495123456789012120:00  1.50   180.00  31.12.200923:59:59");
    // A row that fits its columns is padded to 80 characters; dates and times print without
    // leading zeros.
    EXPECT_EQ(lines[4].size(), 80u);
    EXPECT_EQ(lines[6], "====");
    EXPECT_EQ(lines[7], "\r\n");
    EXPECT_EQ(lines[9], "\r\n");
    // Without the operator criterion the listing starts with the organisation.
    EXPECT_EQ(CallSummaryListing(texts, "ООО Связь", {}, std::nullopt).front(), "ООО Связь");
}

TEST(CallSummary, ExportWritesTabbedLinesInTheOfficesCodePageOrUtf8) {
    ReportRig rig;
    AddInfo(*rig.store.dm, {.booth = 3,
                            .operatorNumber = 7,
                            .ticket = 15,
                            .dialled = "8495",
                            .duration = "02:05",
                            .tariff = "1.50",
                            .charge = "3.15"});
    // The second call gives no operator, duration, tariff or charge, so its line shows the values
    // stored for those fields.
    AddInfo(*rig.store.dm, {.booth = 4, .ticket = 16, .dialled = "Ж9", .time = "11:00:00"});
    CallSummaryModel window(rig.Services());
    window.Open();
    ScriptedPrompt ask(PromptAnswer::Yes);
    // A name without an extension gets ".txt". This first export goes to a new file, so it asks
    // nothing.
    const ExportOutcome written = window.Export((rig.store.dir / "calls").string(), ask);
    ASSERT_EQ(written.result, ExportResult::kWritten);
    EXPECT_EQ(written.file, rig.store.dir / "calls.txt");
    const std::string utf8 =
        "3\t7\t15\t8495\t02:05\t1.50\t3.15\t5.3.2009\t10:0:0\t\r\n"
        "4\t1\t16\tЖ9\t01:00\t1.50\t1.50\t5.3.2009\t11:0:0\t\r\n";
    // By default the UTF-8 text is converted with Utf8ToCp1251, and each line ends with a tab
    // before its CRLF.
    EXPECT_EQ(FileBytes(written.file), Utf8ToCp1251(utf8));
    EXPECT_TRUE(ask.Asked().empty());
    EXPECT_EQ(rig.log.Entries().back().event, OperatorLogEvent::kCallSummarySaved);

    // The second export overwrites the same file, so it asks the replace question once, and this
    // time writes the text unconverted.
    window.encoding = ExportEncoding::kUtf8;
    ASSERT_EQ(window.Export(written.file.string(), ask).result, ExportResult::kWritten);
    EXPECT_EQ(FileBytes(written.file), utf8);
    ASSERT_EQ(ask.Asked().size(), 1u);
    EXPECT_EQ(ask.Asked()[0].text, "Файл " + written.file.string() + " уже существует. Заменить?");
    EXPECT_EQ(ask.Asked()[0].caption, " Внимание! ");
}

TEST(CallSummary, ExportKeepsTheFileWhenTheOperatorSaysNoAndTellsWhenItCannotWrite) {
    ReportRig rig;
    AddInfo(*rig.store.dm, {});
    CallSummaryModel window(rig.Services());
    window.Open();
    const auto file = rig.store.dir / "old.csv";
    std::ofstream(file) << "keep me";
    ScriptedPrompt no(PromptAnswer::No);
    // Answering No cancels the export and leaves the old contents as they were.
    EXPECT_EQ(window.Export(file.string(), no).result, ExportResult::kCancelled);
    EXPECT_EQ(FileBytes(file), "keep me");

    ScriptedPrompt ok;
    // A folder that does not exist makes the open fail; the export then shows an error prompt and
    // reports failure.
    const ExportOutcome failed =
        window.Export((rig.store.dir / "no-such-folder" / "x").string(), ok);
    EXPECT_EQ(failed.result, ExportResult::kFailed);
    ASSERT_EQ(ok.Asked().size(), 1u);
    EXPECT_EQ(ok.Asked()[0].text, "Невозможно открыть файл для записи!");
    EXPECT_EQ(ok.Asked()[0].caption, " Ошибка! ");
    // An empty name cancels the export.
    EXPECT_EQ(window.Export("", ok).result, ExportResult::kCancelled);

    // Formatted pages need the windows' toolkit; an office without it says so.
    EXPECT_EQ(window.Export((rig.store.dir / "day.pdf").string(), ok).result,
              ExportResult::kFailed);
    EXPECT_EQ(ok.Asked().back().text, kPdfUnavailable);
    EXPECT_FALSE(std::filesystem::exists(rig.store.dir / "day.pdf"));
}

// Only the last path component is checked for a dot: "/home/op.1/calls" still gets ".txt", and
// "calls." is kept as typed.
TEST(CallSummary, ANameWithoutADotInItsOwnNameGetsTxt) {
    const struct {
        const char* typed;
        const char* file;
    } cases[] = {
        {"tmp", "tmp.txt"},
        {"calls.csv", "calls.csv"},
        {"calls.", "calls."},
        {"/home/op.1/calls", "/home/op.1/calls.txt"},
        {"/home/op/x.y.z", "/home/op/x.y.z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportFileName(c.typed), std::filesystem::path(c.file)) << c.typed;
    }
}

}  // namespace
}  // namespace miradel
