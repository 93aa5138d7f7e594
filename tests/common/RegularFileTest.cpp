/*
 * Exercises the bounded regular-file reader. A file at exactly its byte bound is read whole. One
 * byte over is refused with a message and no bytes. A missing path, including one below a file,
 * reports missing. A directory, FIFO, character device or socket in the file's place is refused,
 * as is the unbounded whole-file read, without the call ever waiting.
 */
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

    // The same 32-byte file against a bound of 31 shows the bound is inclusive: 32 bytes pass at
    // 32 and fail at 31.
    const FileRead over = ReadRegularFile(path, 31);
    EXPECT_EQ(over.problem, FileProblem::kTooLarge);
    EXPECT_EQ(over.message, "Файл kassa.dat слишком большой: 32 байт, допустимо не больше 31");
    EXPECT_TRUE(over.bytes.empty());

    const FileRead missing = ReadRegularFile(dir / "app.cfg", 632);
    EXPECT_TRUE(missing.Missing());
    EXPECT_EQ(missing.message, "Файл app.cfg не найден");
    // A path that continues below a regular file is reported as missing, not as some other
    // problem.
    EXPECT_TRUE(ReadRegularFile(path / "below-a-file", 632).Missing());
}

TEST(RegularFile, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    const struct {
        StandIn kind;
        const char* message;
    } cases[] = {
        {StandIn::kDirectory, "Вместо файла kabin.cfg - папка"},
        {StandIn::kFifo, "Вместо файла kabin.cfg - канал FIFO"},
        {StandIn::kDevice, "Вместо файла kabin.cfg - символьное устройство"},
        {StandIn::kSocket, "Вместо файла kabin.cfg - сокет"},
    };
    testing::TempDir dir;
    const auto path = dir / "kabin.cfg";
    for (const auto& c : cases) {
        // The same path is turned into each kind of non-file in turn.
        testing::MakeStandIn(path, c.kind);
        // Guarded by WithoutBlocking because opening a FIFO for reading can wait for a writer that
        // never comes.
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
