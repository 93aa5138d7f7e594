// The money journal through the whole office in virtual time: a crash at any instant leaves
// the state before or after a movement, a talk the crash cut is billed at the next start, the
// journal wins over state files that lag it, and a database that refuses never stops the
// booths' metering.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/office/Headless.h"
#include "common/AtomicFile.h"
#include "common/BoothCodes.h"
#include "office/OfficeFixture.h"
#include "printing/raw/PrintJobQueue.h"
#include "state/AppConfigFields.h"
#include "state/KabinCfg.h"
#include "store/PendingJournal.h"
#include "store/StoreError.h"
#include "store/StoreTestSupport.h"
#include "store/TDMInfo.h"

namespace miradel {
namespace {

using ::testing::Contains;
using testing::CopyAsKilled;
using testing::OfficeRig;
namespace fs = std::filesystem;

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

void Dial(OfficeRig& rig, int line, const std::string& number) {
    rig.controller.Lift(line);
    rig.Run(400);
    for (char c : number) {
        rig.controller.Dial(line, c == '0' ? 10 : c - '0');
        rig.Run(300);
    }
}

// Booth 1 with 10.00 is 15 s into a talk (and half a second into the next).
void StartAndTalkFifteenSeconds(OfficeRig& rig) {
    rig.StartAndRun();
    rig.office->Config().Set(appcfg::kAutoTariffStart, 1);
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    ASSERT_TRUE(StartsWith(cmd.Execute("advance 1 10.00").back(), "ok panel 1 state 2"));
    Dial(rig, 0, "84951234567");
    rig.controller.Answer(0);
    rig.Run(15'500);
}

int32_t Counter(OfficeRig& rig, int counter) {
    return rig.office->KassaCopy().Get(counter);
}

// However the office stops during a talk — killed, or closed in order by a signal, by a
// refused "quit" or by the end of its input — the next start bills the talk for every second
// metered and gives back only the rest of the advance.
TEST(MoneyJournal, ATalkUnderWayWhenTheOfficeStopsIsBilledAtTheNextStart) {
    struct Case {
        const char* name;
        bool orderly;
    };
    for (const Case& c : {Case{"killed", false}, Case{"closed in order", true}}) {
        SCOPED_TRACE(c.name);
        OfficeRig before;
        ASSERT_NO_FATAL_FAILURE(StartAndTalkFifteenSeconds(before));
        HeadlessCommands cmd(*before.office, [&](int64_t ms) { before.Run(ms); });
        ASSERT_EQ(before.office->Snapshot(0).state, BoothState::kTalk);
        if (c.orderly) {
            // The exit is refused while the booth talks; the office then closes anyway.
            ASSERT_EQ(cmd.Execute("quit").back(), "error Одна из кабин активна!");
            before.office->Terminate();
        }

        OfficeRig after;
        CopyAsKilled(before.dir.path(), after.dir.path());
        after.StartAndRun();
        const auto rows = testing::Rows(
            after.dir / "APPD.sqlite", "SELECT NUMBER, DIAL_UP, DURATION, SUMMA, TICKET FROM INFO");
        ASSERT_EQ(rows.size(), 1u);
        // 15 s at 1.50 a minute.
        EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "84951234567", "00:15", "0.37", "0"}));
        const BoothSnapshot booth = after.office->Snapshot(0);
        EXPECT_EQ(booth.state, BoothState::kSwitchedOn);
        EXPECT_EQ(booth.advanceLeft, 963);
        EXPECT_EQ(Counter(after, kKassaBoothAdvances), 963);
        EXPECT_EQ(Counter(after, kKassaBoothCalls), 37);
        EXPECT_EQ(Counter(after, kKassaTotal), 1000);
        EXPECT_EQ(
            testing::Rows(after.dir / "APPD.sqlite", "SELECT count(*) FROM RUNNINGCALL")[0][0],
            "0");
        EXPECT_THAT(after.notes,
                    Contains("Кабина 1: разговор с 84951234567, прерванный остановкой программы, "
                             "оплачен: 0.37 за 15 с"));
        // The settlement gives back what the talk left, not the whole advance.
        HeadlessCommands desk(*after.office, [&](int64_t ms) { after.Run(ms); });
        const std::string settled = desk.Execute("settle 1 calc").back();
        EXPECT_TRUE(StartsWith(settled, "ok panel 1 state 1 calls 1 taken 10.00 rest 9.63"))
            << settled;
    }
}

