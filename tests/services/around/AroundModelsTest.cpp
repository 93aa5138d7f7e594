// The dial-around windows' models over a real store: the settings, the list's correction, the
// report and its printout, and the information window's lines after a list is formed.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>

#include "common/JournalRecord.h"
#include "services/around/AroundCorrectionModel.h"
#include "services/around/AroundInfoModel.h"
#include "services/around/AroundReportModel.h"
#include "services/around/AroundSettingsModel.h"
#include "services/around/DialAroundService.h"
#include "sound/FakeSoundPlayer.h"
#include "sound/SoundImage.h"
#include "state/AppConfigFields.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

using namespace appcfg;

// Keeps what the run stages.
class RecordingLedger final : public LedgerPort {
  public:
    bool Stage(JournalRecord record) override {
        // Each call made while refusals is positive uses up one refusal and stages nothing, so
        // setting refusals to 1 makes exactly the next Stage fail.
        if (refusals > 0) {
            --refusals;
            return false;
        }
        records.push_back(std::move(record));
        return true;
    }
    void Note(const MoneyMove&) override {}
    // Running the actions at once means the service's deferred steps finish inside the call that
    // registered them, so their effects are visible right after RecordAttempt.
    void AfterDurable(std::function<void()> action) override { action(); }
    void AfterCommitted(std::function<void()> action) override { action(); }
    std::vector<JournalRecord> records;
    int refusals = 0;
};

struct AroundStore {
    AroundStore() { config.Set(kAroundPanel, 0); }
    void Results(
        std::initializer_list<std::tuple<int32_t, int32_t, const char*, const char*>> rows) {
        // Rows go straight into TABLEROUND under the connection lock, bypassing the ledger, so the
        // report has results to find.
        auto lock = store.tblRound.connection().Lock();
        for (const auto& [number, duration, date, time] : rows) {
            SQLite::Statement insert(store.tblRound.connection().Db(),
                                     "INSERT INTO TABLEROUND (NUMBER, DURATION, _DATE, _TIME) "
                                     "VALUES (?, ?, ?, ?)");
            insert.bind(1, number);
            insert.bind(2, duration);
            insert.bind(3, date);
            insert.bind(4, time);
            insert.exec();
        }
    }
    std::filesystem::path List(const std::string& text) {
        std::ofstream(dir / "list.txt") << text;
        return dir / "list.txt";
    }

    testing::TempDir dir;
    // Members are built in declaration order. The folder and clock come first, the store uses
    // both, and the service is declared last because it takes references to all the others; moving
    // it up would hand it members that are not built yet.
    VirtualClock clock{{2009, 3, 5, 9, 5, 7}};
    TDMInfo store{dir.path(), clock, OfficeCounters{}};
    AppConfig config{AppConfigData::Defaults()};
    RecordingOperatorLog log;
    ScriptedPrompt prompt;
    FakeSoundPlayer sound{clock};
    ServiceShelf shelf;
    RecordingLedger ledger;
    // The last dependency runs each piece of given work inline on the calling thread, so the tests
    // need no waiting.
    DialAroundService service{DialAroundDeps{dir.path(),
                                             clock,
                                             config,
                                             store,
                                             ledger,
                                             log,
                                             prompt,
                                             sound,
                                             shelf,
                                             {},
                                             {},
                                             [](const std::function<void()>& work) { work(); }}};
};

TEST(AroundSettingsModel, ApplyStoresInOrderAndStopsAtAFieldThatIsNoNumber) {
    AppConfig config{AppConfigData::Defaults()};
    bool testMode = false;
    AroundSettingsModel model(config, false, [&](bool on) { testMode = on; });
    EXPECT_EQ(model.answerWait, "20");
    EXPECT_EQ(model.seriesPause, "10");
    EXPECT_EQ(model.allowedCalls, "1");

    // Apply stores the fields in order. " 35 " is trimmed and stored, but "1x" is not a number, so
    // Apply stops there: seriesPause stays 10 and the hours, which come after it, stay all zeros.
    model.answerWait = " 35 ";
    model.seriesPause = "1x";  // stops here
    model.hours[9] = true;
    model.allowedCalls = "3";
    const auto error = model.Apply();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "'1x' is not a valid integer value");
    EXPECT_EQ(config.Get(kAroundAnswerWait), 35);
    EXPECT_EQ(config.Get(kAroundSeriesPause), 10);
    EXPECT_EQ(config.Get(kAroundHours), std::string(24, '0'));

    model.seriesPause = "5";
    model.testNumber = "20-00-01";
    EXPECT_FALSE(model.Apply());
    // hours[9] set gives nine '0', one '1' and fourteen '0', one character per hour of the day.
    // The test number "20-00-01" is stored as 200001, with its dashes dropped.
    EXPECT_EQ(config.Get(kAroundHours), std::string(9, '0') + "1" + std::string(14, '0'));
    EXPECT_EQ(config.Get(kAroundAllowedCalls), 3);
    EXPECT_EQ(config.Get(kAroundTestNumber), 200001);

    // "Включить" takes effect at once, stored or not.
    model.SetTestMode(true);
    EXPECT_TRUE(testMode);
}

