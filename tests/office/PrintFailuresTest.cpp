// The plain printer's failures in a running office: the operator hears of each one without the
// printing thread waiting for him, hdop.log records it, and the receipt is kept and printed
// again, in order, once the printer works.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/modules/PrintFailureReporter.h"
#include "app/office/Headless.h"
#include "common/AtomicFile.h"
#include "common/Cp1251.h"
#include "office/OfficeFixture.h"
#include "printing/raw/FailedPrints.h"

namespace miradel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::OfficeRig;
using ::testing::StartsWith;

// Message boxes that stay on screen: AskLater keeps the answer's callback and never calls it.
class HeldPrompt final : public OperatorPrompt {
  public:
    // Blocking questions are answered Ok at once; only AskLater boxes are held for the tests to
    // read.
    PromptAnswer Ask(const PromptRequest&) override { return PromptAnswer::Ok; }
    // Failures are reported from the printing thread, so the list is guarded by a mutex. The
    // callback is kept but never called, so every box stays open, which is how a second failure
    // can arrive while the first box still shows.
    void AskLater(const PromptRequest& request,
                  std::function<void(PromptAnswer)> answered) override {
        std::lock_guard lock(mutex_);
        held_.push_back(request);
        callbacks_.push_back(std::move(answered));
    }
    // Returns a copy taken under the lock, so the caller can read it while reports keep arriving.
    std::vector<PromptRequest> Held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<PromptRequest> held_;
    std::vector<std::function<void(PromptAnswer)>> callbacks_;
};

// The `printer:` lines of the headless console, and a wait for them.
class HeardFailures {
  public:
    // Stores one failure text and wakes any WaitFor waiting on the count.
    void Heard(const std::string& error) {
        std::lock_guard lock(mutex_);
        errors_.push_back(error);
        changed_.notify_all();
    }
    // Waits up to 30 seconds for at least `count` failures and returns false on timeout, so a
    // missing report fails the ASSERT instead of hanging the test.
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return errors_.size() >= count; });
    }
    std::vector<std::string> Errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> errors_;
};

// WriteFileAtomically returns an empty string on success and its error text otherwise.
void WriteFile(const fs::path& path, const std::string& text) {
    ASSERT_EQ(WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end())), "");
}

// Printed output is CP1251, so it is turned into UTF-8 before Cyrillic is searched for; a file
// that cannot be read gives an empty string.
std::string FileText(const fs::path& path) {
    const auto bytes = ReadWholeFile(path);
    return bytes ? Cp1251ToUtf8(std::string(bytes->begin(), bytes->end())) : std::string();
}

// A printer that fails until it is repaired, and what it printed since.
struct BrokenPrinter {
    const char* name;
    const char* printerCfg;
    const char* error;
    // Run before the office starts, so the first receipt already meets a broken printer.
    std::function<void(const fs::path& dir)> breakIt;
    std::function<void(const fs::path& dir)> repair;
    // Collects everything printed since the repair, for the order and content checks.
    std::function<std::string(const fs::path& dir)> printed;
};

// The spool printer breaks because a plain file stands where its folder must go, and removing the
// file repairs it. The device printer fails while lp0 is absent, and creating an empty lp0 repairs
// it.
const BrokenPrinter kBrokenPrinters[] = {
    {"spool folder with a file in its place", "backend = spool\ntarget = receipts\n",
     "Не удается создать папку очереди",
     [](const fs::path& dir) { WriteFile(dir / "receipts", "x"); },
     [](const fs::path& dir) { fs::remove(dir / "receipts"); },
     [](const fs::path& dir) {
         std::vector<fs::path> jobs;
         for (const auto& e : fs::directory_iterator(dir / "receipts")) {
             jobs.push_back(e.path());
         }
         // Jobs are joined in file-name order, which the order check below relies on.
         std::sort(jobs.begin(), jobs.end());
         std::string text;
         for (const fs::path& job : jobs) {
             text += FileText(job);
         }
         return text;
     }},
    {"device that is unplugged", "backend = device\ntarget = lp0\n", "Нет устройства принтера",
     [](const fs::path&) {}, [](const fs::path& dir) { WriteFile(dir / "lp0", ""); },
     [](const fs::path& dir) { return FileText(dir / "lp0"); }},
};

