// Whole dial-around runs on the office: the controller simulator's line echoes the digits and
// its called parties answer some numbers and not others; the message is timed on the office's
// clock. What the run leaves: the list's and the results' rows, the counters, the notices.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <fstream>

#include "app/office/Headless.h"
#include "common/AtomicFile.h"
#include "office/OfficeFixture.h"
#include "remote/ports/RemoteStationPorts.h"
#include "sound/SoundImage.h"
#include "state/AppConfigFields.h"
#include "state/StateFiles.h"

namespace miradel {
namespace {

using namespace appcfg;
using testing::OfficeRig;

// Booth position used as the dial-around booth; the fixture puts it in the booth table, sets it as
// the around panel and reads the controller's line under the same index.
constexpr int kLinePanel = 2;

// Keeps every notice in arrival order; Count counts exact matches only, so a longer notice that
// starts with "U:" is not counted as "U:".
class RecordingNotices final : public RemoteNoticeSink {
  public:
    void Notice(std::string_view message) override { texts.emplace_back(message); }
    std::vector<std::string> texts;
    int Count(std::string_view text) const {
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
};

// Opens the database read-only and reads every column as text, so expectations compare strings
// such as "4512" and "0"; a query with no rows gives an empty vector.
std::vector<std::vector<std::string>> Rows(const std::filesystem::path& file,
                                           const std::string& sql) {
    SQLite::Database db(file, SQLite::OPEN_READONLY);
    SQLite::Statement query(db, sql);
    std::vector<std::vector<std::string>> rows;
    while (query.executeStep()) {
        std::vector<std::string> row;
        for (int i = 0; i < query.getColumnCount(); ++i) {
            row.push_back(query.getColumn(i).getString());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

struct AroundOffice {
    // Writes the booth table, the config and the message file into the rig's folder before the
    // office starts. `settings` runs after the defaults and the around values, so a test can
    // override any of them.
    explicit AroundOffice(const std::function<void(AppConfig&)>& settings = {},
                          const std::function<void(OfficeRig&)>& rigging = {}) {
        KabinData kabin;
        kabin.Record(kLinePanel) = {1, 3, KindCode(BoothKind::kAround), 0};
        AppConfig config{AppConfigData::Defaults()};
        config.Set(kAroundPanel, kLinePanel);
        config.Set(kAroundHours, std::string(24, '1'));
        config.Set(kRemoteAround, true);
        if (settings) {
            settings(config);
        }
        KassaImage kassa;
        KabinImage kabinImage;
        kabinImage.Modify([&](KabinData& d) { d = kabin; });
        SaveTimer(rig.dir.path(), config, kassa, kabinImage).Fire();
        const std::vector<uint8_t> message = ToneWav(3000, 440);
        // WriteFileAtomically returns an empty string on success; around.waw is also the message
        // file name that "around info" reports later.
        EXPECT_EQ(WriteFileAtomically(rig.dir / "around.waw", message), "");
        // Numbers ending in an even digit answer; the others let it ring.
        rig.controller.SetCalledParties(
            kLinePanel, {[](const std::string& number) { return (number.back() - '0') % 2 == 0; }});
        // The run's notices go to the recording sink, not to a remote station's server.
        std::ofstream(rig.dir / "remote.cfg") << "enabled = 0\n";
        // The sink is offered before StartAndRun, and `rigging` runs before it too, so hooks such
        // as whileWaiting are in place when the office starts.
        rig.programServices.Offer<RemoteNoticeSink>(notices);
        if (rigging) {
            rigging(rig);
        }
        rig.StartAndRun();
        // Commands that need time to pass advance the rig's virtual clock through this callback.
        cmd = std::make_unique<HeadlessCommands>(*rig.office, [this](int64_t ms) { rig.Run(ms); });
    }

    // Returns only the last line of a command's answer, or an empty string when the answer has no
    // lines.
    std::string Do(std::string_view line) {
        const auto answer = cmd->Execute(line);
        return answer.empty() ? "" : answer.back();
    }
    std::filesystem::path List(const std::string& text) {
        std::ofstream(rig.dir / "list.txt") << text;
        return rig.dir / "list.txt";
    }
    std::vector<std::vector<std::string>> Query(const std::string& sql) {
        return Rows(rig.dir / "APPD.sqlite", sql);
    }
    // SQLite's TOTAL gives a floating value, read here as text such as "5.0"; std::stoi stops at
    // the point and gives 5. With no rows TOTAL gives 0.0, so this returns 0.
    int Attempts() {
        return std::stoi(
            Query("SELECT TOTAL(BAD_ATTEMPT) + TOTAL(GOOD_ATTEMPT) FROM RINGROUND").at(0).at(0));
    }
    // Runs the office until `done`, a virtual second at a time, within a virtual hour.
    bool RunUntil(const std::function<bool()>& done) {
        // done is checked before each one-second step and once more after the last step, so a
        // condition reached in the final second still counts.
        for (int second = 0; second < 3600; ++second) {
            if (done()) {
                return true;
            }
            rig.Run(1000);
        }
        return done();
    }
    // Reads the field from the running office's config, so it sees values the run has written.
    int32_t Counter(I32 field) { return rig.office->Config().Get(field); }

    OfficeRig rig;
    RecordingNotices notices;
    std::unique_ptr<HeadlessCommands> cmd;
};

// Of 4512 to 4516, the three numbers ending in an even digit answer: each gets one good attempt
// and a results row. 4513 and 4515 get one bad attempt and stay to be reached, giving 5 attempts,
// 3 successes and 2 remaining.
TEST(DialAroundRun, AFiveNumberListAgainstTheControllerSimulator) {
    AroundOffice office;
    ASSERT_EQ(office.Do("around load " + office.List("4512\n4513\n4514\n4515\n4516\n").string()),
              "ok listed 5");
    ASSERT_EQ(office.Do("around start"), "ok running");
    ASSERT_TRUE(office.RunUntil([&] { return office.Attempts() == 5; }));
    ASSERT_EQ(office.Do("around stop"), "ok stopped");

    EXPECT_EQ(
        office.Query("SELECT NUMBER, BAD_ATTEMPT, GOOD_ATTEMPT FROM RINGROUND ORDER BY NUMBER"),
        (std::vector<std::vector<std::string>>{{"4512", "0", "1"},
                                               {"4513", "1", "0"},
                                               {"4514", "0", "1"},
                                               {"4515", "1", "0"},
                                               {"4516", "0", "1"}}));
    EXPECT_EQ(office.Query("SELECT NUMBER, DURATION, _DATE FROM TABLEROUND ORDER BY NUMBER"),
              (std::vector<std::vector<std::string>>{{"4512", "3", "2009-03-05"},
                                                     {"4514", "3", "2009-03-05"},
                                                     {"4516", "3", "2009-03-05"}}));
    EXPECT_EQ(office.Counter(kAroundTableSize), 5);
    EXPECT_EQ(office.Counter(kAroundAttempts), 5);
    EXPECT_EQ(office.Counter(kAroundSuccesses), 3);
    EXPECT_EQ(office.Counter(kAroundRemaining), 2);
    EXPECT_EQ(office.Counter(kAroundNextRecord), 4516);  // the last recorded number

    const auto& line = office.rig.controller.Line(kLinePanel);
    // The first eight dialled bytes are the first two numbers, one digit per byte, so 4512 was
    // dialled before 4513.
    EXPECT_EQ(std::vector<uint8_t>(line.dialled.begin(), line.dialled.begin() + 8),
              (std::vector<uint8_t>{4, 5, 1, 2, 4, 5, 1, 3}));
    const RecordingNotices& n = office.notices;
    // One "U:" per number dialled and one "S:" per answer; there is no "Q:" because two numbers
    // were never reached.
    EXPECT_EQ(n.Count("U:"), 5);
    EXPECT_EQ(n.Count("S:"), 3);
    EXPECT_EQ(n.Count("A:5:1:1:0:05.03.2009:"), 1);  // after the first number taken
    EXPECT_EQ(n.Count("A:5:1:5:2:05.03.2009:"), 1);
    EXPECT_EQ(n.Count("Q:"), 0);
    // A report for one number gives that number's row, starting with the number and its duration,
    // followed by a summary line.
    const auto report = office.cmd->Execute("around report 05.03.2009 05.03.2009 4514");
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0].substr(0, 7), "4514 3 ");
    EXPECT_EQ(report[1], "ok 1 results");
    EXPECT_EQ(
        office.cmd->Execute("around info"),
        (std::vector<std::string>{"Требуется обзвонить - 5", "Проход - 1", "Всего попыток - 5",
                                  "Успешных попыток - 3", "Дата формирования таблицы - 05.03.2009",
                                  "Имя файла сообщения - around.waw", "ok stopped"}));
    // The mode command sets the answer wait and the hours in one line; a value that does not parse
    // as an integer is refused with the message shown.
    EXPECT_EQ(office.Do("around mode answer=30 hours=000000001111111111000000"), "ok applied");
    EXPECT_EQ(office.Counter(kAroundAnswerWait), 30);
    EXPECT_EQ(office.Do("around mode answer=x"), "error 'x' is not a valid integer value");
    const std::string log = office.rig.LogText();
    EXPECT_NE(log.find("Формирование новой таблицы обзвона"), std::string::npos);
    EXPECT_NE(log.find("Старт обзвона"), std::string::npos);
    EXPECT_NE(log.find("Стоп обзвона"), std::string::npos);
}

// With only allowed calls and a limit of 1, both even numbers answer once. Nothing is then left
// eligible or still to reach, and the run ends by itself with a "Q:" notice.
TEST(DialAroundRun, EveryNumberReachedEndsTheRunWithQ) {
    AroundOffice office([](AppConfig& c) {
        c.Set(kAroundOnlyAllowedCalls, true);
        c.Set(kAroundAllowedCalls, int16_t{1});
    });
    ASSERT_EQ(office.Do("around load " + office.List("4512\n4514\n").string()), "ok listed 2");
    ASSERT_EQ(office.Do("around start"), "ok running");
    ASSERT_TRUE(office.RunUntil([&] { return office.notices.Count("Q:") == 1; }));
    EXPECT_EQ(office.Do("around info"), "ok stopped");
    EXPECT_EQ(office.Counter(kAroundRemaining), 0);
    EXPECT_EQ(office.Counter(kAroundAttempts), 2);
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM TABLEROUND"),
              (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST(DialAroundRun, AStopBySignalReleasesALineInTheMiddleOfACall) {
    AroundOffice office([](AppConfig&) {},
                        [](OfficeRig& rig) {
                            rig.whileWaiting = [&rig] {
                                rig.Run(20);
                            };  // the office's time goes on at the exit
                        });
    ASSERT_EQ(office.Do("around load " + office.List("4512\n").string()), "ok listed 1");
    ASSERT_EQ(office.Do("around start"), "ok running");
    // Waiting for the first "S:" places the stop in the middle of a call, while the message plays
    // into the line.
    ASSERT_TRUE(office.RunUntil([&] { return office.notices.Count("S:") == 1; }));
    const auto& states = office.rig.controller.Line(kLinePanel).switchStates;
    ASSERT_EQ(states.back(), uint8_t(LineState::kTalk));  // the message plays into the line
    // The stop is requested first and the office then terminated; the checks after 200 ms expect
    // the line released and "F:" as the last notice.
    office.rig.stop.Request();
    office.rig.office->Terminate();
    office.rig.Run(200);
    EXPECT_EQ(states.back(), uint8_t(LineState::kOff));
    EXPECT_EQ(office.notices.texts.back(), "F:");
}

// In test mode 2468 is dialled instead of the list's number. It ends in an even digit and answers;
// two "S:" notices mean it was called twice. Yet the list row keeps zero attempts, no results row
// is written and the attempts counter stays 0.
TEST(DialAroundRun, TestModeDialsTheTestNumberAndWritesNothing) {
    AroundOffice office([](AppConfig& c) { c.Set(kAroundTestNumber, 2468); });
    ASSERT_EQ(office.Do("around load " + office.List("4512\n").string()), "ok listed 1");
    ASSERT_EQ(office.Do("around test on"), "ok test on");
    ASSERT_EQ(office.Do("around start"), "ok running");
    ASSERT_TRUE(office.RunUntil([&] { return office.notices.Count("S:") == 2; }));
    EXPECT_EQ(office.Query("SELECT NUMBER, BAD_ATTEMPT, GOOD_ATTEMPT FROM RINGROUND"),
              (std::vector<std::vector<std::string>>{{"4512", "0", "0"}}));
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM TABLEROUND"),
              (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_EQ(office.Counter(kAroundAttempts), 0);
    const auto& dialled = office.rig.controller.Line(kLinePanel).dialled;
    EXPECT_EQ(std::vector<uint8_t>(dialled.begin(), dialled.begin() + 4),
              (std::vector<uint8_t>{2, 4, 6, 8}));
}

// Three offices in turn: one with no around booth, one with a missing or unreadable message file,
// and one whose running booth refuses a new list and a purge.
TEST(DialAroundRun, StartAndListRefusals) {
    {
        AroundOffice office([](AppConfig& c) { c.Set(kAroundPanel, -1); });
        EXPECT_EQ(office.Do("around start"), "error Кабина обзвона отсутствует в системе!");
    }
    {
        AroundOffice office([](AppConfig& c) {
            c.Set(kRemoteAround, false);
            // missing.wav is never written to the folder, so start cannot open it.
            c.Set(kAroundMessageFile, "missing.wav");
        });
        EXPECT_EQ(office.Do("around start"), "error Невозможно открыть звуковой файл сообщения!");
        // A file that exists but is not a sound gets a different refusal, from both start and
        // "sound check".
        std::ofstream(office.rig.dir / "text.wav") << "not a sound";
        office.Do("around mode file=text.wav");
        EXPECT_EQ(office.Do("around start"), "error Ошибка чтения звукового файла сообщения!");
        EXPECT_EQ(office.Do("sound check " + (office.rig.dir / "text.wav").string()),
                  "error Ошибка чтения звукового файла сообщения!");
        EXPECT_EQ(office.Do("around load " + office.List("\n").string()),
                  "error Ошибка при формировании таблицы обзвона");
    }
    {
        AroundOffice office([](AppConfig& c) { c.Set(kRemoteAround, false); });
        ASSERT_EQ(office.Do("around load " + office.List("4512\n").string()), "ok listed 1");
        ASSERT_EQ(office.Do("around start"), "ok running");
        // While the run is active, loading and purging are refused and the loaded list stays as it
        // was.
        EXPECT_EQ(office.Do("around load " + office.List("4513\n").string()),
                  "error Кабина обзвона активна!");
        EXPECT_EQ(office.Do("purge around 05.03.2009"), "error Кабина обзвона активна!");
        EXPECT_EQ(office.Query("SELECT NUMBER FROM RINGROUND"),
                  (std::vector<std::vector<std::string>>{{"4512"}}));
        EXPECT_TRUE(office.notices.texts.empty());  // not in remote mode: nothing is sent
    }
}

}  // namespace
}  // namespace miradel
