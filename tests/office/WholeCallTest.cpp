// One whole call through the office, in virtual time: the booth controller simulator on an
// in-memory cable, the real store in a working folder, tariff files, the spool-folder printer.
// The operator switches booth 4 (panel 3) on with 10.00, the client dials a long-distance
// number priced 1.50 a minute, the called party answers, 61 s of talk, hang-up, and the
// operator settles with "Печать".

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/office/Headless.h"
#include "common/AtomicFile.h"
#include "common/Cp1251.h"
#include "common/DateText.h"
#include "office/OfficeFixture.h"
#include "printing/raw/PrintJobQueue.h"
#include "state/AppConfigFields.h"
#include "state/KabinCfg.h"
#include "store/StoreTestSupport.h"

namespace miradel {
namespace {

using namespace appcfg;
using testing::OfficeRig;

constexpr int kPanel = 3;

struct WholeCall {
    WholeCall() {
        rig.StartAndRun();
        rig.office->Config().Set(kPrintAdvance, true);
        rig.office->Config().Set(kAutoTariffStart, 1);  // metering starts on the answer
        rig.office->Config().Set(kNextBoothReceipt, 41);
        commands =
            std::make_unique<HeadlessCommands>(*rig.office, [this](int64_t ms) { rig.Run(ms); });
    }
    void Run(int64_t ms) { rig.Run(ms); }
    BoothState State() { return rig.office->Snapshot(kPanel).state; }
    int32_t Kassa(int counter) { return rig.office->KassaCopy().Get(counter); }
    std::string Do(const std::string& line) { return commands->Execute(line).back(); }

    OfficeRig rig;
    std::unique_ptr<HeadlessCommands> commands;
};

std::vector<std::string> SpoolLines(const std::filesystem::path& file) {
    const auto bytes = ReadWholeFile(file);
    std::vector<std::string> lines;
    if (!bytes) {
        return lines;
    }
    const std::string text(bytes->begin(), bytes->end());
    const std::string end("\n\r\0", 3);
    std::size_t pos = 0;
    for (std::size_t at; (at = text.find(end, pos)) != std::string::npos; pos = at + 3) {
        lines.push_back(Cp1251ToUtf8(text.substr(pos, at - pos)));
    }
    EXPECT_EQ(pos, text.size()) << "bytes after the last line end";
    return lines;
}

TEST(WholeCall, SwitchOnCallSettleWithReceipt) {
    WholeCall o;

    // The operator takes 10.00 and switches the booth on.
    const LocalDateTime switchedOnAt = o.rig.clock.Now();
    ASSERT_EQ(o.Do("advance 4 10.00").rfind("ok panel 4 state 2 advance 10.00 receipt 41", 0), 0u);
    o.Run(300);
    EXPECT_EQ(o.Kassa(kKassaBoothAdvances), 1000);
    EXPECT_EQ(o.Kassa(kKassaTotal), 1000);

    // The client lifts the handset and dials; the called party answers half a second after
    // a tick, they talk for 61 seconds and the client hangs up.
    o.rig.controller.Lift(kPanel);
    o.Run(400);
    for (char c : std::string("84951234567")) {
        o.rig.controller.Dial(kPanel, c == '0' ? 10 : c - '0');
        o.Run(300);
    }
    EXPECT_EQ(o.State(), BoothState::kNumberComplete);
    o.Run(1000 - o.rig.clock.MonotonicMs() % 1000 + 500);
    o.rig.controller.Answer(kPanel);
    o.Run(100);
    EXPECT_EQ(o.State(), BoothState::kTalk);
    const LocalDateTime talkStart = o.rig.clock.Now();
    o.Run(61'000 - 100);
    o.rig.controller.HangUp(kPanel);
    o.Run(300);
    EXPECT_EQ(o.State(), BoothState::kSwitchedOn);
    EXPECT_EQ(o.Kassa(kKassaBoothAdvances), 848);
    EXPECT_EQ(o.Kassa(kKassaBoothCalls), 152);
    EXPECT_EQ(o.Kassa(kKassaTotal), 1000);

    // The operator settles with "Печать".
    const LocalDateTime settledAt = o.rig.clock.Now();
    ASSERT_EQ(o.Do("settle 4 print").rfind("ok panel 4 state 1 calls 1 taken 10.00 rest 8.48", 0),
              0u);
    o.Run(300);
    EXPECT_EQ(o.Kassa(kKassaBoothAdvances), 0);
    EXPECT_EQ(o.Kassa(kKassaBoothCalls), 152);
    EXPECT_EQ(o.Kassa(kKassaTotal), 152);

    // The controller got the line commands in this order, each confirmed.
    EXPECT_EQ(o.rig.LineCommands(),
              (std::vector<ControllerCommand>{
                  ControllerCommand::AskLine(kPanel),
                  ControllerCommand::SetLine(kPanel, LineState::kConnected),  // switch-on
                  ControllerCommand::SetLine(kPanel, LineState::kTalk),       // microphone on
                  ControllerCommand::SetLine(kPanel, LineState::kConnected),  // billed: dialling
                  ControllerCommand::SetLine(kPanel, LineState::kOff)}));     // settled
    EXPECT_EQ(o.rig.controller.Counters().messagesGivenUp, 0);

    // The call's INFO row, field by field.
    const auto rows = testing::Rows(o.rig.dir / "APPD.sqlite",
                                    "SELECT NUMBER, OPERATOR, DIAL_UP, TICKET, DURATION, TARIF, "
                                    "SUMMA, AVANS, REST, _DATE, _TIME FROM INFO");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"4", "99", "84951234567", "41", "01:01", "1.50",
                                                 "1.52", "1000", "8.48", "2009-03-05",
                                                 fmt::format("{:02}:{:02}:{:02}", talkStart.hour,
                                                             talkStart.minute, talkStart.second)}));