// Each broken printer gets a fresh office. With advance printing on, two advances produce two
// failed receipts.
TEST(PrintFailures, FailedReceiptsAreReportedKeptAndReprintedInOrder) {
    for (const BrokenPrinter& printer : kBrokenPrinters) {
        SCOPED_TRACE(printer.name);
        OfficeRig rig;
        HeldPrompt prompt;
        rig.promptInstead = &prompt;
        HeardFailures heard;
        rig.onPrintFailure = [&heard](const std::string& error) { heard.Heard(error); };
        WriteFile(rig.dir / "printer.cfg", printer.printerCfg);
        printer.breakIt(rig.dir.path());
        rig.StartAndRun();
        rig.office->Config().Set(appcfg::kPrintAdvance, 1);
        HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
        ASSERT_THAT(cmd.Execute("advance 1 10.00").back(), StartsWith("ok "));
        ASSERT_THAT(cmd.Execute("advance 2 5.00").back(), StartsWith("ok "));

        // The second receipt failed while the first one's message was still on screen.
        ASSERT_TRUE(heard.WaitFor(2));
        // The first failure's text, which every later message and summary must repeat.
        const std::string error = heard.Errors()[0];
        EXPECT_THAT(error, HasSubstr(printer.error));
        const std::vector<PromptRequest> boxes = prompt.Held();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, kPrintErrorCaption);
        EXPECT_THAT(boxes[0].text, StartsWith("Чек не напечатан: " + error + "\n"));
        EXPECT_THAT(rig.LogText(), HasSubstr("Ошибка\nОшибка печати: чек аванса, кабина 1, "));

        // One line per kept receipt in the order they failed, then a summary line with the count.
        const std::vector<std::string> list = cmd.Execute("show failed-prints");
        ASSERT_EQ(list.size(), 3u);
        EXPECT_THAT(list[0], StartsWith("failed-print 1 05.03.2009 "));
        EXPECT_THAT(list[0], HasSubstr(" чек аванса, кабина 1, квитанция "));
        EXPECT_THAT(list[1], HasSubstr(" чек аванса, кабина 2, квитанция "));
        EXPECT_EQ(list[2], "ok 2 kept");

        // Still broken: the first one fails again and is reported again; both stay.
        EXPECT_EQ(cmd.Execute("reprint").back(), "error reprinted 0, kept 2 (" + error + ")");
        ASSERT_TRUE(heard.WaitFor(3));
        ASSERT_EQ(prompt.Held().size(), 3u);
        EXPECT_THAT(prompt.Held()[2].text, StartsWith("Чек снова не напечатан: "));
        EXPECT_EQ(rig.office->Offered<FailedPrints>()->Size(), 2u);

        // Once repaired, one reprint prints both receipts, and cabin 1's must come before cabin
        // 2's on the paper.
        printer.repair(rig.dir.path());
        EXPECT_EQ(cmd.Execute("reprint").back(), "ok reprinted 2, kept 0");
        EXPECT_EQ(cmd.Execute("show failed-prints").back(), "ok 0 kept");
        const std::string paper = printer.printed(rig.dir.path());
        const std::size_t first = paper.find("Кабина      1");
        const std::size_t second = paper.find("Кабина      2");
        ASSERT_NE(second, std::string::npos) << paper;
        EXPECT_LT(first, second);
        // Printing after the repair adds no failure.
        EXPECT_EQ(heard.Errors().size(), 3u);
    }
}

// Here the ordinary scripted prompt is used, so a queued Cancel can answer the exit question.
// Quitting with a receipt still kept asks first, says how many receipts would be lost, and Cancel
// aborts the exit.
TEST(PrintFailures, TheExitWarnsThatReceiptsNotPrintedAgainAreLost) {
    const BrokenPrinter& printer = kBrokenPrinters[0];
    OfficeRig rig;
    HeardFailures heard;
    rig.onPrintFailure = [&heard](const std::string& error) { heard.Heard(error); };
    WriteFile(rig.dir / "printer.cfg", printer.printerCfg);
    printer.breakIt(rig.dir.path());
    rig.StartAndRun();
    rig.office->Config().Set(appcfg::kPrintAdvance, 1);
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    ASSERT_THAT(cmd.Execute("advance 1 10.00").back(), StartsWith("ok "));
    ASSERT_TRUE(heard.WaitFor(1));
    ASSERT_THAT(cmd.Execute("settle 1 calc").back(), StartsWith("ok "));
    rig.prompt.Queue(PromptAnswer::Cancel);
    EXPECT_EQ(cmd.Execute("quit").back(), "error exit cancelled");
    EXPECT_THAT(rig.prompt.Asked().back().text, HasSubstr("Чеков: 1"));
}

