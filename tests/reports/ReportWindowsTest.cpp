// The report windows offscreen: criteria typed and searched, a refused text told, the grid
// filled; the formatted call summary written as PDF pages.
#include <gtest/gtest.h>

#include <QPushButton>
#include <fstream>
#include <iterator>
#include <regex>

#include "reports/ReportTestSupport.h"
#include "reports/ui/CallSummaryWindow.h"
#include "reports/ui/OfficeReportWindow.h"
#include "reports/ui/RepairWindows.h"
#include "reports/ui/ReportPreview.h"
#include "support/OffscreenApp.h"

namespace miradel {
namespace {

using testing::AddInfo;
using testing::ReportRig;

// Drives the report windows with no display. Each test opens a model over a ReportRig and wraps it
// in its window. A ScriptedPrompt records every message the window would show. Button finds a push
// button by its caption and returns null when none matches. WaitForWork runs the event loop until
// a background job is finished, so the repair windows' results can be read. The PDF tests read the
// written file back as bytes and count its page objects with regular expressions.
QPushButton* Button(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

TEST(ReportWindows, TheSummarySearchesWhatIsTypedAndTellsWhatItCannotRead) {
    testing::OffscreenApp();
    ReportRig rig;
    // The two records differ only in ticket, charge and date (ticket 11 is dated 4.3.2009), so the
    // date criteria show one of them and the receipts criteria show both.
    AddInfo(*rig.store.dm, {.ticket = 10, .charge = "7.05"});
    AddInfo(*rig.store.dm, {.ticket = 11, .date = "4.3.2009"});
    CallSummaryModel model(rig.Services());
    model.Open();
    ScriptedPrompt prompt;
    CallSummaryWindow window(model, prompt);
    EXPECT_EQ(window.Count()->text(), "Переговоров - 1");
    EXPECT_EQ(window.Grid()->model()->rowCount(), 1);

    window.Criteria()->ReceiptsBox()->setChecked(true);
    Button(window, "Поиск")->click();
    EXPECT_EQ(window.Count()->text(), "Переговоров - 2");
    // Both records are found by receipts, so the sum is 7.05 + 1.50 = 8.55; column 3 of the second
    // row holds the ticket.
    EXPECT_EQ(window.Sum()->text(), "На сумму - 8.55");
    EXPECT_EQ(window.Grid()->model()->index(1, 3).data().toString(), "11");

    window.Criteria()->ReceiptsBox()->setChecked(false);
    // 31.02.2009 is not a real date, so Поиск asks once with the summary's title and leaves the
    // grid empty.
    window.Criteria()->BeginDate()->setText("31.02.2009");
    Button(window, "Поиск")->click();
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(prompt.Asked()[0].caption, kCallSummaryTitle);
    EXPECT_EQ(window.Grid()->model()->rowCount(), 0);
    EXPECT_EQ(window.Count()->text(), "Переговоров - 0");
}

TEST(ReportWindows, TheOfficeReportShowsItsDirectionsAndTheTotalsRow) {
    testing::OffscreenApp();
    ReportRig rig;
    rig.directions = {{"8", "Межгород"}, {"*", "Прочие"}};
    AddInfo(*rig.store.dm, {.ticket = 10, .dialled = "8495"});
    OfficeReportModel model(rig.Services());
    model.Open();
    ScriptedPrompt prompt;
    OfficeReportWindow window(model, prompt);
    QAbstractItemModel& grid = *window.Grid()->model();
    ASSERT_EQ(grid.rowCount(), 3);
    // The first column's header keeps its leading spaces as part of its text.
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), "     Направление");
    EXPECT_EQ(grid.index(0, 1).data().toString(), "1");
    // One call to "8" makes the rows Межгород, Прочие and Итого, so the totals row is at index 2.
    EXPECT_EQ(grid.index(2, 0).data().toString(), "Итого");
}

TEST(ReportWindows, TheFormattedSummaryPrintsPagesOfA4AsPdf) {
    testing::OffscreenApp();
    testing::TempDir dir;
    std::vector<CallRecord> rows;
    for (int i = 0; i < 150; ++i) {
        // i / 3 gives three calls to each receipt from 100 to 149, which makes 50 groups; every
        // tenth call costs 50.00.
        rows.push_back({1 + i % 16,
                        7,
                        100 + i / 3,
                        "8495123456" + std::to_string(i),
                        "02:05",
                        "1.50",
                        i % 10 == 0 ? "50.00" : "3.15",
                        "0.00",
                        {2009, 3, 5},
                        {10, i % 60, 0}});
    }
    const QString file = QString::fromStdString((dir / "summary.pdf").string());
    ASSERT_TRUE(WriteCallSummaryPdf(rows, file));
    std::ifstream in(file.toStdString(), std::ios::binary);
    const std::string pdf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // The "[^s]" stops "/Type /Pages", the page tree node, from being counted as a page.
    const std::regex page("/Type\\s*/Page[^s]");
    const auto pages =
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
    // 150 calls in 50 receipt groups take several pages; the page tree counts each of them.
    EXPECT_GE(pages, 3);
    std::smatch count;
    // regex_search takes the first /Count in the file, and that value must equal the number of
    // page objects.
    ASSERT_TRUE(std::regex_search(pdf, count, std::regex("/Count\\s+(\\d+)")));
    EXPECT_EQ(std::stol(count[1]), pages);
    EXPECT_NE(pdf.find("/MediaBox [0 0 595"), std::string::npos);  // A4: 595 x 842 points
}

TEST(ReportWindows, TheSummaryExportsItsPagesAsPdfWhereTheProgramOffersTheWriter) {
    testing::OffscreenApp();
    ReportRig rig;
    AddInfo(*rig.store.dm, {.ticket = 10, .charge = "57.00"});
    const SummaryPdfWriter writer = ProgramPdfWriter();
    ReportServices services = rig.Services();
    // The model keeps only the writer's address, so the writer is declared before the model and
    // outlives it.
    services.pdf = &writer;
    CallSummaryModel model(services);
    model.Open();
    ScriptedPrompt ask;
    const ExportOutcome written = model.Export((rig.store.dir / "day.pdf").string(), ask);
    ASSERT_EQ(written.result, ExportResult::kWritten) << written.detail;
    std::ifstream in(written.file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    EXPECT_EQ(rig.log.Entries().back().event, OperatorLogEvent::kCallSummarySaved);
}

// The work runs on its own thread; the window takes its result once it is done.
void WaitForWork(BackgroundWork& work) {
    while (work.Busy()) {
        // The wait gives up after 100 ms at most, so Busy is checked again even when no event
        // comes.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
}

TEST(ReportWindows, RepairAndReindexWorkOffTheWindowThreadAndShowTheirResults) {
    testing::OffscreenApp();
    testing::StoreFixture store;
    AddInfo(*store.dm, {});
    ScriptedPrompt prompt;
    RepairWindowModel repair(store.dir.path(), store.clock);
    RepairWindow repairWindow(repair, prompt);
    repairWindow.Tables()->setCurrentText("INFO");
    // The properties are read from INFO as soon as it is chosen, before any work starts.
    EXPECT_EQ(repairWindow.Property(0)->text(), "12");  // "К-во полей:" of INFO
    EXPECT_EQ(repairWindow.Property(2)->text(), "5");   // "Индексы:" INFO_DATE … TICKETS
    repairWindow.Verify();
    WaitForWork(repairWindow.Work());
    EXPECT_EQ(repairWindow.Message()->text(), "Верификация завершена. В таблице нет ошибок.");
    // Rebuild starts only after the verification has finished.
    repairWindow.Rebuild();
    WaitForWork(repairWindow.Work());
    EXPECT_EQ(repairWindow.Message()->text(), "Таблица полностью восстановлена!");

    ReindexWindowModel reindex(store.dir.path());
    ReindexWindow reindexWindow(reindex, prompt);
    reindexWindow.Regenerate();  // "<All Tables>"
    WaitForWork(reindexWindow.Work());
    QCoreApplication::processEvents();  // the last panel texts posted before the end
    EXPECT_EQ(reindexWindow.Panel(2)->text(), "");
    EXPECT_TRUE(prompt.Asked().empty());
}

}  // namespace
}  // namespace miradel
