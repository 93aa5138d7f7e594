/*
 * Tests a queue that takes ownership of heap entries through unique_ptr. Each Entry carries a
 * QueueLink member and bumps a shared counter when it is built or copied and lowers it when
 * destroyed. Comparing the fixture's live_ with zero therefore shows exactly which entries the
 * queue freed or handed back. The tests cover first-in-first-out Pop, freeing on destruction and
 * on Clear, splicing whole queues at either end, and copying an entry that is still queued.
 */
#include "common/TPQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace miradel {
namespace {

// Counts live entries so the tests see what the queue frees.
struct Entry {
    // Both constructors increment *live and the destructor decrements it, so *live always equals
    // the number of Entry objects in existence.
    explicit Entry(int v, int* live) : value(v), live(live) { ++*live; }
    Entry(const Entry& other) : value(other.value), live(other.live) { ++*live; }
    Entry& operator=(const Entry&) = default;
    ~Entry() { --*live; }

    int value;
    int* live;
    QueueLink<Entry> next;
};

// Collects values in the order ForEach visits the entries, which lets whole queue contents be
// compared with one vector.
std::vector<int> Values(const TPQueue<Entry>& queue) {
    std::vector<int> values;
    queue.ForEach([&](const Entry& e) { values.push_back(e.value); });
    return values;
}

class TPQueueTest : public ::testing::Test {
  protected:
    // Every entry made here shares the fixture's live_ counter.
    std::unique_ptr<Entry> Make(int value) { return std::make_unique<Entry>(value, &live_); }
    int live_ = 0;
};

TEST_F(TPQueueTest, PopsInPushOrderAndHandsOwnershipBack) {
    TPQueue<Entry> queue;
    EXPECT_TRUE(queue.Empty());
    // Pop on an empty queue returns null, which is also what ends the while loop below.
    EXPECT_EQ(queue.Pop(), nullptr);
    for (int i = 1; i <= 3; ++i) {
        queue.Push(Make(i));
    }
    EXPECT_EQ(queue.Size(), 3u);
    std::vector<int> popped;
    while (auto entry = queue.Pop()) {
        popped.push_back(entry->value);
    }
    EXPECT_EQ(popped, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(queue.Empty());
    // Each popped unique_ptr is destroyed at the end of its loop pass, so zero live entries shows
    // that Pop handed ownership to the caller.
    EXPECT_EQ(live_, 0);
    queue.Push(Make(4));  // usable again after running empty
    EXPECT_EQ(Values(queue), (std::vector<int>{4}));
}

TEST_F(TPQueueTest, FreesWhatItStillHolds) {
    {
        TPQueue<Entry> queue;
        queue.Push(Make(1));
        queue.Push(Make(2));
        EXPECT_EQ(live_, 2);
    }
    // Leaving the block destroyed the queue, and with it both entries it still held.
    EXPECT_EQ(live_, 0);
    TPQueue<Entry> queue;
    queue.Push(Make(1));
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(live_, 0);
}

TEST_F(TPQueueTest, SplicesWholeQueuesAtEitherEnd) {
    TPQueue<Entry> queue;
    queue.Push(Make(3));
    TPQueue<Entry> tail;
    tail.Push(Make(4));
    tail.Push(Make(5));
    queue.Append(std::move(tail));
    TPQueue<Entry> head;
    head.Push(Make(1));
    head.Push(Make(2));
    queue.Prepend(std::move(head));
    queue.PushFront(Make(0));
    EXPECT_EQ(Values(queue), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(queue.Size(), 6u);
    // Appending and prepending leave the moved-from queues empty.
    EXPECT_TRUE(tail.Empty());
    EXPECT_TRUE(head.Empty());
    queue.Push(Make(6));  // the tail is still right after splicing
    EXPECT_EQ(Values(queue).back(), 6);
}

TEST_F(TPQueueTest, CopyOfAQueuedEntryIsNotLinked) {
    TPQueue<Entry> queue;
    queue.Push(Make(1));
    queue.Push(Make(2));
    // This entry already counts in live_; the assignment below overwrites it with the queued
    // entry, including its next member.
    Entry copy(1, &live_);
    queue.ForEach([&](const Entry& e) {
        if (e.value == 1) {
            copy = e;
        }
    });
    TPQueue<Entry> other;
    // The copy constructor builds a third entry from copy, and that entry goes into another queue.
    other.Push(std::make_unique<Entry>(copy));
    EXPECT_EQ(Values(other), (std::vector<int>{1}));
    // The first queue still holds 1 then 2, so neither copying a queued entry nor pushing the copy
    // disturbed its order.
    EXPECT_EQ(Values(queue), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace miradel