TEST(AroundInfoModel, FormingAListShowsItsCountAndTheFirstPass) {
    AroundStore s;
    s.config.Set(kAroundPass, int16_t{4});
    s.config.Set(kAroundAttempts, 17);
    // The fields are count, pass, attempts, good attempts and formation date. Before any list is
    // formed, the count is 0 and the date empty, while pass 4 and attempts 17 come from the
    // config.
    EXPECT_EQ(s.service.StatisticsMessage(), "A:0:4:17:0::");  // no list formed, no date
    // Of the six lines in the file, only two become entries in the list.
    const FormOutcome formed = s.service.FormList(s.List("  4512\n0\nabc\n4513;x\n\n4514\n"));
    EXPECT_EQ(formed.count, 2);
    ASSERT_TRUE(formed.message);
    EXPECT_EQ(formed.message->text, "Новая таблица обзвона сформирована");
    AroundInfoModel info(s.service, s.config);
    EXPECT_EQ(info.Lines(), (std::vector<std::string>{"Требуется обзвонить - 2", "Проход - 1",
                                                      "Всего попыток - 0", "Успешных попыток - 0",
                                                      "Дата формирования таблицы - 05.03.2009"}));
    // Forming a list resets the pass to 1 and the attempts to 0, and stamps the clock's date.
    EXPECT_EQ(s.service.StatisticsMessage(), "A:2:1:0:0:05.03.2009:");
    EXPECT_FALSE(info.Changed());
    s.service.FormList(s.List("4512\n"));
    // Changed turns true once another list has been formed, which tells an open window to refresh.
    EXPECT_TRUE(info.Changed());  // the open window refreshes
}

TEST(AroundCorrectionModel, SearchAndDelete) {
    AroundStore s;
    s.service.FormList(s.List("4512\n4513\n4514\n"));
    AroundCorrectionModel model(s.store);
    const struct {
        const char* typed;
        int current;  // after the search
        bool told;
    } searches[] = {{"4514", 2, false},
                    {"", 2, false},
                    {"4515", 2, true},
                    {"45", 2, true},
                    {" 4513", 1, false}};
    for (const auto& c : searches) {
        // An exact match moves the current row, and a leading space is trimmed. An empty entry
        // does nothing. A missing number or the prefix "45" keeps the current row and returns the
        // not-found message.
        model.numberText = c.typed;
        const auto told = model.Search();
        EXPECT_EQ(told.has_value(), c.told) << c.typed;
        if (told) {
            EXPECT_EQ(told->text, "Номер не найден!?");
        }
        EXPECT_EQ(model.Current(), c.current) << c.typed;
    }
    // Delete removes the current row, 4513 at index 1, which the last search selected.
    model.Delete();
    EXPECT_EQ(ReadRingRound(s.store), (std::vector<RingRoundRow>{{4512, 0, 0}, {4514, 0, 0}}));
    model.Close();
    EXPECT_EQ(model.numberText, "");
}

