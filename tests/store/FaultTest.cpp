// Faults around the store: a full disk, a second program holding the write lock, a missing
// folder, a read-only file. Each gives a plain message and leaves the data as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StoreTestSupport.h"
#include "store/StoreError.h"
#include "store/WriteRetry.h"

namespace miradel {
namespace {

using testing::At;
using testing::Call;
using testing::Count;
using testing::StoreFixture;

// Writes one call record with the given ticket and returns whatever WriteCallRecord returns. Tests
// vary the ticket so that each row is distinct.
bool WriteOne(TDMInfo& dm, int32_t ticket) {
    return dm.WriteCallRecord(Call(1, "1", 60, 100, At(2009, 3, 5)), ticket, 1, 0, 0, 0);
}

TEST(StoreFaults, AFullDiskFailsTheWriteKeepsEarlierRowsAndTheTableReady) {
    StoreFixture office;
    // Fifty earlier rows give the test something to check survives the failure.
    testing::FillCalls(*office.dm, 50, At(2009, 1, 1), 60);
    SQLite::Database& db = office.dm->APPD_MAIN().Db();
    const int pages = db.execAndGet("PRAGMA page_count").getInt();
    // Capping the page count at its current value makes any write that needs a new page fail. The
    // first few writes may still fit into free space in existing pages, which is why the loop
    // counts how many succeed.
    db.exec("PRAGMA max_page_count = " + std::to_string(pages));  // no room for one more page
    int written = 0;
    try {
        for (int i = 0; i < 500; ++i) {
            WriteOne(*office.dm, 1000 + i);
            ++written;
        }
        // Reached only if all 500 writes fit without a new page.
        FAIL() << "the disk never filled";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find(": диск заполнен ("), std::string::npos)
            << error.what();
    }
    // The failed write must not leave the table in an insert or edit state.
    EXPECT_EQ(office.dm->tblInfo.State(), TableState::Browse);  // no record left pending
    // Every write that succeeded before the failure is kept: 50 + written.
    EXPECT_EQ(Count(office.Appd(), "INFO"), 50 + written);
    // Raising the cap lets the very next write succeed on the same open store, without reopening
    // it.
    db.exec("PRAGMA max_page_count = 1073741823");
    EXPECT_TRUE(WriteOne(*office.dm, 9999));
    EXPECT_EQ(Count(office.Appd(), "INFO"), 51 + written);
}

// Answers the retry question after the other program has let go of its lock.
class ReleasingPrompt final : public OperatorPrompt {
  public:
    // Keeps a reference to the other connection. On each question it records the text, commits the
    // other connection's open transaction so its lock is released, and answers Yes so the write is
    // tried again.
    explicit ReleasingPrompt(SQLite::Database& other) : other_(other) {}
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request.text);
        other_.exec("COMMIT");
        return PromptAnswer::Yes;
    }
    std::vector<std::string> asked;

  private:
    SQLite::Database& other_;
};

TEST(StoreFaults, ASecondProgramHoldingTheWriteLockMakesTheWriteWaitThenAsk) {
    StoreFixture office;
    // A 50 ms busy timeout makes the blocked write give up quickly instead of waiting longer.
    office.dm->APPD_MAIN().SetBusyTimeout(50);
    SQLite::Database other(office.Appd(), SQLite::OPEN_READWRITE);
    // BEGIN IMMEDIATE takes the write lock at once. The insert then stays uncommitted inside that
    // transaction.
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO INFO (TICKET) VALUES (1)");
    try {
        WriteOne(*office.dm, 2);
        FAIL() << "wrote past another writer's lock";
    } catch (const StoreError& error) {
        // Busy separates lock contention from other store errors, and the retry path below depends
        // on that distinction.
        EXPECT_TRUE(error.Busy());
        EXPECT_NE(std::string(error.what())
                      .find(": база данных занята другим подключением или программой ("),
                  std::string::npos)
            << error.what();
    }
    RecordingOperatorLog log;
    ReleasingPrompt prompt(other);
    // The first attempt fails as busy, the error is logged and the prompt is asked once. The
    // prompt commits the other transaction and says Yes, and the second attempt succeeds.
    EXPECT_TRUE(WriteWithRetry({office.dm->LastError(), log, prompt}, kStatusErrorInfo,
                               [&] { return WriteOne(*office.dm, 3); }));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].find(": база данных занята другим подключением или программой ("),
              std::string::npos)
        << prompt.asked[0];
    EXPECT_EQ(log.Entries().at(0).event, OperatorLogEvent::kDatabaseError);
    // Two rows remain: ticket 1 from the other connection, committed by the prompt, and ticket 3.
    // The blocked ticket-2 write left nothing behind.
    EXPECT_EQ(Count(office.Appd(), "INFO"), 2);  // the other program's row and ours
}

TEST(StoreFaults, AMissingFolderOrFileIsNamed) {
    testing::TempDir dir;
    VirtualClock clock;
    try {
        // Constructing the store on a folder that does not exist throws, and the message carries
        // the folder's full path.
        TDMInfo dm(dir / "gone", clock, {});
        FAIL();
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what())
                      .find(": рабочая папка " + (dir / "gone").string() + " не найдена"),
                  std::string::npos)
            << error.what();
    }
    try {
        // ExistingOnly refuses to create the file. The message is exactly the file's full path
        // followed by the reason.
        Connection existing(dir.path(), Alias::APPD, OpenMode::ExistingOnly);
        FAIL();
    } catch (const StoreError& error) {
        EXPECT_EQ(std::string(error.what()),
                  (dir / "APPD.sqlite").string() + ": файл базы данных не найден");
    }
    // The failed open must not leave an empty database file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "APPD.sqlite"));
}

TEST(StoreFaults, AReadOnlyFileIsRefusedAtStart) {
    // Root ignores file permissions, so the chmod below would not make the open fail.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes read-only files";
    }
    StoreFixture office;
    office.CloseStore();
    ::chmod(office.Appd().c_str(), 0444);
    try {
        office.Reopen();
        FAIL();
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find(": файл базы данных доступен только для чтения"),
                  std::string::npos)
            << error.what();
    }
    // The same file still opens in ReadOnly mode, and the connection reports that mode.
    Connection reader(office.dir.path(), Alias::APPD, OpenMode::ReadOnly);
    EXPECT_TRUE(reader.ReadOnly());
}

}  // namespace
}  // namespace miradel
