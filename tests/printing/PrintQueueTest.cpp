/*
 * Tests the print queue on its own. Producers push whole documents, and a worker takes them one
 * record at a time with ReportAndTake. Each call also reports the previous result to the status
 * line and the operator log. Taken records can be given back in front, the rest of a document can
 * be taken at once, and documents can be set aside, then retried in front of the queue or dropped.
 * Job events for journaled documents go to an attached listener.
 */
#include "printing/PrintQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "FiscalTestEnv.h"
#include "printing/FiscalDocuments.h"

namespace miradel {
namespace {

// One step of a status case: take selects ReportAndTake rather than ReportStatus, and holdsRecord
// is passed only to ReportStatus.
struct Report {
    bool take;
    int result;
    bool holdsRecord = false;
};

// The reports sent to an empty queue, with the status texts and colours they must produce and the
// number of log entries they must write.
struct StatusCase {
    const char* name;
    bool autonomous;
    std::vector<Report> reports;
    std::vector<std::string> shown;
    std::vector<StateColour> colours;
    // The count of error entries written to the operator log.
    int logged;  // operator log events 3
};

class StatusLineTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTest, FollowsTheStatusRules) {
    const StatusCase& c = GetParam();
    RecordingProgramStatus status;
    RecordingOperatorLog log;
    // The third member tells the queue whether the program runs autonomously.
    PrintQueue queue({status, log, [&] { return c.autonomous; }});
    for (const Report& r : c.reports) {
        if (r.take) {
            // The queue is empty, so every take returns nothing and only the report matters.
            EXPECT_EQ(queue.ReportAndTake(r.result), nullptr);
        } else {
            queue.ReportStatus(r.result, r.holdsRecord);
        }
    }
    std::vector<std::string> shown;
    std::vector<StateColour> colours;
    for (const auto& state : status.States()) {
        shown.push_back(state.text);
        colours.push_back(state.colour);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(colours, c.colours);
    ASSERT_EQ(static_cast<int>(log.Entries().size()), c.logged);
    for (const auto& entry : log.Entries()) {
        // Every entry is an error event with exactly one value.
        EXPECT_EQ(entry.event, OperatorLogEvent::kError);
        ASSERT_EQ(entry.values.size(), 1u);
    }
}

using C = StateColour;
// Results -1 and 0 show nothing unless an error was showing. An error reported by a take is shown
// and logged each time. ReportStatus shows only a change and logs nothing: 3 then 4 shows just 3.
// Clearing an error shows "Норма" in black once, but "Автоном!!!" in red when autonomous, which
// logs 2. A result of 0 while a record is held counts as error 0.
INSTANTIATE_TEST_SUITE_P(
    Reports, StatusLineTest,
    ::testing::Values(
        StatusCase{"TakeShowsAndLogsEveryTime",
                   false,
                   {{true, 3}, {true, 3}},
                   {"Ошибка ККМ - 3", "Ошибка ККМ - 3"},
                   {C::Red, C::Red},
                   2},
        StatusCase{"ReportOnlyShowsOnceAndLogsNothing",
                   false,
                   {{false, 3}, {false, 4}},
                   {"Ошибка ККМ - 3"},
                   {C::Red},
                   0},
        StatusCase{"NoResultAndSuccessShowNothing", false, {{true, -1}, {true, 0}}, {}, {}, 0},
        StatusCase{"ClearedErrorShowsNormal",
                   false,
                   {{false, 2}, {true, 0}, {true, 0}},
                   {"Ошибка ККМ - 2", "Состояние программы - Норма"},
                   {C::Red, C::Black},
                   0},
        StatusCase{"ClearedErrorWhileAutonomous",
                   true,
                   {{true, 2}, {false, -1}},
                   {"Ошибка ККМ - 2", "Состояние программы - Автоном!!!"},
                   {C::Red, C::Red},
                   2},
        StatusCase{"AnUnfinishedRecordIsAnError",
                   false,
                   {{false, 0, true}, {false, 0, false}},
                   {"Ошибка ККМ - 0", "Состояние программы - Норма"},
                   {C::Red, C::Black},
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintQueueTest, TakesInOrderAndGivesBackInFront) {
    RecordingProgramStatus status;
    RecordingOperatorLog log;
    // An empty third member: this queue is given no autonomy check.
    PrintQueue queue({status, log, {}});
    FiscalDocument document;
    // Three records numbered 1, 2 and 3, the last being the end record.
    document.Text(1, "a").Text(2, "b").End(3, 0, false);
    queue.Push(document.Take());
    auto first = queue.ReportAndTake(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->receiptNumber, 1);
    CheckQueue back;
    back.Push(std::move(first));
    // The given-back record goes in front of the two left, so the order stays 1, 2, 3.
    queue.GiveBack(std::move(back));
    std::vector<int> order;
    while (auto record = queue.ReportAndTake(0)) {
        order.push_back(record->receiptNumber);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Producers on two threads push documents while the worker takes: every document comes out
// whole, never interleaved with another.
TEST(PrintQueueTest, DocumentsFromTwoThreadsStayWhole) {
    RecordingProgramStatus status;
    RecordingOperatorLog log;
    PrintQueue queue({status, log, {}});
    // 2 × 300 documents × 5 records = 3000 records for the worker to take.
    constexpr int kDocuments = 300;
    constexpr int kLines = 5;
    auto produce = [&](int first) {
        for (int d = first; d < first + kDocuments; ++d) {
            FiscalDocument document;
            for (int i = 0; i < kLines - 1; ++i) {
                document.Text(d, "line");
            }
            document.End(d, 0, false);
            queue.Push(document.Take());
        }
    };
    std::thread engine(produce, 0);
    std::thread window(produce, kDocuments);
    std::vector<int> taken;
    // The worker spins, yielding, until all 3000 records are out, while both producers are still
    // pushing.
    while (taken.size() < 2u * kDocuments * kLines) {
        if (auto record = queue.ReportAndTake(0)) {
            taken.push_back(record->receiptNumber);
        } else {
            std::this_thread::yield();
        }
    }
    engine.join();
    window.join();
    // Documents are numbered 0 to 599, each on its own. If every document comes out whole, every
    // block of five taken records shares one receipt number.
    for (std::size_t i = 0; i < taken.size(); i += kLines) {
        for (std::size_t j = 1; j < kLines; ++j) {
            ASSERT_EQ(taken[i + j], taken[i]) << "a document was split at record " << i + j;
        }
    }
    EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace miradel

namespace miradel {
namespace {

// A document with the given number of text lines plus its end record, tagged with the job id.
CheckQueue Job(int64_t job, int32_t receipt, int lines) {
    FiscalDocument document;
    for (int i = 0; i < lines; ++i) {
        document.Text(receipt, "line " + std::to_string(i));
    }
    document.End(receipt, 0, false);
    return testing::AsJob(document.Take(), job, true, 5);
}

// Takes records until the queue is empty and returns their receipt numbers in order.
std::vector<int32_t> Receipts(PrintQueue& queue) {
    std::vector<int32_t> receipts;
    while (auto record = queue.ReportAndTake(0)) {
        receipts.push_back(record->receiptNumber);
    }
    return receipts;
}

struct QueueRig {
    RecordingProgramStatus status;
    RecordingOperatorLog log;
    PrintQueue queue{{status, log, {}}};
    testing::RecordingJobEvents jobs;
    // The queue sends its job events to the recorder, which the tests read back as text lines.
    QueueRig() { queue.SetJobEvents(&jobs); }
};

TEST(PrintQueueTest, ReportsJobsOfJournaledDocumentsOnly) {
    QueueRig rig;
    // Job id 0 produces no events: only the events of job 7 are recorded.
    rig.queue.JobStarted(0, 3);
    rig.queue.JobDone(0);
    rig.queue.JobStarted(7, 3);
    rig.queue.JobDone(7);
    EXPECT_EQ(rig.jobs.Lines(), (std::vector<std::string>{"started 7 3", "done 7"}));
}

struct RestCase {
    const char* name;
    // Records of document 1 taken before the rest is asked for. Document 1 holds three lines and
    // its end record.
    int taken;        // records of document 1 taken before the rest is asked for
    bool withoutEnd;  // document 1 lost its end record
    std::vector<int32_t> rest;
    std::vector<int32_t> left;
};

class TakeRestTest : public ::testing::TestWithParam<RestCase> {};

// Document 1 of job 7 (three lines and its end), then document 2 of job 8 (a line, its end).
TEST_P(TakeRestTest, TakesUpToTheDocumentsEndOnly) {
    const RestCase& c = GetParam();
    QueueRig rig;
    CheckQueue first = Job(7, 1, 3);
    CheckQueue pushed;
    // Copies job 7's records, leaving out its end record when the case asks for a document without
    // one.
    while (auto record = first.Pop()) {
        if (!c.withoutEnd || record->command != kCheckEndOfDocument) {
            pushed.Push(std::move(record));
        }
    }
    rig.queue.Push(std::move(pushed));
    rig.queue.Push(Job(8, 2, 1));
    std::unique_ptr<DataCheck> taken;
    for (int i = 0; i < c.taken; ++i) {
        taken = rig.queue.ReportAndTake(0);
    }
    std::vector<int32_t> rest;
    // TakeRestOfDocument takes the records after the given one up to its document's end and never
    // touches the next document. For example, after one taken line it gets the other two lines and
    // the end record, 1, 1, 1.
    rig.queue.TakeRestOfDocument(*taken).ForEach(
        [&](const DataCheck& r) { rest.push_back(r.receiptNumber); });
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(Receipts(rig.queue), c.left);
}

// FromTheLastLine leaves only the end record. AfterItsEnd leaves nothing. With no end record, the
// rest stops where job 8 begins. Job 8's line and end, 2 and 2, always stay queued.
INSTANTIATE_TEST_SUITE_P(
    Documents, TakeRestTest,
    ::testing::Values(RestCase{"FromTheFirstLine", 1, false, {1, 1, 1}, {2, 2}},
                      RestCase{"FromTheLastLine", 3, false, {1}, {2, 2}},
                      RestCase{"AfterItsEnd", 4, false, {}, {2, 2}},
                      RestCase{"WithoutAnEndStopsAtTheNextJob", 1, true, {1, 1}, {2, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintQueueTest, SetAsideDocumentWaitsWholeUntilRetriedInFrontOrDropped) {
    QueueRig rig;
    rig.queue.Push(Job(9, 3, 1));
    const int64_t first =
        rig.queue.SetAside(Job(7, 1, 2), {10, "Ошибка ККМ - 10 (Ошибка закр. чека)", {}, {"a"}});
    const int64_t second = rig.queue.SetAside(Job(8, 2, 1), {5, "Ошибка ККМ - 5", {}, {}});
    const std::vector<SetAsideEntry> list = rig.queue.SetAsideList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, first);
    EXPECT_EQ(list[0].jobId, 7);
    EXPECT_EQ(list[0].receiptNumber, 1);
    EXPECT_EQ(list[0].note.lines, (std::vector<std::string>{"a"}));
    EXPECT_EQ(list[1].id, second);
    ASSERT_EQ(rig.log.Entries().size(), 2u);
    EXPECT_EQ(rig.log.Entries()[0].values.front(),
              "Ошибка ККМ - 10 (Ошибка закр. чека), документ № 1 отложен");

    // The status line holds the error, shown once and not logged again, until the list is
    // empty.
    rig.queue.ReportStatus(0, false);
    // A result of 0 does not clear the status while documents wait set aside. It shows the latest
    // set-aside error once and logs nothing more.
    rig.queue.ReportStatus(0, false);
    EXPECT_EQ(rig.status.States().size(), 1u);
    EXPECT_EQ(rig.status.LastText(), "Ошибка ККМ - 5");

    EXPECT_FALSE(rig.queue.Retry(99));
    EXPECT_TRUE(rig.queue.Retry(first));
    // A retried entry leaves the list, so a second Retry on it fails, just like an unknown id.
    EXPECT_FALSE(rig.queue.Retry(first));
    std::vector<bool> resumed;
    std::vector<int32_t> receipts;
    while (auto record = rig.queue.ReportAndTake(0)) {
        receipts.push_back(record->receiptNumber);
        resumed.push_back(record->resumed);
    }
    // The retried job 7 (two lines and its end) comes before job 9, which was already queued.
    EXPECT_EQ(receipts, (std::vector<int32_t>{1, 1, 1, 3, 3}));
    EXPECT_EQ(resumed[0], false) << "a retried document is printed afresh";
    // Job 9 keeps its resumed mark.
    EXPECT_TRUE(resumed[3]) << "others keep their mark";
    // The status keeps job 8's error while job 8 is still set aside.
    EXPECT_EQ(rig.status.LastText(), "Ошибка ККМ - 5");

    EXPECT_TRUE(rig.queue.Drop(second));
    EXPECT_FALSE(rig.queue.Drop(second));
    EXPECT_EQ(rig.queue.SetAsideCount(), 0u);
    // With the list empty, the next report of 0 shows "Норма" again.
    rig.queue.ReportStatus(0, false);
    EXPECT_EQ(rig.status.LastText(), "Состояние программы - Норма");
    // The job events record each setting aside with its error, the requeue of job 7 and the drop
    // of job 8.
    EXPECT_EQ(rig.jobs.Lines(),
              (std::vector<std::string>{"aside 7 Ошибка ККМ - 10 (Ошибка закр. чека)",
                                        "aside 8 Ошибка ККМ - 5", "requeued 7", "dropped 8"}));
}

}  // namespace
}  // namespace miradel
