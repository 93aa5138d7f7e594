#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/office/desk/ScriptedDialogs.h"
#include "office/OfficeFixture.h"
#include "services/fax/FaxModule.h"
#include "services/fax/FaxReportModel.h"
#include "services/fax/FaxWindowModel.h"
#include "services/handover/PageCountModel.h"
#include "state/AppConfigFields.h"
#include "state/KassaDat.h"
#include "store/StoreTestSupport.h"

namespace miradel {
namespace {

constexpr int kFaxPanel = 3;

// An office with a fax booth on its fourth position; `Receive` runs one incoming fax of the
// given length through it, which then waits for its page count.
struct FaxDeskRig {
    FaxDeskRig() {
        KabinData kabin;
        for (int p = 0; p < kBoothCount; ++p) {
            kabin.Record(p) = {1, int16_t(p + 1), KindCode(BoothKind::kAvtomat), 0};
        }
        kabin.Record(kFaxPanel) = {1, 4, KindCode(BoothKind::kFax), 0};
        testing::WriteKabin(rig.dir.path(), kabin);
        rig.StartAndRun();
        rig.office->Config().Set(appcfg::kFaxPagePrice, 150);
    }
    void Receive(int64_t ms) {
        rig.controller.Inductor(kFaxPanel);
        rig.Run(500);
        rig.controller.Answer(kFaxPanel);
        rig.Run(ms);
        rig.controller.HangUp(kFaxPanel);
        rig.Run(500);
    }
    FaxModule& Faxes() { return *rig.office->Offered<FaxModule>(); }
    std::vector<std::vector<std::string>> Faxes(const char* columns) {
        return testing::Rows(rig.dir / "APPD.sqlite",
                             std::string("SELECT ") + columns + " FROM ENTERFAX ORDER BY NUMBER");
    }
    int32_t Counter(int counter) { return rig.office->KassaCopy().Get(counter); }