// The collect command waits for its printout, so the failure is already heard when it returns. The
// failure shows as the command's own message line instead of a held box, yet the printout is kept
// as a kCollection job and prints on reprint.
TEST(PrintFailures, AnAdministratorsCollectionPrintoutIsKeptOnceBooked) {
    OfficeRig rig;
    HeldPrompt prompt;
    rig.promptInstead = &prompt;
    HeardFailures heard;
    rig.onPrintFailure = [&heard](const std::string& error) { heard.Heard(error); };
    const BrokenPrinter& printer = kBrokenPrinters[0];
    WriteFile(rig.dir / "printer.cfg", printer.printerCfg);
    printer.breakIt(rig.dir.path());
    rig.StartAndRun();
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });

    const std::vector<std::string> collected = cmd.Execute("collect 0.00");
    ASSERT_EQ(collected.size(), 2u);
    ASSERT_EQ(heard.Errors().size(), 1u);  // the collection waited for its printout
    EXPECT_EQ(collected[0],
              "message: Ошибка печати инкассации: Инкассация проведена, но не напечатана: " +
                  heard.Errors()[0]);
    EXPECT_THAT(collected[1], StartsWith("ok collected 0.00 left 0.00"));
    // The window's own message said it; the reporter adds no box of its own.
    EXPECT_TRUE(prompt.Held().empty());
    EXPECT_THAT(rig.LogText(), HasSubstr("Ошибка печати: инкассация: "));
    const std::vector<FailedPrint> kept = rig.office->Offered<FailedPrints>()->List();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].job.origin.kind, RawJobKind::kCollection);

    printer.repair(rig.dir.path());
    EXPECT_EQ(cmd.Execute("reprint").back(), "ok reprinted 1, kept 0");
    EXPECT_THAT(printer.printed(rig.dir.path()), HasSubstr("ООО Связь"));
}

// The list holds one receipt here, so reporting receipt 12 drops receipt 11. The second box says
// which receipt was dropped, and hdop.log records the drop.
TEST(PrintFailureReporter, AFullListDropsTheOldestAndSaysSo) {
    testing::TempDir dir;
    VirtualClock clock{{2009, 3, 5, 10, 0, 0}};
    HeldPrompt prompt;
    OperatorLog log(
        dir / "hdop.log", clock, [] { return 7; }, prompt);
    FailedPrints kept(1);
    PrintFailureReporter reporter({kept, log, prompt, clock, {}});
    RawJob job;
    job.origin = {RawJobKind::kSettlementReceipt, 4, 11};
    reporter.Report(job, "offline");
    job.origin.receiptNumber = 12;
    reporter.Report(job, "offline");

    ASSERT_EQ(kept.Size(), 1u);
    EXPECT_EQ(kept.List()[0].job.origin.receiptNumber, 12);
    ASSERT_EQ(prompt.Held().size(), 2u);
    EXPECT_THAT(prompt.Held()[1].text,
                HasSubstr("\nСохраняется не больше 1 чеков: самый старый удален (05.03.2009 "
                          "10:00:00 чек расчета, кабина 4, квитанция 11: offline)."));
    EXPECT_THAT(FileText(dir / "hdop.log"),
                HasSubstr("Удален из сохраненных для печати: 05.03.2009 10:00:00 чек расчета"));
}

// The summary says whether anything was kept and how many receipts were printed. The icon is
// Information when nothing waits and Warning when receipts remain, as in the third case with 4
// still kept.
TEST(PrintFailureReporter, TheReprintSummarySaysWhatWasPrintedAndWhatWaits) {
    const struct {
        ReprintOutcome outcome;
        const char* text;
        PromptIcon icon;
    } cases[] = {
        {{}, "Нет сохраненных чеков.", PromptIcon::Information},
        {{3, 0, 0, ""}, "Напечатано чеков: 3.", PromptIcon::Information},
        {{1, 1, 4, "offline"},
         "Напечатано чеков: 1.\nОсталось сохраненных: 4.",
         PromptIcon::Warning},
    };
    for (const auto& c : cases) {
        const PromptRequest box = ReprintSummary(c.outcome);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, kReprintCaption);
        EXPECT_EQ(box.icon, c.icon);
    }
}

}  // namespace
}  // namespace miradel