    // The two receipts, line by line as the printer got them.
    o.rig.office->Offered<PrintJobQueue>()->Drain();
    EXPECT_EQ(SpoolLines(o.rig.dir / "spool" / "job-00000001.prn"),
              (std::vector<std::string>{"**********", "Внесено", "АВАНС",
                                        "Дата     " + DateText(switchedOnAt), "Квит.N      41",
                                        "Время    " + TimeText(switchedOnAt), "Оператор    99",
                                        "Кабина      4", "Сумма        10.00", "**********"}));
    EXPECT_EQ(SpoolLines(o.rig.dir / "spool" / "job-00000002.prn"),
              (std::vector<std::string>{
                  "МИРАДЕЛЬ АПП", "ООО Связь", "г. Город", "Квит.N     41     99", "----------",
                  "Дата     " + DateText(settledAt), "Время    " + TimeText(settledAt),
                  "==========", "Кабина      4", "Звонок    1.", "N84951234567",
                  "Время         0:01:01", "Сумма         1.52", "==========", "Аванс        10.00",
                  "Израсх.      1.52", "Сдача        8.48", "Спасибо!"}));
    // Windows-1251 bytes, each line ended by 10 13 0.
    const auto first = ReadWholeFile(o.rig.dir / "spool" / "job-00000002.prn");
    ASSERT_TRUE(first);
    EXPECT_EQ(std::string(first->begin(), first->begin() + 15),
              std::string("\xCC\xC8\xD0\xC0\xC4\xC5\xCB\xDC \xC0\xCF\xCF\n\r\0", 15));

    // The save timer has written kabin.cfg from the image.
    o.Run(600);
    const auto kabinFile = ReadWholeFile(o.rig.dir / "kabin.cfg");
    ASSERT_TRUE(kabinFile);
    EXPECT_EQ(BoothSlotRecord::Decode(kabinFile->data() + kPanel * 12),
              (BoothSlotRecord{1, 4, KindCode(BoothKind::kAvtomat), 0}));
}

TEST(WholeCall, UnclaimedSettlementLeavesItsRowsFromTheTurn) {
    WholeCall o;
    o.rig.office->Config().Set(kAdvanceLog, true);
    ASSERT_EQ(o.Do("advance 4 5.00").rfind("ok ", 0), 0u);
    ASSERT_EQ(o.Do("settle 4 unclaimed").rfind("ok panel 4 state 1", 0), 0u);
    const std::filesystem::path db = o.rig.dir / "APPD.sqlite";
    EXPECT_EQ(testing::Rows(db, "SELECT ATICKET, RET_SUMMA, AVANS, NUMBER, FLAG FROM RETSUMMA"),
              (std::vector<std::vector<std::string>>{{"41", "5.00", "5.00", "4", "0"}}));
    EXPECT_EQ(testing::Rows(db, "SELECT TICKET, SUMMA, FLAG FROM AVANSINFO"),
              (std::vector<std::vector<std::string>>{{"41", "5.00", "2"}}));  // unclaimed, rest
}

}  // namespace
}  // namespace miradel