TEST(AroundReportModel, SearchByDatesAndNumberAndThePrintout) {
    AroundStore s;
    s.Results({{4512, 7, "2009-03-05", "10:00:01"},
               {4512, 3, "2009-03-05", "09:00:00"},
               {4513, 5, "2009-03-04", "11:00:00"},
               {4514, 2, "2009-03-06", "08:00:00"}});
    AroundReportModel model(s.store, s.clock, {"Сводка на ", "N Номер"});
    EXPECT_EQ(model.fromText, "05.03.2009");
    ASSERT_FALSE(model.Search());
    ASSERT_EQ(model.Rows().size(), 2u);
    // Only the two 05.03.2009 rows match the default date. The 09:00:00 row, with duration 3,
    // comes first because rows sort by date and time.
    EXPECT_EQ(model.Rows()[0].duration, 3);  // by date and time

    // A two-digit year is accepted. With the number filter on, only 4512 matches, so the 04.03 row
    // of 4513 is left out.
    model.fromText = "04.03.09";
    model.byNumber = true;
    model.numberText = "4512";
    ASSERT_FALSE(model.Search());
    EXPECT_EQ(model.Rows().size(), 2u);  // both results of the day
    // The printout is the title with today's date, the column header, one padded line per row,
    // then three empty lines.
    EXPECT_EQ(model.PrintLines(),
              (std::vector<std::string>{
                  "Сводка на 05.03.2009", "N Номер",
                  "1       4512       7       10:00:01       05.03.2009       ",
                  "2       4512       3       09:00:00       05.03.2009       ", "", "", ""}));
    model.numberText = "x";
    // A number field that is not a number makes Search return an error and keeps the previous
    // rows.
    EXPECT_TRUE(model.Search());
    EXPECT_EQ(model.Rows().size(), 2u);  // the view stays
    model.SetByNumber(false);
    // Turning the filter off reruns the search: from 04.03 to the default end date 05.03 it finds
    // 4513 and both 4512 rows, while 4514 on 06.03 falls outside.
    EXPECT_EQ(model.Rows().size(), 3u);

    model.fromText = "06.03.2009";
    model.toText = "06.03.2009";
    model.Search();
    AroundReportModel empty(s.store, s.clock, {"Сводка на ", "N Номер"});
    empty.fromText = "01.01.2001";
    empty.toText = "01.01.2001";
    empty.Search();
    // A range with no results still prints the two header lines and the three empty lines.
    EXPECT_EQ(empty.PrintLines(),
              (std::vector<std::string>{"Сводка на 05.03.2009", "N Номер", "", "", ""}));
}

TEST(DialAroundService, AnAttemptIsStagedOnItsNumbersRecordAndTheCountersFollow) {
    AroundStore s;
    s.service.FormList(s.List("4512\n4513\n"));
    const auto wav = ToneWav(1000, 440);
    // The message sound around.waw is written to the working folder before starting, as every
    // start in these tests does.
    std::ofstream(s.dir / "around.waw", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    ASSERT_EQ(s.service.StartOrStop().result, StartStopResult::kStarted);
    EXPECT_EQ(s.service.NextNumber(), 4512);
    s.service.RecordAttempt(7);
    EXPECT_EQ(s.service.NextNumber(), 4513);
    s.service.RecordAttempt(0);
    // The attempt of 7 stages a TABLEROUND insert and a RINGROUND update; the attempt of 0 stages
    // only the update, making three records in all.
    ASSERT_EQ(s.ledger.records.size(), 3u);
    EXPECT_EQ(s.ledger.records[0], JournalRecord::Insert("TABLEROUND")
                                       .Set("NUMBER", int64_t{4512})
                                       .Set("DURATION", int64_t{7})
                                       .Set("_DATE", RecordDate{2009, 3, 5})
                                       .Set("_TIME", RecordTime{9, 5, 7}));
    EXPECT_EQ(s.ledger.records[1], JournalRecord::Update("RINGROUND")
                                       .Set("BAD_ATTEMPT", int64_t{0})
                                       .Set("GOOD_ATTEMPT", int64_t{1})
                                       .Where("NUMBER", int64_t{4512}));
    EXPECT_EQ(s.ledger.records[2], JournalRecord::Update("RINGROUND")
                                       .Set("BAD_ATTEMPT", int64_t{1})
                                       .Set("GOOD_ATTEMPT", int64_t{0})
                                       .Where("NUMBER", int64_t{4513}));
    // Two attempts, one of them good, give attempts 2 and good attempts 1.
    EXPECT_EQ(s.service.StatisticsMessage(), "A:2:1:2:1:05.03.2009:");
    EXPECT_EQ(s.config.Get(kAroundRemaining), 1);
    EXPECT_EQ(s.service.StartOrStop().result, StartStopResult::kStopped);
    std::vector<OperatorLogEvent> events;
    for (const auto& entry : s.log.Entries()) {
        events.push_back(entry.event);
    }
    EXPECT_EQ(events, (std::vector<OperatorLogEvent>{OperatorLogEvent::kDialAroundTableFormed,
                                                     OperatorLogEvent::kDialAroundStarted,
                                                     OperatorLogEvent::kDialAroundStopped}));
}

TEST(DialAroundService, ARefusedRowIsAskedAboutAndRetriedOrGivenUp) {
    // Each answer gets a fresh store, and its first Stage is refused. With Yes the update is
    // retried and staged once; with No it is given up and nothing is staged. Either way there is
    // one question, the store's error text is set, and one database error is logged.
    for (const PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
        AroundStore s;
        s.service.FormList(s.List("4512\n"));
        const auto wav = ToneWav(1000, 440);
        std::ofstream(s.dir / "around.waw", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()),
                   static_cast<std::streamsize>(wav.size()));
        ASSERT_EQ(s.service.StartOrStop().result, StartStopResult::kStarted);
        ASSERT_EQ(s.service.NextNumber(), 4512);
        s.ledger.refusals = 1;
        s.prompt.Queue(answer);
        s.service.RecordAttempt(0);
        EXPECT_EQ(s.ledger.records.size(), answer == PromptAnswer::Yes ? 1u : 0u);
        ASSERT_EQ(s.prompt.Asked().size(), 1u);
        EXPECT_EQ(s.prompt.Asked()[0].caption, "Критическая ошибка!");
        EXPECT_EQ(s.store.LastError().Get().text, "Ошибка статуса таблицы - Around");
        int databaseErrors = 0;
        for (const auto& entry : s.log.Entries()) {
            databaseErrors += entry.event == OperatorLogEvent::kDatabaseError ? 1 : 0;
        }
        EXPECT_EQ(databaseErrors, 1);
    }
}

