#pragma once
// A sound file's image decoded to 16-bit samples (libsndfile, from memory), and the loading
// of a message file into memory with the two failures an operator is told apart.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace miradel {

struct DecodedSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved

    int64_t Frames() const {
        return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
    }
    int64_t DurationMs() const { return sampleRate > 0 ? Frames() * 1000 / sampleRate : 0; }
};

// The longest sound taken: a spoken message is seconds long, this bounds what a wrong file
// can make the office hold in memory.
inline constexpr int64_t kMaxSoundSeconds = 30 * 60;

// Nothing when the image is no sound libsndfile can read, or is longer than the bound.
std::optional<DecodedSound> DecodeSound(std::span<const uint8_t> image);

inline constexpr std::string_view kSoundCannotOpen = "Невозможно открыть звуковой файл сообщения!";
inline constexpr std::string_view kSoundCannotOpenCaption = "Error Open";
inline constexpr std::string_view kSoundCannotRead = "Ошибка чтения звукового файла сообщения!";
inline constexpr std::string_view kSoundCannotReadCaption = "Error Read";

enum class SoundLoadError { kNone, kCannotOpen, kCannotRead };

struct LoadedSound {
    SoundLoadError error = SoundLoadError::kNone;
    std::vector<uint8_t> image;  // the whole file, when it is readable sound
};

// The largest file read (a WAV of the longest sound in CD quality, with room to spare).
inline constexpr std::uintmax_t kMaxSoundFileBytes = 400u * 1024 * 1024;

// Reads the whole file into memory: kCannotOpen when it cannot be opened (missing, a folder,
// no permission), kCannotRead when it cannot be read whole or is no readable sound.
LoadedSound LoadSoundFile(const std::filesystem::path& file);

// A WAV image (16-bit mono PCM) of a sine tone: the demo's message, and the tests' sounds.
std::vector<uint8_t> ToneWav(int durationMs, int frequencyHz, int sampleRate = 8000);

}  // namespace miradel
