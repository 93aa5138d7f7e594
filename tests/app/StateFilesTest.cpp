/*
 * Tests the three state files of the office folder and the timer that saves them. KassaImage,
 * KabinImage and AppConfig each hold an in-memory copy and a dirty flag. The Load functions fill
 * an image from its file. SaveTimer::Fire writes the dirty images atomically and clears their
 * flags. CopyForSave and MarkSaved carry a version, so a change made while a copy is being written
 * keeps the flag raised. ApplySettings changes app.cfg and writes it at once, but only while the
 * file still exists.
 */
#include "state/StateFiles.h"

#include <gtest/gtest.h>

#include "common/AtomicFile.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

using namespace appcfg;

// Copies any container with begin and end, such as the fixed arrays that ToBytes returns, into a
// byte vector for WriteFileAtomically.
std::vector<uint8_t> Bytes(const auto& array) {
    return {array.begin(), array.end()};
}

// Members are built in declaration order, so the timer is built last and gets a folder and three
// images that already exist.
struct Office {
    testing::TempDir dir;
    AppConfig config;
    KassaImage kassa;
    KabinImage kabin;
    SaveTimer timer{dir.path(), config, kassa, kabin};
};

// Two bytes per small field and four for the last: 2 and 12 fill bytes 0-3, 1 sits in bytes 4-7,
// and 500 = 0x01F4 is stored low byte first in bytes 8-11.
TEST(KabinCfg, RecordLayoutIsTwelveLittleEndianBytes) {
    BoothSlotRecord r{2, 12, 1, 500};
    uint8_t bytes[12];
    // Prefilling with 0xEE makes any byte that Encode leaves unwritten fail the comparison,
    // padding included.
    std::fill(std::begin(bytes), std::end(bytes), 0xEE);
    r.Encode(bytes);
    const uint8_t expected[12] = {2, 0, 12, 0, 1, 0, 0, 0, 0xF4, 0x01, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), std::begin(expected)));
    EXPECT_EQ(BoothSlotRecord::Decode(bytes), r);
}

TEST(KabinCfg, ShortFileGivesTheRecordsItHoldsAndDisabledPositionsAfter) {
    Office o;
    KabinData d;
    d.Record(0) = {2, 7, 1, 500};
    d.Record(1) = {1, 8, 3, 0};
    auto bytes = Bytes(d.ToBytes());
    // 18 bytes: record 0 whole and the first six bytes of record 1, which carry its values 1, 8
    // and 3.
    bytes.resize(12 + 6);  // one whole record and half of the next
    ASSERT_EQ(WriteFileAtomically(o.dir / "kabin.cfg", bytes), "");
    // A short file still opens, but it yields a non-empty warning.
    const KabinLoad load = LoadKabin(o.dir.path(), o.kabin);
    EXPECT_TRUE(load.opened);
    EXPECT_NE(load.warning, "");
    const KabinData loaded = o.kabin.Copy();
    EXPECT_EQ(loaded.Record(0), (BoothSlotRecord{2, 7, 1, 500}));
    // The advance of record 1 was written as 0, so it compares equal even though its bytes were
    // cut off.
    EXPECT_EQ(loaded.Record(1), (BoothSlotRecord{1, 8, 3, 0}));  // its advance bytes are missing
    EXPECT_EQ(loaded.Record(2), BoothSlotRecord{});
    // A folder with no kabin.cfg is reported as not opened.
    EXPECT_FALSE(LoadKabin(o.dir / "nowhere", o.kabin).opened);
}

TEST(KassaDat, MustExistAndHoldAllEightCounters) {
    Office o;
    // LoadKassa returns nothing on success and an error with text and detail otherwise; a missing
    // file gives this text.
    EXPECT_EQ(LoadKassa(o.dir.path(), o.kassa)->text, "Error open kassa.dat");
    // Twenty bytes is short of the 32 that eight four-byte counters need, so the same error is
    // given.
    ASSERT_EQ(WriteFileAtomically(o.dir / "kassa.dat", std::vector<uint8_t>(20, 0)), "");
    const auto shortFile = LoadKassa(o.dir.path(), o.kassa);
    ASSERT_TRUE(shortFile);
    EXPECT_EQ(shortFile->text, "Error open kassa.dat");
    EXPECT_NE(shortFile->detail, "");

    KassaData k;
    k.Set(kKassaBoothAdvances, 500);
    // A negative total checks that the counters round-trip as signed values.
    k.Set(kKassaTotal, -1);
    ASSERT_EQ(WriteFileAtomically(o.dir / "kassa.dat", Bytes(k.ToBytes())), "");
    EXPECT_FALSE(LoadKassa(o.dir.path(), o.kassa));
    EXPECT_EQ(o.kassa.Copy().Get(kKassaBoothAdvances), 500);
    EXPECT_EQ(o.kassa.Copy().Get(kKassaTotal), -1);
}

TEST(SaveTimer, WritesOnlyDirtyFilesAndClearsTheirFlags) {
    Office o;
    o.kassa.Modify([](KassaData& k) { k.Add(kKassaTotal, 250); });
    o.timer.Fire();
    EXPECT_FALSE(o.kassa.Dirty());
    // Byte 28 is the low byte of the eighth four-byte counter, kKassaTotal; 250 fits in that one
    // byte.
    EXPECT_EQ(ReadWholeFile(o.dir / "kassa.dat")->at(28), 250);
    // Neither of the two clean images was written.
    EXPECT_FALSE(std::filesystem::exists(o.dir / "app.cfg"));
    EXPECT_FALSE(std::filesystem::exists(o.dir / "kabin.cfg"));

    // Record 15 begins at 15 * 12 = 180, and the file holds 16 records, which is 192 bytes.
    o.kabin.Modify([](KabinData& d) { d.Record(15) = {10, 16, 1, 0}; });
    o.timer.Fire();
    const auto kabin = ReadWholeFile(o.dir / "kabin.cfg");
    ASSERT_TRUE(kabin);
    ASSERT_EQ(kabin->size(), 192u);
    EXPECT_EQ(kabin->at(180), 10);
}

