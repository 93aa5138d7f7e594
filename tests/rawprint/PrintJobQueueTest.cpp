/*
 * Tests PrintJobQueue, which owns a backend, or none, and takes jobs through Submit. Submit
 * returns a future PrintOutcome for each job, and the queue prints the jobs in order. An optional
 * handler gets each failed job with its error message. Drain and Pending let a test wait for the
 * queue to empty and check that it did. Jobs still queued when the queue is destroyed are printed
 * too.
 */
#include "printing/raw/PrintJobQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "common/AtomicFile.h"
#include "printing/raw/DeviceFileBackend.h"
#include "printing/raw/SpoolFolderBackend.h"
#include "rawprint/FakeBackend.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

// The title defaults to kRawJobTitle, so only the failure tests need to set one.
RawJob JobOf(std::string line, std::string title = std::string(kRawJobTitle)) {
    RawJob job;
    job.lines = {std::move(line)};
    job.title = std::move(title);
    return job;
}

std::string FileBytes(const std::filesystem::path& path) {
    const auto bytes = ReadWholeFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

TEST(PrintJobQueue, PrintsJobsInTheOrderTheyCame) {
    testing::TempDir dir;
    PrintJobQueue queue(std::make_unique<SpoolFolderBackend>(dir / "spool"));
    std::vector<std::future<PrintOutcome>> outcomes;
    for (const char* line : {"one", "two", "three"}) {
        outcomes.push_back(queue.Submit(JobOf(line)));
    }
    // Drain waits until the queue has emptied, so the files can be checked and Pending reads zero.
    queue.Drain();
    EXPECT_EQ(queue.Pending(), 0u);
    for (auto& outcome : outcomes) {
        EXPECT_TRUE(outcome.get().ok);
    }
    // A second backend on the same folder is used only to find the job file paths by number.
    SpoolFolderBackend reader(dir / "spool");
    EXPECT_EQ(FileBytes(reader.JobFile(1)), std::string("one\n\r\0", 6));
    EXPECT_EQ(FileBytes(reader.JobFile(3)), std::string("three\n\r\0", 8));
}

TEST(PrintJobQueue, AFailedJobReportsItsErrorAndTheNextJobStillPrints) {
    testing::TempDir dir;
    // A regular file stands where the spool folder should be, so the folder cannot be created and
    // every job fails.
    ASSERT_TRUE(AppendToFile(dir / "blocker", ""));
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> failures;
    {
        PrintJobQueue failing(std::make_unique<SpoolFolderBackend>(dir / "blocker"),
                              [&](const RawJob& job, const std::string& error) {
                                  std::lock_guard lock(mutex);
                                  failures.emplace_back(job.title, error);
                              });
        auto first = failing.Submit(JobOf("a", "receipt 1"));
        auto second = failing.Submit(JobOf("b", "receipt 2"));
        failing.Drain();
        EXPECT_FALSE(first.get().ok);
        EXPECT_FALSE(second.get().ok);
    }
    // Both jobs reach the handler, each with its own title and an error that names the folder.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].first, "receipt 1");
    EXPECT_NE(failures[0].second.find("blocker"), std::string::npos);

    // A queue with no backend still accepts jobs and answers each with a fixed error.
    PrintJobQueue none(nullptr);
    EXPECT_EQ(none.Submit(JobOf("x")).get().error, "Принтер для чеков не настроен");
}

// Whatever kind of printer fails, the handler gets the whole job and the printer's message.
TEST(PrintJobQueue, EveryKindOfFailingPrinterHandsTheJobAndItsMessageToTheHandler) {
    testing::TempDir dir;
    ASSERT_TRUE(AppendToFile(dir / "plain-file", "x"));
    const struct {
        const char* printer;
        std::function<std::unique_ptr<RawPrinterBackend>()> make;
        const char* error;
    } cases[] = {
        {"spool folder that cannot be created",
         [&] { return std::make_unique<SpoolFolderBackend>(dir / "plain-file"); },
         "Не удается создать папку очереди"},
        {"device file that cannot be opened",
         [&] { return std::make_unique<DeviceFileBackend>(dir / "usb" / "lp0", 1000); },
         "Нет устройства принтера"},
        {"printer that fails in the middle of the job",
         [] {
             auto fake = std::make_unique<testing::FakeBackend>();
             fake->failWrite = 2;  // the end of the first line
             return fake;
         },
         "paper jam"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        std::mutex mutex;
        std::vector<std::pair<RawJob, std::string>> failures;
        RawJob job = JobOf("line one");
        job.lines.push_back("line two");
        // Two lines and an origin let the test see that the handler gets the whole job, not only
        // the part being written.
        job.origin = {RawJobKind::kSettlementReceipt, 3, 17};
        PrintOutcome outcome;
        {
            // The queue lives only in this block, so it is gone before failures is read.
            PrintJobQueue queue(c.make(), [&](const RawJob& failed, const std::string& error) {
                std::lock_guard lock(mutex);
                failures.emplace_back(failed, error);
            });
            outcome = queue.Submit(job).get();
        }
        EXPECT_FALSE(outcome.ok);
        EXPECT_THAT(outcome.error, ::testing::HasSubstr(c.error));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].first.lines, job.lines);
        EXPECT_EQ(failures[0].first.origin.receiptNumber, 17);
        // The handler's message is the same text as the job's outcome.
        EXPECT_EQ(failures[0].second, outcome.error);
    }
}

TEST(PrintJobQueue, JobsStillQueuedAtShutdownArePrinted) {
    testing::TempDir dir;
    {
        PrintJobQueue queue(std::make_unique<SpoolFolderBackend>(dir / "spool"));
        for (int i = 0; i < 5; ++i) {
            queue.Submit(JobOf("line"));
        }
    }
    // Nothing called Drain, so the fifth job's file shows that the destructor printed every job
    // still queued.
    EXPECT_TRUE(std::filesystem::exists(SpoolFolderBackend(dir / "spool").JobFile(5)));
}

}  // namespace
}  // namespace miradel
