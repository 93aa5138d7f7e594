#include "common/RegularFile.h"

#include <gtest/gtest.h>

#include "common/AtomicFile.h"
#include "support/StandIns.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

using testing::StandIn;

TEST(RegularFile, ReadsAFileUpToItsBoundAndNoFurther) {
    testing::TempDir dir;
    const auto path = dir / "kassa.dat";
    ASSERT_EQ(WriteFileAtomically(path, std::vector<uint8_t>(32, 7)), "");
    const FileRead exact = ReadRegularFile(path, 32);
    ASSERT_TRUE(exact.Ok()) << exact.message;
    EXPECT_EQ(exact.bytes, std::vector<uint8_t>(32, 7));
    EXPECT_EQ(exact.message, "");

    const FileRead over = ReadRegularFile(path, 31);
    EXPECT_EQ(over.problem, FileProblem::kTooLarge);
    EXPECT_EQ(over.message, "kassa.dat is too large: 32 bytes, at most 31");
    EXPECT_TRUE(over.bytes.empty());

    const FileRead missing = ReadRegularFile(dir / "app.cfg", 632);
    EXPECT_TRUE(missing.Missing());
    EXPECT_EQ(missing.message, "app.cfg does not exist");
    EXPECT_TRUE(ReadRegularFile(path / "below-a-file", 632).Missing());
}

TEST(RegularFile, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    const struct {
        StandIn kind;
        const char* message;
    } cases[] = {
        {StandIn::kDirectory, "kabin.cfg is a directory, not a regular file"},
        {StandIn::kFifo, "kabin.cfg is a FIFO, not a regular file"},
        {StandIn::kDevice, "kabin.cfg is a character device, not a regular file"},
        {StandIn::kSocket, "kabin.cfg is a socket, not a regular file"},
    };
    testing::TempDir dir;
    const auto path = dir / "kabin.cfg";
    for (const auto& c : cases) {
        testing::MakeStandIn(path, c.kind);
        const FileRead read =
            testing::WithoutBlocking(path, [&] { return ReadRegularFile(path, 192); });
        EXPECT_EQ(read.problem, FileProblem::kNotRegular) << c.message;
        EXPECT_EQ(read.message, c.message);
        // The unbounded whole-file read refuses them too, instead of throwing or waiting.
        EXPECT_EQ(testing::WithoutBlocking(path, [&] { return ReadWholeFile(path); }), std::nullopt)
            << c.message;
    }
}

}  // namespace
}  // namespace miradel