// A first start makes its images with no files behind them; an exit right after must still
// leave the files the money journal describes.
TEST(SaveTimer, ExitWritesTheStateFilesEvenWhenNothingChanged) {
    Office o;
    ASSERT_FALSE(o.kassa.Dirty());
    ASSERT_FALSE(o.kabin.Dirty());
    // Passing true to Fire is the exit save: kassa.dat and kabin.cfg are written even though both
    // images are clean.
    o.timer.Fire(true);
    const auto kassa = ReadWholeFile(o.dir / "kassa.dat");
    const auto kabin = ReadWholeFile(o.dir / "kabin.cfg");
    ASSERT_TRUE(kassa && kabin);
    EXPECT_EQ(kassa->size(), 32u);
    EXPECT_EQ(kabin->size(), 192u);
}

TEST(SaveTimer, UnwritableFileKeepsItsFlagUntilItCanBeWritten) {
    Office o;
    // A folder in the file's place makes the rename fail whoever we run as.
    std::filesystem::create_directory(o.dir / "app.cfg");
    // Setting a value raises the config's dirty flag. With a directory standing where app.cfg
    // should be, the write must fail.
    o.config.Set(kNextBoothReceipt, 12);
    o.timer.Fire();
    EXPECT_TRUE(o.config.Dirty());
    EXPECT_NE(o.timer.LastError(), "");
    // A second failure changes nothing; the flag stays up for the next try.
    o.timer.Fire();
    EXPECT_TRUE(o.config.Dirty());

    // The directory is empty, so remove deletes it, and the next Fire can write the file and lower
    // the flag.
    std::filesystem::remove(o.dir / "app.cfg");
    o.timer.Fire();
    EXPECT_FALSE(o.config.Dirty());
    AppConfig reread;
    LoadAppConfig(o.dir.path(), reread);
    EXPECT_EQ(reread.Get(kNextBoothReceipt), 12);
}

TEST(SaveTimer, ChangeDuringAWriteLeavesTheFlagRaised) {
    KassaImage kassa;
    kassa.Modify([](KassaData& k) { k.Add(kKassaFax, 100); });
    // The copy carries the version it was taken at.
    const auto copy = kassa.CopyForSave();
    kassa.Modify([](KassaData& k) { k.Add(kKassaFax, 100); });  // while the copy is written
    // MarkSaved with the older version leaves the flag up, because the second Modify came after
    // the copy.
    kassa.MarkSaved(copy.version);
    EXPECT_TRUE(kassa.Dirty());
    const auto second = kassa.CopyForSave();
    kassa.MarkSaved(second.version);
    EXPECT_FALSE(kassa.Dirty());
    // The second copy holds both additions: 100 + 100 = 200.
    EXPECT_EQ(second.data.Get(kKassaFax), 200);
}

TEST(SaveTimer, SaveAllWritesAppCfgAndKassaEvenWhenClean) {
    Office o;
    // SaveAll writes app.cfg and kassa.dat whether or not they are dirty, and it leaves kabin.cfg
    // alone.
    EXPECT_TRUE(o.timer.SaveAll());
    EXPECT_EQ(ReadWholeFile(o.dir / "app.cfg")->size(), 632u);
    EXPECT_EQ(ReadWholeFile(o.dir / "kassa.dat")->size(), 32u);
    EXPECT_FALSE(std::filesystem::exists(o.dir / "kabin.cfg"));
}

TEST(ApplySettings, DroppedWhenAppCfgIsGoneOtherwiseWrittenAtOnce) {
    Office o;
    // Loading from an empty folder creates app.cfg.
    LoadAppConfig(o.dir.path(), o.config);
    std::filesystem::remove(o.dir / "app.cfg");
    // With app.cfg gone, ApplySettings returns false, does not apply the change, and does not
    // recreate the file.
    EXPECT_FALSE(
        ApplySettings(o.dir.path(), o.config, [](AppConfigData& d) { d.Set(kStartDelay, 9); }));
    // kStartDelay keeps the value it had after loading.
    EXPECT_EQ(o.config.Get(kStartDelay), 1);
    EXPECT_FALSE(std::filesystem::exists(o.dir / "app.cfg"));

    LoadAppConfig(o.dir.path(), o.config);  // creates it again
    o.config.Set(kNextBoothReceipt, 77);    // a counter not yet flushed
    // ApplySettings writes the in-memory image together with the change, so the unflushed receipt
    // counter goes to disk too and the flag drops.
    EXPECT_TRUE(
        ApplySettings(o.dir.path(), o.config, [](AppConfigData& d) { d.Set(kFaxPagePrice, 150); }));
    EXPECT_FALSE(o.config.Dirty());
    AppConfig reread;
    LoadAppConfig(o.dir.path(), reread);
    EXPECT_EQ(reread.Get(kFaxPagePrice), 150);
    EXPECT_EQ(reread.Get(kNextBoothReceipt), 77);  // not lost to the file's older copy
}

}  // namespace
}  // namespace miradel