// A cut talk is billed by the kind of booth that metered it, as the journal recorded it, not
// by whatever kabin.cfg's record says now: a talk whose booth is of another kind is noted,
// never billed by the wrong rule.
TEST(MoneyJournal, ACutTalkIsBilledByTheKindThatMeteredIt) {
    for (const BoothKind recorded : {BoothKind::kAvtomat, BoothKind::kVinos}) {
        SCOPED_TRACE(KindCode(recorded));
        OfficeRig before;
        ASSERT_NO_FATAL_FAILURE(StartAndTalkFifteenSeconds(before));
        ASSERT_EQ(testing::Rows(before.dir / "APPD.sqlite", "SELECT KIND FROM RUNNINGCALL")[0][0],
                  std::to_string(KindCode(BoothKind::kAvtomat)));

        OfficeRig after;
        CopyAsKilled(before.dir.path(), after.dir.path());
        {
            SQLite::Database db(after.dir / "APPD.sqlite", SQLite::OPEN_READWRITE);
            db.exec("UPDATE RUNNINGCALL SET KIND = " + std::to_string(KindCode(recorded)));
        }
        after.StartAndRun();
        const auto rows = testing::Rows(after.dir / "APPD.sqlite", "SELECT SUMMA FROM INFO");
        if (recorded == BoothKind::kAvtomat) {
            EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"0.37"}}));
            EXPECT_EQ(after.office->Snapshot(0).advanceLeft, 963);
        } else {
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(after.office->Snapshot(0).advanceLeft, 1000);
            EXPECT_THAT(after.notes, Contains("Разговор в кабине 1, прерванный остановкой "
                                              "программы, не совпадает с записью кабины и не "
                                              "оплачен"));
        }
    }
}

TEST(MoneyJournal, TheJournalWinsOverStateFilesTheCrashLeftBehindAndNoReceiptIsPrintedTwice) {
    OfficeRig before;
    before.StartAndRun();
    before.office->Config().Set(appcfg::kPrintAdvance, true);
    HeadlessCommands cmd(*before.office, [&](int64_t ms) { before.Run(ms); });
    const std::string advanced = cmd.Execute("advance 3 20.00").back();
    ASSERT_TRUE(StartsWith(advanced, "ok panel 3 state 2 advance 20.00 receipt ")) << advanced;

    OfficeRig after;
    CopyAsKilled(before.dir.path(), after.dir.path());
    // The kill came before the save timer wrote kassa.dat and kabin.cfg.
    ASSERT_EQ(WriteFileAtomically(after.dir / "kassa.dat", std::vector<uint8_t>(32, 0)), "");
    fs::remove(after.dir / "kabin.cfg");
    after.StartAndRun();
    const BoothSnapshot booth = after.office->Snapshot(2);
    EXPECT_EQ(booth.state, BoothState::kSwitchedOn);
    EXPECT_EQ(booth.advanceLeft, 2000);
    EXPECT_EQ(Counter(after, kKassaBoothAdvances), 2000);
    EXPECT_EQ(Counter(after, kKassaTotal), 2000);
    // The money was received before the crash: the restart prints no second document.
    EXPECT_TRUE(!fs::exists(after.dir / "spool") || fs::is_empty(after.dir / "spool"));
    // One advance in the movement log, however often the office restarts.
    EXPECT_EQ(testing::Rows(after.dir / "APPD.sqlite",
                            "SELECT count(*) FROM MONEYLOG WHERE KIND = 'advance'")[0][0],
              "1");
}

