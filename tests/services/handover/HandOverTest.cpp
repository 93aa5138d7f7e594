#include "services/handover/HandOverModule.h"

#include <gtest/gtest.h>

#include "app/office/Headless.h"
#include "common/AtomicFile.h"
#include "office/OfficeFixture.h"
#include "services/handover/HandOvers.h"
#include "services/handover/PageCount.h"
#include "state/AppConfigFields.h"
#include "store/StoreTestSupport.h"

namespace miradel {
namespace {

constexpr int kFaxLine = 3;  // the fax booth's panel

// An office whose fourth position is a fax booth and whose fifth a universal booth.
void FaxOffice(testing::OfficeRig& rig) {
    KabinData kabin;
    for (int p = 0; p < kBoothCount; ++p) {
        kabin.Record(p) = {1, int16_t(p + 1), KindCode(BoothKind::kAvtomat), 0};
    }
    kabin.Record(kFaxLine) = {1, 4, KindCode(BoothKind::kFax), 0};
    kabin.Record(kFaxLine + 1) = {1, 5, KindCode(BoothKind::kUniver), 0};
    testing::WriteKabin(rig.dir.path(), kabin);
}

// The line rings, the fax machine answers, 95 s later the fax has been received.
void ReceiveFax(testing::OfficeRig& rig) {
    rig.controller.Inductor(kFaxLine);
    rig.Run(500);
    rig.controller.Answer(kFaxLine);
    rig.Run(95'000);
    rig.controller.HangUp(kFaxLine);
    rig.Run(500);
}

std::vector<std::vector<std::string>> FaxRows(const std::filesystem::path& dir) {
    return testing::Rows(dir / "APPD.sqlite",
                         "SELECT NUMBER, DURATION, SUMMA, PAGE_COUNT, FLAG FROM ENTERFAX");
}

// From the ring to the ENTERFAX row: the fax waits in handover.pending, a stop loses it not,
// and its page count writes its record once, under the number it got when it came in.
TEST(HandOver, AReceivedFaxWaitsDurablyForItsPageCount) {
    testing::OfficeRig first;
    FaxOffice(first);
    first.StartAndRun();
    ReceiveFax(first);
    first.Run(5'000);
    ReceiveFax(first);  // a second fax before anyone typed the pages of the first
    const auto read = ReadWholeFile(first.dir / kHandOverFileName);
    ASSERT_TRUE(read);
    const HandOvers kept = ParseHandOvers(std::string(read->begin(), read->end())).handOvers;
    ASSERT_EQ(kept.faxes.size(), 2u);
    EXPECT_EQ(kept.faxes[1].number, kept.faxes[0].number + 1);
    EXPECT_EQ(kept.faxes[0].boothNumber, 4);
    EXPECT_GE(kept.faxes[0].seconds, 94);

    testing::OfficeRig second;  // killed before anyone typed the pages
    testing::CopyAsKilled(first.dir.path(), second.dir.path());
    second.StartAndRun();
    HeadlessCommands cmd(*second.office, [&](int64_t ms) { second.Run(ms); });
    const int32_t number = kept.faxes[0].number;
    for (const char* refused : {"x3", "-2", "99999999999", "30000000"}) {
        EXPECT_EQ(cmd.Execute(std::string("answer-fax ") + refused).back().rfind("error", 0), 0u)
            << refused;
    }
    EXPECT_TRUE(FaxRows(second.dir.path()).empty());
    EXPECT_EQ(cmd.Execute("answer-fax 3").back(),
              "ok fax " + std::to_string(number) + " pages 3 sum 3.00");
    EXPECT_EQ(FaxRows(second.dir.path()),
              (std::vector<std::vector<std::string>>{
                  {std::to_string(number), "01:35", "3.00", "3", "0"}}));  // 95 s
    EXPECT_EQ(cmd.Execute("answer-fax 0").back(),
              "ok fax " + std::to_string(number + 1) + " pages 0 sum 0.00");
    EXPECT_EQ(cmd.Execute("answer-fax 1").back().rfind("error", 0), 0u);

    // The fax counter gone back (a crash restored an older money state): the next fax still
    // gets a number of its own, and its record is written.
    second.office->Config().Set(appcfg::kNextIncomingFax, number);
    ReceiveFax(second);
    EXPECT_EQ(cmd.Execute("answer-fax 2").back(),
              "ok fax " + std::to_string(number + 2) + " pages 2 sum 2.00");
    EXPECT_EQ(FaxRows(second.dir.path()).size(), 3u);

    // A crash after the record was written, before the list let go of it: not written again.
    testing::OfficeRig third;
    testing::CopyAsKilled(second.dir.path(), third.dir.path());
    const std::string stale = HandOversText({{kept.faxes[0]}, {}});
    ASSERT_EQ(WriteFileAtomically(third.dir / kHandOverFileName,
                                  std::vector<uint8_t>(stale.begin(), stale.end())),
              "");
    third.StartAndRun();
    HeadlessCommands again(*third.office, [&](int64_t ms) { third.Run(ms); });
    EXPECT_EQ(again.Execute("answer-fax 3").back().rfind("ok", 0), 0u);
    EXPECT_EQ(FaxRows(third.dir.path()).size(), 3u);
}

// An ordered call put through to a universal booth is kept for the order desk.
TEST(HandOver, AnEndedOrderTalkIsKept) {
    testing::OfficeRig rig;
    FaxOffice(rig);
    rig.StartAndRun();
    rig.controller.Inductor(kFaxLine + 1);
    rig.Run(500);
    rig.controller.Lift(kFaxLine + 1);
    rig.Run(40'000);
    rig.controller.HangUp(kFaxLine + 1);
    rig.Run(500);
    const auto read = ReadWholeFile(rig.dir / kHandOverFileName);
    ASSERT_TRUE(read);
    const HandOvers kept = ParseHandOvers(std::string(read->begin(), read->end())).handOvers;
    ASSERT_EQ(kept.orderTalks.size(), 1u);
    EXPECT_EQ(kept.orderTalks[0].boothNumber, 5);
    EXPECT_EQ(kept.orderTalks[0].panel, kFaxLine + 1);
}

TEST(HandOver, TheListReadsBackAndDropsWhatItCannotTake) {
    const HandOvers h{{{12, 4, 95}, {13, 4, 0}}, {{4, 5, 40}}};
    EXPECT_EQ(ParseHandOvers(HandOversText(h)).handOvers, h);
    const HandOversRead read = ParseHandOvers(
        "fax 1 2 3\r\nfax -1 2 3\nfax 1 2\norder 16 1 1\nbogus\nfax 99999999999 1 1\n\n");
    EXPECT_EQ(read.handOvers.faxes, (std::vector<PendingFax>{{1, 2, 3}}));
    EXPECT_EQ(read.dropped.size(), 5u);
}

TEST(HandOver, PageCounts) {
    const struct {
        const char* typed;
        Money price;
        std::optional<Money> sum;  // nothing: refused
    } cases[] = {
        {"3", 150, 450},
        {" 0 ", 150, 0},
        {"", 150, std::nullopt},
        {"abc", 150, std::nullopt},
        {"3x", 150, std::nullopt},
        {"-1", 150, std::nullopt},
        {"14316558", 150, std::nullopt},  // the sum would not fit
        {"14316558", 0, 0},
        {"99999999999999999999", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = ParsePageCount(c.typed, c.price);
        const auto* pages = std::get_if<FaxPages>(&parsed);
        EXPECT_EQ(pages ? std::optional<Money>(pages->sum) : std::nullopt, c.sum) << c.typed;
    }
}

}  // namespace
}  // namespace miradel
