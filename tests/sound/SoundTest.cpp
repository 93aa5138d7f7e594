/*
 * Tests decoding and loading of sound images and the two players. DecodeSound turns WAV bytes into
 * a sound whose duration the tests check, or refuses them. LoadSoundFile tells a file that cannot
 * be opened from one that opens but holds no sound. FakeSoundPlayer measures a sound against a
 * VirtualClock and logs every sound it starts. AlsaSoundPlayer, given a device that does not
 * exist, still lets the sound run until Stop and reports the cause in DeviceNote.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/Clock.h"
#include "sound/AlsaSoundPlayer.h"
#include "sound/FakeSoundPlayer.h"
#include "sound/SoundImage.h"

namespace miradel {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(SoundImage, DecodesWhatIsSoundAndRefusesTheRest) {
    const std::vector<uint8_t> tone = ToneWav(7000, 440);
    // Twenty bytes is shorter than the 44-byte canonical WAV header, so the cut falls inside the
    // format chunk.
    std::vector<uint8_t> headerOnly(tone.begin(), tone.begin() + 20);
    std::vector<uint8_t> wrongSize = tone;
    // Offset 24 is where the canonical header keeps the little-endian sample rate; clearing its
    // two low bytes makes the rate zero only if the rate fits in them.
    wrongSize[24] = 0;  // sample rate 0
    wrongSize[25] = 0;
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        // An empty optional means DecodeSound must refuse the image.
        std::optional<int64_t> durationMs;
    } cases[] = {
        {"a 7 s tone", tone, 7000},
        {"a tone of no length", ToneWav(0, 440), 0},
        {"nothing", {}, std::nullopt},
        {"text", Bytes("4512\n4513\n"), std::nullopt},
        {"a cut header", headerOnly, std::nullopt},
        {"a rate of zero", wrongSize, std::nullopt},
    };
    for (const Case& c : cases) {
        // A tone of zero length still decodes, with duration 0, while an empty vector and plain
        // text do not.
        const auto sound = DecodeSound(c.image);
        ASSERT_EQ(sound.has_value(), c.durationMs.has_value()) << c.name;
        if (sound) {
            EXPECT_EQ(sound->DurationMs(), *c.durationMs) << c.name;
            // Each image that decodes here is mono.
            EXPECT_EQ(sound->channels, 1) << c.name;
        }
    }
}

TEST(SoundImage, LoadingTellsAFileThatCannotBeOpenedFromOneThatIsNoSound) {
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("miradel-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The lambda returns the written path so each case can build its file inline.
    const auto write = [&dir](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return dir / name;
    };
    // A missing path and a directory both fail at opening; a text file and an empty file open but
    // cannot be read as sound.
    struct Case {
        std::filesystem::path file;
        SoundLoadError error;
    } cases[] = {
        {write("around.wav", ToneWav(1000, 440)), SoundLoadError::kNone},
        {dir / "missing.wav", SoundLoadError::kCannotOpen},
        {dir, SoundLoadError::kCannotOpen},
        {write("list.txt", Bytes("4512\n")), SoundLoadError::kCannotRead},
        {write("empty.wav", {}), SoundLoadError::kCannotRead},
    };
    for (const Case& c : cases) {
        const LoadedSound loaded = LoadSoundFile(c.file);
        EXPECT_EQ(loaded.error, c.error) << c.file;
        // The loaded image is empty exactly when loading failed.
        EXPECT_EQ(loaded.image.empty(), c.error != SoundLoadError::kNone) << c.file;
    }
    std::filesystem::remove_all(dir);
}

TEST(FakeSoundPlayer, ASoundLastsItsDurationOnTheClockAndAStopEndsIt) {
    VirtualClock clock;
    FakeSoundPlayer player(clock);
    EXPECT_TRUE(player.TryPlaySilent());  // nothing plays
    EXPECT_FALSE(player.Play(Bytes("not a sound")));
    ASSERT_TRUE(player.Play(ToneWav(2000, 440)));
    clock.AdvanceMs(1999);
    // At 1999 of 2000 ms the message is still playing, so the silent sound is refused.
    EXPECT_FALSE(player.TryPlaySilent());  // the message is not over: the silent one waits
    clock.AdvanceMs(1);
    EXPECT_TRUE(player.TryPlaySilent());

    ASSERT_TRUE(player.Play(ToneWav(5000, 440)));
    clock.AdvanceMs(1000);
    // Stop ends the 5 s tone after 1000 ms, so a silent sound may start at once.
    player.Stop();
    EXPECT_TRUE(player.TryPlaySilent());
    const auto played = player.Played();
    // Five entries: silent, tone, silent, tone, silent. The refused silent sound and the rejected
    // bytes add no entry. The tones' third fields are 0 and 2000, the clock times at which they
    // started.
    ASSERT_EQ(played.size(), 5u);  // with the three silent sounds
    EXPECT_EQ(played[1], (PlayedSound{false, 2000, 0}));
    EXPECT_EQ(played[3], (PlayedSound{false, 5000, 2000}));
}

TEST(AlsaSoundPlayer, WithoutADeviceTheSoundStillEndsAndTheNoteSaysWhy) {
    // The device name matches no device, yet Play accepts a valid image; the failure appears only
    // in DeviceNote.
    AlsaSoundPlayer player("miradel-no-such-device");
    ASSERT_TRUE(player.Play(ToneWav(60000, 440)));
    EXPECT_FALSE(player.TryPlaySilent());  // a minute of message is under way
    // The player's thread finds no device; the sound lasts on until stopped.
    while (player.DeviceNote().empty()) {
        std::this_thread::yield();
    }
    EXPECT_NE(player.DeviceNote().find("Звуковое устройство недоступно"), std::string::npos);
    player.Stop();
    // Stop lets the silent sound through, but possibly not at once, so the test polls.
    while (!player.TryPlaySilent()) {
        std::this_thread::yield();
    }
    // Four bytes of WAV magic are not a sound, so Play refuses them.
    EXPECT_FALSE(player.Play(Bytes("RIFF")));
}

}  // namespace
}  // namespace miradel