// kassa.dat and kabin.cfg are left to the system to write back (the journal holds the till and
// the booths durably): a power cut may leave either of them old, empty or cut short. With the
// journal's state the office starts from it, loses nothing and writes the files whole again;
// without one (an office that never made a movement) a kassa.dat cut short is refused, as ever.
TEST(MoneyJournal, StateFilesAPowerCutLeftOldOrShortAreTakenFromTheJournal) {
    enum class Left { kEmpty, kCutShort, kOld };
    const struct {
        std::vector<const char*> files;
        Left left;
    } cases[] = {
        {{"kassa.dat"}, Left::kEmpty},
        {{"kassa.dat"}, Left::kCutShort},
        {{"kabin.cfg"}, Left::kEmpty},
        {{"kabin.cfg"}, Left::kCutShort},
        {{"kassa.dat", "kabin.cfg"}, Left::kOld},
    };
    for (const auto& c : cases) {
        std::string name = c.left == Left::kEmpty      ? "empty:"
                           : c.left == Left::kCutShort ? "cut short:"
                                                       : "old:";
        for (const char* file : c.files) {
            name += std::string(" ") + file;
        }
        SCOPED_TRACE(name);
        OfficeRig before;
        before.StartAndRun();
        HeadlessCommands cmd(*before.office, [&](int64_t ms) { before.Run(ms); });
        ASSERT_TRUE(StartsWith(cmd.Execute("advance 1 10.00").back(), "ok "));
        before.Run(1'000);  // the save timer writes the files as they are before the advance
        std::map<std::string, std::vector<uint8_t>> old;
        for (const char* file : c.files) {
            const auto bytes = ReadWholeFile(before.dir / file);
            ASSERT_TRUE(bytes) << file;
            old[file] = *bytes;
        }
        ASSERT_TRUE(StartsWith(cmd.Execute("advance 3 20.00").back(), "ok "));
        before.Run(1'000);

        OfficeRig after;
        CopyAsKilled(before.dir.path(), after.dir.path());
        for (const char* file : c.files) {
            const std::vector<uint8_t> now = ReadWholeFile(after.dir / file).value();
            const std::vector<uint8_t> left =
                c.left == Left::kEmpty      ? std::vector<uint8_t>{}
                : c.left == Left::kCutShort ? std::vector<uint8_t>(now.begin(), now.begin() + 7)
                                            : old[file];
            ASSERT_EQ(WriteFileAtomically(after.dir / file, left), "");
        }
        after.StartAndRun();
        EXPECT_EQ(Counter(after, kKassaBoothAdvances), 3000);
        EXPECT_EQ(Counter(after, kKassaTotal), 3000);
        EXPECT_EQ(after.office->Snapshot(0).advanceLeft, 1000);
        EXPECT_EQ(after.office->Snapshot(2).state, BoothState::kSwitchedOn);
        EXPECT_EQ(after.office->Snapshot(2).advanceLeft, 2000);
        after.office->Shutdown();
        const auto kassa = ReadWholeFile(after.dir / "kassa.dat");
        ASSERT_TRUE(kassa && kassa->size() == KassaData::kSize);
        KassaData::Bytes kassaBytes{};
        std::copy(kassa->begin(), kassa->end(), kassaBytes.begin());
        EXPECT_EQ(KassaData::FromBytes(kassaBytes).Get(kKassaTotal), 3000);
        const auto kabin = ReadWholeFile(after.dir / "kabin.cfg");
        ASSERT_TRUE(kabin && kabin->size() == KabinData::kSize);
        EXPECT_EQ(BoothSlotRecord::Decode(kabin->data() + 2 * BoothSlotRecord::kSize).advance,
                  2000);
    }
    SCOPED_TRACE("without a journal");
    OfficeRig fresh;
    ASSERT_EQ(WriteFileAtomically(fresh.dir / "kassa.dat", std::vector<uint8_t>(7, 0)), "");
    const std::optional<LoadError> error = fresh.Start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "Error open kassa.dat");
}

// An office moving from the old program: booths of every advance kind hold advances in
// kabin.cfg, and the till counts them, all but the remote line's (paid where the line is). The
// first start, from the files alone, and every start after it, from the journal, count each
// held advance once: counter 0 is what the till holds of them, and the records keep their money.
TEST(MoneyJournal, AdvancesHeldByEveryKindAreCountedOnceOnEveryStart) {
    KabinData kabin;
    for (int p = 0; p < kBoothCount; ++p) {
        kabin.Record(p) = {1, int16_t(p + 1), KindCode(BoothKind::kAvtomat), 0};
    }
    kabin.Record(0) = {2, 1, KindCode(BoothKind::kAvtomat), 300};
    kabin.Record(2) = {2, 3, KindCode(BoothKind::kVinos), 300};
    kabin.Record(3) = {2, 4, KindCode(BoothKind::kFax), 300};
    kabin.Record(5) = {2, 6, KindCode(BoothKind::kUniver), 300};
    OfficeRig first;
    testing::WriteKabin(first.dir.path(), kabin);
    KassaData kassa;
    kassa.Set(kKassaBoothAdvances, 900);
    kassa.Set(kKassaTotal, 900);
    const auto bytes = kassa.ToBytes();
    ASSERT_EQ(WriteFileAtomically(first.dir / "kassa.dat",
                                  std::vector<uint8_t>(bytes.begin(), bytes.end())),
              "");
    const auto expectCountedOnce = [](OfficeRig& rig) {
        EXPECT_EQ(rig.office->RestoredTotal(), 900);
        EXPECT_EQ(Counter(rig, kKassaBoothAdvances), 900);
        EXPECT_EQ(Counter(rig, kKassaTotal), 900);
        EXPECT_EQ(rig.office->Snapshot(0).advanceLeft, 300);
        const auto records = ReadWholeFile(rig.dir / "kabin.cfg");
        ASSERT_TRUE(records && records->size() == KabinData::kSize);
        for (int panel : {2, 3, 5}) {
            EXPECT_EQ(
                BoothSlotRecord::Decode(records->data() + panel * BoothSlotRecord::kSize).advance,
                300)
                << panel;
        }
    };
    first.StartAndRun();
    first.Run(1'000);  // the save timer writes the files
    {
        SCOPED_TRACE("from the files alone");
        expectCountedOnce(first);
    }
    OfficeRig second;
    CopyAsKilled(first.dir.path(), second.dir.path());
    second.StartAndRun();
    second.Run(1'000);
    {
        SCOPED_TRACE("from the journal");
        expectCountedOnce(second);
    }
}

// A prompt whose questions wait for the test to answer them.
class HeldPrompt final : public OperatorPrompt {
  public:
    PromptAnswer Ask(const PromptRequest&) override { return PromptAnswer::Ok; }
    void AskLater(const PromptRequest& request,
                  std::function<void(PromptAnswer)> answered) override {
        asked.push_back(request);
        waiting.push_back(std::move(answered));
    }
    std::vector<PromptRequest> asked;
    std::vector<std::function<void(PromptAnswer)>> waiting;
};

TEST(MoneyJournal, ARefusingDatabaseNeverStopsTheMeteringAndLosesNoCall) {
    OfficeRig rig;
    HeldPrompt prompt;
    rig.promptInstead = &prompt;
    rig.StartAndRun();
    rig.office->Config().Set(appcfg::kAutoTariffStart, 1);
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    ASSERT_TRUE(StartsWith(cmd.Execute("advance 1 10.00").back(), "ok "));
    ASSERT_TRUE(StartsWith(cmd.Execute("advance 2 10.00").back(), "ok "));
    Dial(rig, 0, "84951234567");
    rig.controller.Answer(0);
    Dial(rig, 1, "84957654321");
    rig.controller.Answer(1);
    rig.Run(5'000);

    // Another writer holds the call table: booth 1's call cannot be written.
    TDMInfo& dm = rig.office->Store();
    dm.tblInfo.Open();
    dm.tblInfo.Append();
    rig.controller.HangUp(0);
    rig.Run(1'000);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].caption, "Критическая ошибка!");
    EXPECT_TRUE(fs::exists(rig.dir / kPendingJournalName));

    // While the question waits, booth 2 goes on being metered and its call ends too.
    const BoothState before = rig.office->Snapshot(1).state;
    rig.Run(20'000);
    EXPECT_EQ(before, BoothState::kTalk);
    EXPECT_EQ(rig.office->Snapshot(1).state, BoothState::kTalk);
    rig.controller.HangUp(1);
    rig.Run(1'000);
    EXPECT_EQ(rig.office->Snapshot(1).calls, 1);
    EXPECT_EQ(prompt.asked.size(), 1u) << "one question at a time";
    EXPECT_EQ(rig.office->PendingMovements(), 2u);
    // The till moved for both calls, and the booths show them.
    const int32_t charged = Counter(rig, kKassaBoothCalls);
    EXPECT_GT(charged, 0);

    // The other writer lets go; the operator answers "Повторить".
    dm.tblInfo.Cancel();
    prompt.waiting[0](PromptAnswer::Yes);
    rig.Run(100);
    EXPECT_EQ(rig.office->PendingMovements(), 0u);
    EXPECT_FALSE(fs::exists(rig.dir / kPendingJournalName));
    const auto rows =
        testing::Rows(rig.dir / "APPD.sqlite", "SELECT NUMBER, SUMMA FROM INFO ORDER BY AUTO");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1");  // in the order the calls ended
    EXPECT_EQ(rows[1][0], "2");
    const auto summa = testing::Rows(rig.dir / "APPD.sqlite",
                                     "SELECT sum(CAST(replace(SUMMA, '.', '') AS INTEGER)) FROM "
                                     "INFO")[0][0];
    EXPECT_EQ(summa, std::to_string(charged));
}

TEST(MoneyJournal, ASignalClosesABusyOfficeThatComesBackWithItsBooths) {
    OfficeRig first;
    first.StartAndRun();
    HeadlessCommands cmd(*first.office, [&](int64_t ms) { first.Run(ms); });
    ASSERT_TRUE(StartsWith(cmd.Execute("advance 5 7.50").back(), "ok "));
    first.Run(100);  // less than the save timer's period: nothing written by it yet
    first.office->Terminate();
    EXPECT_NE(first.LogText().find("Завершение программы АПП"), std::string::npos);
    const auto kabin = ReadWholeFile(first.dir / "kabin.cfg");
    ASSERT_TRUE(kabin && kabin->size() == KabinData::kSize);
    EXPECT_EQ(BoothSlotRecord::Decode(kabin->data() + 4 * BoothSlotRecord::kSize).advance, 750);
    const auto kassa = ReadWholeFile(first.dir / "kassa.dat");
    ASSERT_TRUE(kassa);
    EXPECT_EQ(kassa->at(0), 750 % 256);

    OfficeRig second;
    CopyAsKilled(first.dir.path(), second.dir.path());
    second.StartAndRun();
    EXPECT_EQ(second.office->Snapshot(4).advanceLeft, 750);
}

}  // namespace
}  // namespace miradel

namespace miradel {
namespace {

TEST(MoneyJournal, ASettlementDuringATalkBillsTheTalkFirst) {
    testing::OfficeRig rig;
    rig.StartAndRun();
    rig.office->Config().Set(appcfg::kAutoTariffStart, 1);
    rig.office->Config().Set(appcfg::kAdvanceLog, true);
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    ASSERT_EQ(cmd.Execute("advance 1 10.00").back().rfind("ok ", 0), 0u);
    rig.controller.Lift(0);
    rig.Run(400);
    for (char c : std::string("84951234567")) {
        rig.controller.Dial(0, c == '0' ? 10 : c - '0');
        rig.Run(300);
    }
    rig.controller.Answer(0);
    rig.Run(20'500);  // 20 s at 1.50 a minute: 0.50
    ASSERT_EQ(rig.office->Snapshot(0).state, BoothState::kTalk);
    const std::string settled = cmd.Execute("settle 1 unclaimed").back();
    EXPECT_EQ(settled.rfind("ok panel 1 state 1 calls 1 taken 10.00 rest 9.50", 0), 0u) << settled;

    const fs::path db = rig.dir / "APPD.sqlite";
    EXPECT_EQ(testing::Rows(db, "SELECT SUMMA FROM INFO"),
              (std::vector<std::vector<std::string>>{{"0.50"}}));
    // The unclaimed balance and the advance log show the booth after its call was billed.
    EXPECT_EQ(testing::Rows(db, "SELECT RET_SUMMA, AVANS FROM RETSUMMA"),
              (std::vector<std::vector<std::string>>{{"9.50", "10.00"}}));
    EXPECT_EQ(testing::Rows(db, "SELECT SUMMA, FLAG FROM AVANSINFO"),
              (std::vector<std::vector<std::string>>{{"10.00", "2"}}));
    const KassaData kassa = rig.office->KassaCopy();
    EXPECT_EQ(kassa.Get(kKassaBoothCalls), 50);
    EXPECT_EQ(kassa.Get(kKassaBoothAdvances), 0);
    EXPECT_EQ(kassa.Get(kKassaTotal), 50);  // the 9.50 left the till as unclaimed
}

}  // namespace
}  // namespace miradel

namespace miradel {
namespace {

// Every receipt the plain printer put in the office's spool folder, as one text.
std::string SpooledText(const std::filesystem::path& dir) {
    std::string text;
    if (!std::filesystem::exists(dir / "spool")) {
        return text;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir / "spool")) {
        std::ifstream in(entry.path(), std::ios::binary);
        text += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

void Talk(testing::OfficeRig& rig, const std::string& number, int64_t ms) {
    rig.controller.Lift(0);
    rig.Run(400);
    for (char c : number) {
        rig.controller.Dial(0, c == '0' ? 10 : c - '0');
        rig.Run(300);
    }
    rig.controller.Answer(0);
    rig.Run(ms);
}

// A booth the office resumes goes on with its turn: its receipt number, what the client paid
// in and the calls made before the stop (the talk a crash cut among them), through a crash and
// an orderly stop, up to the settlement's answer and receipt.
TEST(MoneyJournal, AResumedBoothGoesOnWithItsTurn) {
    auto start = [](testing::OfficeRig& rig) {
        rig.StartAndRun();
        rig.office->Config().Set(appcfg::kAutoTariffStart, 1);
    };
    testing::OfficeRig first;
    start(first);
    first.office->Config().Set(appcfg::kNextBoothReceipt, 41);
    {
        HeadlessCommands cmd(*first.office, [&](int64_t ms) { first.Run(ms); });
        ASSERT_EQ(cmd.Execute("advance 1 10.00").back(),
                  "ok panel 1 state 2 advance 10.00 receipt 41");
        Talk(first, "84951111111", 20'500);  // 0.50
        first.controller.HangUp(0);
        first.Run(1000);
        ASSERT_EQ(cmd.Execute("topup 1 5.00").back().rfind("ok panel 1 advance 14.50", 0), 0u);
        Talk(first, "84952222222", 12'500);  // cut at 12 s recorded: 0.30
        ASSERT_EQ(first.office->Snapshot(0).state, BoothState::kTalk);
    }

    testing::OfficeRig second;
    CopyAsKilled(first.dir.path(), second.dir.path());
    start(second);
    BoothSnapshot booth = second.office->Snapshot(0);
    EXPECT_EQ(booth.receiptNumber, 41);
    EXPECT_EQ(booth.advanceTaken, 1500);
    EXPECT_EQ(booth.advanceLeft, 1420);
    ASSERT_EQ(booth.records.size(), 2u);
    EXPECT_EQ(booth.records[0].Digits(), "84951111111");
    EXPECT_EQ(booth.records[0].charge, 50);
    EXPECT_EQ(booth.records[1].Digits(), "84952222222");
    EXPECT_EQ(booth.records[1].duration, 12);
    EXPECT_EQ(second.office->Config().Get(appcfg::kNextBoothReceipt), 42);
    Talk(second, "84953333333", 40'500);  // 1.00
    second.controller.HangUp(0);
    second.Run(1000);
    second.office->Terminate();

    testing::OfficeRig third;
    CopyAsKilled(second.dir.path(), third.dir.path());
    start(third);
    booth = third.office->Snapshot(0);
    EXPECT_EQ(booth.receiptNumber, 41);
    EXPECT_EQ(booth.calls, 3);
    HeadlessCommands cmd(*third.office, [&](int64_t ms) { third.Run(ms); });
    EXPECT_EQ(cmd.Execute("settle 1 print").back(),
              "ok panel 1 state 1 calls 3 taken 15.00 rest 13.20 (К оплате - 1.80) receipt 41");
    third.office->Offered<PrintJobQueue>()->Drain();
    const std::string receipt = SpooledText(third.dir.path());
    for (const char* number : {"84951111111", "84952222222", "84953333333"}) {
        EXPECT_NE(receipt.find(number), std::string::npos) << number << " in:\n" << receipt;
    }
}

}  // namespace
}  // namespace miradel