    testing::OfficeRig rig;
};

// The main tick opens "Входящий факс" for a received fax through the office's own windows;
// what the operator does there decides what is stored.
TEST(PageCountDialog, TheMainTickAsksAndTheAnswerDecides) {
    struct Case {
        const char* name;
        std::optional<std::string> typed;  // nothing: "Отмена"
        bool answered;                     // false: the window never shows (no answer)
        std::vector<std::vector<std::string>> stored;
        std::string shown;  // the refusal the dialog showed, if any
    };
    const std::vector<Case> cases = {
        {"typed", "3", true, {{"3", "01:35", "4.50", "0"}}, ""},
        {"cancelled", std::nullopt, true, {{"0", "01:35", "0.00", "0"}}, ""},
        {"garbage", "3x", true, {}, "Количество страниц - не число: 3x"},
        {"negative", "-2", true, {}, "Количество страниц не может быть отрицательным"},
        {"overflowing", "99999999999", true, {}, "Слишком много страниц"},
        {"unanswered", "3", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaxDeskRig office;
        ScriptedDialogs dialogs;
        std::string heading;
        std::string refusal;
        if (c.answered) {
            dialogs.answers.Register<PageCountModel>([&](PageCountModel& model) {
                heading = model.NumberText();
                EXPECT_EQ(model.pagesText, "0");
                if (!c.typed) {
                    model.Cancel();
                    return false;
                }
                model.pagesText = *c.typed;
                if (auto problem = model.Apply()) {
                    refusal = problem->text;
                    return false;
                }
                return true;
            });
        }
        office.rig.office->OpenOwnWindowsWith(&dialogs);
        office.Receive(95'000);
        office.rig.office->MainTimerTick();
        EXPECT_EQ(office.Faxes("PAGE_COUNT, DURATION, SUMMA, FLAG"), c.stored);
        EXPECT_EQ(refusal.substr(0, c.shown.size()), c.shown);
        if (c.answered) {
            EXPECT_EQ(heading.rfind("Номер входящего факса - ", 0), 0u) << heading;
        }
        // A fax not stored still waits, and the next tick asks again.
        dialogs.answers.Register<PageCountModel>([](PageCountModel& model) {
            model.pagesText = "1";
            return !model.Apply();
        });
        office.rig.office->MainTimerTick();
        EXPECT_EQ(office.Faxes("PAGE_COUNT").size(), 1u);
        office.rig.office->OpenOwnWindowsWith(nullptr);
    }
}

// " Факс": the three views, what "Расчитать" and "Печать чека" allow in each, and a fax settled
// from two windows at once (or clicked twice) paid once.
TEST(FaxWindow, ViewsAndASettlementRacedFromTwoWindowsPaysOnce) {
    FaxDeskRig office;
    ScriptedDialogs dialogs;
    int page = 0;
    dialogs.answers.Register<PageCountModel>([&page](PageCountModel& model) {
        model.pagesText = std::to_string(++page * 2);
        return !model.Apply();
    });
    office.rig.office->OpenOwnWindowsWith(&dialogs);
    for (int fax = 0; fax < 2; ++fax) {
        office.Receive(20'000);
        office.rig.office->MainTimerTick();
    }
    ASSERT_EQ(office.Faxes("PAGE_COUNT").size(), 2u);

    FaxWindowModel first(office.Faxes());
    FaxWindowModel second(office.Faxes());
    first.Open();
    second.Open();
    ASSERT_EQ(first.Rows().size(), 2u);
    EXPECT_TRUE(first.ReceiptEnabled());  // receipts go to the plain printer
    first.selected = 0;
    second.selected = 0;
    EXPECT_EQ(first.Settle(), std::nullopt);
    EXPECT_EQ(first.Settle(), std::nullopt);  // the row is gone: the next one is selected
    EXPECT_EQ(office.Counter(kKassaFax), 2 * 150 + 4 * 150);
    // The second window still shows the first fax: its settlement is refused and pays nothing.
    const std::optional<PromptRequest> refused = second.Settle();
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->text.find("paid already"), std::string::npos) << refused->text;
    EXPECT_EQ(office.Counter(kKassaFax), 900);
    EXPECT_EQ(office.Counter(kKassaTotal), 900);
    EXPECT_TRUE(second.Rows().empty());

    struct ViewCase {
        FaxView view;
        std::size_t rows;
        bool settles;
    };
    for (const ViewCase& v :
         {ViewCase{FaxView::kUnpaid, 0, true}, ViewCase{FaxView::kPaid, 2, false},
          ViewCase{FaxView::kAll, 2, false}}) {
        first.ChooseView(v.view);
        EXPECT_EQ(first.Rows().size(), v.rows);
        EXPECT_EQ(first.SettleEnabled(), v.settles);
        EXPECT_EQ(first.Settle(), std::nullopt);  // a paid fax is never paid again
    }
    EXPECT_EQ(office.Counter(kKassaFax), 900);
    EXPECT_EQ(FaxWindowModel::Cells(first.Rows()[0])[0], office.Faxes("NUMBER")[0][0]);
    first.Close();
    EXPECT_EQ(first.View(), FaxView::kUnpaid);

    // With receipts on a fiscal register "Печать чека" stays off.
    office.rig.office->Config().Set(appcfg::kReceiptDevice, 1);
    first.Open();
    EXPECT_FALSE(first.ReceiptEnabled());
}

// "Отчет по входящим факсам": today on opening, the counters of a search, a date that is none.
TEST(FaxReport, SearchCountsThePaidFaxesAndTheirSum) {
    FaxDeskRig office;
    ScriptedDialogs dialogs;
    dialogs.answers.Register<PageCountModel>([](PageCountModel& model) {
        model.pagesText = "3";
        return !model.Apply();
    });
    office.rig.office->OpenOwnWindowsWith(&dialogs);
    office.Receive(10'000);
    office.rig.office->MainTimerTick();
    office.Receive(10'000);
    office.rig.office->MainTimerTick();
    FaxWindowModel window(office.Faxes());
    window.Open();
    EXPECT_EQ(window.Settle(), std::nullopt);

    FaxReportModel report(office.Faxes(), office.rig.clock);
    report.Open();
    EXPECT_EQ(report.fromText, "05.03.09");
    EXPECT_EQ(report.TotalText(), "Всего факсов - 0");
    EXPECT_EQ(report.Search(), std::nullopt);
    EXPECT_EQ(report.TotalText(), "Всего факсов - 2");
    EXPECT_EQ(report.PaidText(), "Рассчитанных - 1");
    EXPECT_EQ(report.SumText(), "На сумму - 4.50");
    report.toText = "32.13.09";
    EXPECT_TRUE(report.Search().has_value());
    EXPECT_EQ(report.PaidText(), "Рассчитанных - 1");
    report.Close();
    EXPECT_EQ(report.fromText, "");
    EXPECT_EQ(report.SumText(), "На сумму - 0.00");
}

}  // namespace
}  // namespace miradel
