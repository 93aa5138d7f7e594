// hdop.log: one Windows-1251 entry per event, laid out as the office's journal has it, never
// interleaved between threads; an unwritable file is reported, not retried.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "app/log/OperatorLog.h"
#include "common/Cp1251.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

// The fixed moment 05.03.2009 09:05:07, which the head below spells as a date line and a time
// line.
LocalDateTime Moment() {
    LocalDateTime t;
    t.year = 2009;
    t.month = 3;
    t.day = 5;
    t.hour = 9;
    t.minute = 5;
    t.second = 7;
    return t;
}

// Every entry starts with this rule line, the date and the time. With a fixed clock, the head of
// each entry is the same bytes.
const std::string kHead = "==============================\n05.03.2009\n09:05:07\n";

// Binary mode keeps the Windows-1251 bytes and the line ends exactly as written.
std::string ReadLog(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// OperatorLogEntry builds the text without a file. The values fill the event's lines in order, and
// each case but program start puts "Оператор - 7" after the head. Event numbers outside the list,
// such as 36 and -1, give "Неопознанное сообщение".
TEST(OperatorLog, EntriesAreLaidOutAsTheJournalHasThem) {
    using E = OperatorLogEvent;
    const struct {
        OperatorLogEvent event;
        std::vector<std::string> values;
        std::string lines;  // after the head
    } cases[] = {
        {E::kProgramStart, {}, "Загрузка программы АПП\n"},
        {E::kProgramEnd, {}, "Оператор - 7\nЗавершение программы АПП\n"},
        {E::kError, {"Автономный режим"}, "Оператор - 7\nОшибка\nАвтономный режим\n"},
        {E::kCashCollection,
         {"41", "120.50", "3.05"},
         "Оператор - 7\nИнкассация:\n№ квитанции - 41\nИнкассированно - 120.50\nОстаток - 3.05\n"},
        {E::kCallsPurged,
         {"31.12.2008"},
         "Оператор - 7\nОчистка базы данных АПП\nПо дату - 31.12.2008\n"},
        {E::kCallSummary, ReceiptRangeValues("15", "27"),
         "Оператор - 7\nПолучение сводки звонков\nПо номерам квитанций:\n15 - 27\n"},
        {E::kAdvanceSummary, DateTimeRangeValues("01.05.2009", "23:00", "03.05.2009", "01:00"),
         "Оператор - 7\nПолучение сводки аванса\nПо дате и времени:\n01.05.2009 23:00 - "
         "03.05.2009 01:00\n"},
        {E::kUnclaimedPaidOut,
         {"88"},
         "Оператор - 7\nРасчет невостребованного\nНомер квитанции - 88\n"},
        {E::kFiscalProtocolPacked,
         {"01.01.2009"},
         "Оператор - 7\nУпаковка протокола фискального принтера\nПо дату - 01.01.2009\n"},
        {E::kDatabaseError,
         {"0", "Ошибка статуса таблицы - INFO"},
         "Оператор - 7\nКритическая ошибка при работе с базой данных!\nНомер ошибки - 0\n"
         "Сообщение об ошибке - Ошибка статуса таблицы - INFO\n"},
        {E::kBoothRepaintFailed, {}, "Оператор - 7\nОшибка при перерисовке кабины!\n"},
        {static_cast<E>(36), {}, "Оператор - 7\nНеопознанное сообщение\n"},
        {static_cast<E>(-1), {}, "Оператор - 7\nНеопознанное сообщение\n"},
    };
    for (const auto& c : cases) {
        // The event number labels a failing case.
        EXPECT_EQ(OperatorLogEntry(c.event, c.values, Moment(), 7), kHead + c.lines)
            << "event " << OperatorLogEventNumber(c.event);
    }
}

TEST(OperatorLog, AppendsInWindows1251WithTheOperatorOfTheMoment) {
    testing::TempDir dir;
    VirtualClock clock(Moment());
    ScriptedPrompt prompt;
    int onDuty = 3;
    // The operator on duty is read through the callback at each write, not at construction.
    OperatorLog log(
        dir / "hdop.log", clock, [&] { return onDuty; }, prompt);
    EXPECT_TRUE(log.Write(OperatorLogEvent::kOperatorLogin));
    onDuty = 5;  // a shift change between two entries
    log.LogEvent(OperatorLogEvent::kExtraReceiptPrinted, {"1207"});
    const std::string expected = kHead + "Оператор - 3\nРегистрация оператора\n" + kHead +
                                 "Оператор - 5\nПечать дополнительного чека!\nНомер квитанции - "
                                 "1207\n";
    // Both entries sit back to back, converted to Windows-1251, each with the operator of its own
    // moment: 3, then 5.
    EXPECT_EQ(ReadLog(dir / "hdop.log"), Utf8ToCp1251(expected));
    // A successful write asks the operator nothing.
    EXPECT_TRUE(prompt.Asked().empty());
}

TEST(OperatorLog, AFileThatCannotBeOpenedIsReportedAndTheCallerGoesOn) {
    testing::TempDir dir;
    VirtualClock clock(Moment());
    ScriptedPrompt prompt;
    // The folder does not exist, so the file cannot be opened.
    OperatorLog log(
        dir / "missing-folder" / "hdop.log", clock, [] { return 1; }, prompt);
    // Write returns false on failure. The following LogEvent still tries and reports again.
    EXPECT_FALSE(log.Write(OperatorLogEvent::kProgramEnd));
    log.LogEvent(OperatorLogEvent::kOperatorLogin);
    const auto asked = prompt.Asked();
    ASSERT_EQ(asked.size(), 2u);  // every event tells, none is retried
    EXPECT_EQ(asked[0].text, "Невозможно открыть файл hdop.log!");
    EXPECT_EQ(asked[0].caption, "Error Open");
    EXPECT_EQ(asked[0].icon, PromptIcon::Error);
}

// The printing thread's entries: the message about the file goes up, nobody waits for it.
TEST(OperatorLog, AWorkerThreadIsToldWithoutWaitingForTheOperator) {
    // Ask fails the test, which proves the worker path never waits. AskLater only records the text
    // and never calls back.
    class LaterOnly final : public OperatorPrompt {
      public:
        PromptAnswer Ask(const PromptRequest&) override {
            ADD_FAILURE() << "the caller waits for the operator";
            return PromptAnswer::Ok;
        }
        void AskLater(const PromptRequest& request, std::function<void(PromptAnswer)>) override {
            told.push_back(request.text);
        }
        std::vector<std::string> told;
    } prompt;
    testing::TempDir dir;
    VirtualClock clock(Moment());
    OperatorLog missing(
        dir / "missing-folder" / "hdop.log", clock, [] { return 1; }, prompt);
    // With the file unopenable, the write fails and the message reaches AskLater exactly once.
    EXPECT_FALSE(missing.WriteWithoutWaiting(OperatorLogEvent::kError, {"Ошибка печати"}));
    EXPECT_EQ(prompt.told, std::vector<std::string>{"Невозможно открыть файл hdop.log!"});
    OperatorLog log(
        dir / "hdop.log", clock, [] { return 1; }, prompt);
    // The same prompt with an existing folder: the entry is written and true is returned.
    EXPECT_TRUE(log.WriteWithoutWaiting(OperatorLogEvent::kError, {"Ошибка печати"}));
    EXPECT_EQ(Cp1251ToUtf8(ReadLog(dir / "hdop.log")),
              kHead + "Оператор - 1\nОшибка\nОшибка печати\n");
}

TEST(OperatorLog, EntriesFromTwoThreadsNeverInterleave) {
    testing::TempDir dir;
    VirtualClock clock(Moment());
    ScriptedPrompt prompt;
    OperatorLog log(
        dir / "hdop.log", clock, [] { return 7; }, prompt);
    // Each thread writes kEach entries of one kind while the other writes its own.
    constexpr int kEach = 200;
    std::thread engine([&] {
        for (int i = 0; i < kEach; ++i) {
            log.LogEvent(OperatorLogEvent::kDatabaseError, {"0", "Ошибка статуса таблицы - INFO"});
        }
    });
    std::thread window([&] {
        for (int i = 0; i < kEach; ++i) {
            log.LogEvent(OperatorLogEvent::kCallSummary, ReceiptRangeValues("1", "2"));
        }
    });
    engine.join();
    window.join();
    const std::string text = Cp1251ToUtf8(ReadLog(dir / "hdop.log"));
    // With the clock and operator fixed, every whole entry is exactly a or b, so the file must
    // split into those two strings and nothing else.
    const std::string a = OperatorLogEntry(OperatorLogEvent::kDatabaseError,
                                           {"0", "Ошибка статуса таблицы - INFO"}, Moment(), 7);
    const std::string b =
        OperatorLogEntry(OperatorLogEvent::kCallSummary, ReceiptRangeValues("1", "2"), Moment(), 7);
    int countA = 0;
    int countB = 0;
    // Neither entry is a prefix of the other, so at most one matches at each position. Any other
    // bytes there mean two entries were mixed.
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, a.size(), a) == 0) {
            ++countA;
            at += a.size();
        } else if (text.compare(at, b.size(), b) == 0) {
            ++countB;
            at += b.size();
        } else {
            FAIL() << "a torn entry at byte " << at;
        }
    }
    // Exactly kEach of each kind shows that no entry was lost or doubled.
    EXPECT_EQ(countA, kEach);
    EXPECT_EQ(countB, kEach);
}

}  // namespace
}  // namespace miradel
