/*
 * Tests FailedPrints, a bounded store of print jobs that failed, each held with its id, error and
 * time. The store keeps jobs in order and drops the oldest beyond its bound, and
 * DescribeFailedPrint turns one entry into a single line. The last test reprints stored jobs
 * through a PrintJobQueue over a FakeBackend whose writes fail when told to. Each job's lines name
 * its receipt, so the bytes written show the order.
 */
#include "printing/raw/FailedPrints.h"

#include <gtest/gtest.h>

#include <mutex>

#include "printing/raw/PrintJobQueue.h"
#include "rawprint/FakeBackend.h"

namespace miradel {
namespace {

const LocalDateTime kAt{2009, 3, 5, 10, 0, 7};

// The origin fields are kind, booth and receipt number, matching the "кабина" and "квитанция"
// parts of the described lines.
RawJob ReceiptJob(int32_t receipt) {
    RawJob job;
    job.lines = {"r" + std::to_string(receipt)};
    job.origin = {RawJobKind::kSettlementReceipt, 1, receipt};
    return job;
}

std::vector<int32_t> Receipts(const FailedPrints& kept) {
    std::vector<int32_t> numbers;
    for (const FailedPrint& f : kept.List()) {
        numbers.push_back(f.job.origin.receiptNumber);
    }
    return numbers;
}

TEST(FailedPrints, KeepsInOrderAndTheOldestMakesRoomBeyondTheBound) {
    // With a bound of 3, Keep returns nothing until the store is full, then returns the oldest
    // entry it dropped.
    FailedPrints kept(3);
    for (int32_t receipt = 1; receipt <= 3; ++receipt) {
        EXPECT_FALSE(kept.Keep(ReceiptJob(receipt), "offline", kAt));
    }
    const std::optional<FailedPrint> dropped = kept.Keep(ReceiptJob(4), "offline", kAt);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->job.origin.receiptNumber, 1);
    EXPECT_EQ(Receipts(kept), (std::vector<int32_t>{2, 3, 4}));

    const std::vector<FailedPrint> list = kept.List();
    // FailedAgain only replaces the error and keeps the entry in place, while Printed removes it;
    // an unknown id is ignored.
    kept.FailedAgain(list[1].id, "out of paper");
    kept.Printed(list[0].id);
    kept.Printed(12345);  // no longer kept: nothing happens
    EXPECT_EQ(Receipts(kept), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(kept.List()[0].error, "out of paper");
}

TEST(FailedPrints, EachIsDescribedOnOneLine) {
    const struct {
        RawJobOrigin origin;
        const char* line;
    } cases[] = {
        {{RawJobKind::kSettlementReceipt, 1, 3},
         "05.03.2009 10:00:07 чек расчета, кабина 1, квитанция 3: jam"},
        {{RawJobKind::kAdvanceReceipt, 12, 0},
         "05.03.2009 10:00:07 чек аванса, кабина 12, квитанция 0: jam"},
        {{RawJobKind::kCollection, 0, 0}, "05.03.2009 10:00:07 инкассация: jam"},
        {{}, "05.03.2009 10:00:07 печать: jam"},
    };
    for (const auto& c : cases) {
        RawJob job;
        job.origin = c.origin;
        // The fields given are id, job, error and time.
        EXPECT_EQ(DescribeFailedPrint({1, job, "jam", kAt}), c.line);
    }
}

TEST(FailedPrints, ReprintGoesInOrderAndStopsWhereThePrinterFailsAgain) {
    auto owned = std::make_unique<testing::FakeBackend>();
    testing::FakeBackend& fake = *owned;
    fake.failWrite = 3;  // the second job's first write: two writes a one-line job
    std::mutex mutex;
    // The handler sees the kept id in origin.keptAs, which lets the test match it with the store's
    // id for the second job.
    std::vector<uint64_t> reported;  // keptAs of each failure the handler heard of
    PrintJobQueue printer(std::move(owned), [&](const RawJob& job, const std::string&) {
        std::lock_guard lock(mutex);
        reported.push_back(job.origin.keptAs);
    });
    FailedPrints kept;
    for (int32_t receipt = 1; receipt <= 3; ++receipt) {
        kept.Keep(ReceiptJob(receipt), "offline", kAt);
    }
    const uint64_t second = kept.List()[1].id;

    // The first job prints, the second fails on write 3, and reprinting stops there, so the second
    // and third remain.
    ReprintOutcome outcome = ReprintFailedPrints(kept, printer, {});
    EXPECT_EQ(outcome.printed, 1u);
    EXPECT_EQ(outcome.failedAgain, 1u);
    EXPECT_EQ(outcome.stillKept, 2u);
    EXPECT_EQ(outcome.error, "paper jam");
    EXPECT_EQ(Receipts(kept), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(kept.List()[0].error, "paper jam");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(reported, std::vector<uint64_t>{second});
    }

    // writeCalls has passed 3 and keeps counting, so failWrite never matches again, and both
    // remaining jobs print.
    outcome = ReprintFailedPrints(kept, printer, [] {});  // a window would run its events
    EXPECT_EQ(outcome.printed, 2u);
    EXPECT_EQ(outcome.stillKept, 0u);
    // Three jobs of 5 bytes each ("rN" plus 10 13 0) make 15 bytes, in receipt order.
    EXPECT_EQ(fake.bytes, std::string("r1\n\r\0r2\n\r\0r3\n\r\0", 15));

    outcome = ReprintFailedPrints(kept, printer, {});
    // With nothing stored, every count is zero.
    EXPECT_EQ(outcome.printed + outcome.failedAgain + outcome.stillKept, 0u);
}

}  // namespace
}  // namespace miradel