TEST(DialAroundService, CountersThatLagBehindTheListCatchUpAtTheStart) {
    AroundStore s;
    s.service.FormList(s.List("4512\n4513\n4514\n"));
    {
        // The rows of two attempts made durable, app.cfg killed before it followed.
        auto lock = s.store.tblRingRound.connection().Lock();
        // The rows are changed directly, as if two attempts had become durable while the config
        // counters never followed.
        s.store.tblRingRound.connection().Db().exec(
            "UPDATE RINGROUND SET GOOD_ATTEMPT = 1 WHERE NUMBER = 4512;"
            "UPDATE RINGROUND SET BAD_ATTEMPT = 1 WHERE NUMBER = 4513");
    }
    // Position 2 points at the third number in the list, so the next number is 4514.
    s.config.Set(kAroundPosition, 2);
    const auto wav = ToneWav(1000, 440);
    std::ofstream(s.dir / "around.waw", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    ASSERT_EQ(s.service.StartOrStop().result, StartStopResult::kStarted);
    // At the start the counters are rebuilt from the rows: attempts 2 and good attempts 1,
    // although the config never recorded them.
    EXPECT_EQ(s.service.StatisticsMessage(), "A:3:1:2:1:05.03.2009:");
    EXPECT_EQ(s.config.Get(kAroundRemaining), 2);
    EXPECT_EQ(s.service.NextNumber(), 4514);
}

TEST(DialAroundService, AMessageNameFromTheRemoteStationStaysInTheWorkingFolder) {
    AroundStore s;
    const auto wav = ToneWav(500, 440);
    std::ofstream(s.dir / "ok.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    std::filesystem::create_directory(s.dir / "sub");
    std::filesystem::create_symlink("/etc/passwd", s.dir / "out.wav");
    const struct {
        const char* name;
        bool loaded;
    } cases[] = {{"ok.wav", true},     {"sub/../ok.wav", false}, {"/etc/passwd", false},
                 {"../ok.wav", false}, {"out.wav", false},       {"missing.wav", false},
                 {"", false}};
    for (const auto& c : cases) {
        // Resetting the name before each case shows that a failed load keeps the stored name,
        // while a successful one replaces it.
        s.config.Set(kAroundMessageFile, "around.waw");
        EXPECT_EQ(s.service.LoadMessageSound(c.name), c.loaded) << c.name;
        EXPECT_EQ(s.config.Get(kAroundMessageFile), c.loaded ? c.name : "around.waw") << c.name;
    }
}

}  // namespace
}  // namespace miradel
