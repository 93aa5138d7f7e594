/*
 * Decodes sound images from memory by giving libsndfile read-only virtual I/O over a span. It also
 * loads message files whole and builds sine-tone WAV images. LoadSoundFile first checks that the
 * file is a regular file within a size bound, then passes the image through DecodeSound before
 * returning it. A loaded image is therefore one DecodeSound accepted. ToneWav writes a 44-byte PCM
 * header followed by its samples.
 */
#include "sound/SoundImage.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace miradel {

namespace {

// libsndfile's virtual I/O over an image in memory.
struct MemoryStream {
    std::span<const uint8_t> data;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryStream*>(user)->data.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    const auto size = static_cast<sf_count_t>(s->data.size());
    sf_count_t to = offset;
    if (whence == SEEK_CUR) {
        to = s->at + offset;
    } else if (whence == SEEK_END) {
        to = size + offset;
    }
    // A seek before the start or past the end fails with -1 and leaves the position as it was.
    if (to < 0 || to > size) {
        return -1;
    }
    s->at = to;
    return s->at;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    const auto size = static_cast<sf_count_t>(s->data.size());
    // Reads are clamped to what remains: with 100 bytes and the position at 96, a request for 10
    // returns 4, and at the end it returns 0.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - s->at));
    if (n > 0) {
        std::memcpy(ptr, s->data.data() + s->at, static_cast<std::size_t>(n));
        s->at += n;
    }
    return n;
}

// The stream is opened only for reading, so writes take nothing.
sf_count_t Write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* user) {
    return static_cast<MemoryStream*>(user)->at;
}

}  // namespace

std::optional<DecodedSound> DecodeSound(std::span<const uint8_t> image) {
    MemoryStream stream{image};
    SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open_virtual(&io, SFM_READ, &info, &stream),
                                                     &sf_close);
    // The header is bounded before anything is allocated: frames are capped at kMaxSoundSeconds
    // times the rate, so at 8000 Hz at most 14,400,000 frames.
    if (!file || info.channels <= 0 || info.channels > 8 || info.samplerate <= 0 ||
        info.samplerate > 384000 || info.frames < 0 ||
        info.frames > kMaxSoundSeconds * info.samplerate) {
        return std::nullopt;
    }
    DecodedSound sound;
    sound.sampleRate = info.samplerate;
    sound.channels = info.channels;
    sound.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t read = sf_readf_short(file.get(), sound.samples.data(), info.frames);
    if (read < 0) {
        return std::nullopt;
    }
    // When fewer frames are read than the header claims, the samples shrink to what was read
    // instead of failing.
    sound.samples.resize(static_cast<std::size_t>(read) * info.channels);
    return sound;
}

LoadedSound LoadSoundFile(const std::filesystem::path& file) {
    LoadedSound loaded;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                       &std::fclose);
    struct stat st {};
    // A folder can open under fopen but is not a regular file; both it and a failed open report
    // kCannotOpen.
    if (!in || fstat(fileno(in.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        loaded.error = SoundLoadError::kCannotOpen;
        return loaded;
    }
    // A file over the size bound is reported as unreadable, not as unopenable.
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxSoundFileBytes) {
        loaded.error = SoundLoadError::kCannotRead;
        return loaded;
    }
    loaded.image.resize(static_cast<std::size_t>(st.st_size));
    // An empty file skips the read and is rejected by DecodeSound below.
    if (!loaded.image.empty() &&
        std::fread(loaded.image.data(), 1, loaded.image.size(), in.get()) != loaded.image.size()) {
        loaded.error = SoundLoadError::kCannotRead;
        loaded.image.clear();
        return loaded;
    }
    if (!DecodeSound(loaded.image)) {
        loaded.error = SoundLoadError::kCannotRead;
        loaded.image.clear();
    }
    return loaded;
}

std::vector<uint8_t> ToneWav(int durationMs, int frequencyHz, int sampleRate) {
    // The product is taken in 64 bits before the cast: 500 ms at 8000 Hz gives 4000 frames and
    // 8000 data bytes.
    const auto frames = static_cast<uint32_t>(static_cast<int64_t>(durationMs) * sampleRate / 1000);
    const uint32_t dataBytes = frames * 2;
    std::vector<uint8_t> wav(44 + static_cast<std::size_t>(dataBytes));
    std::size_t at = 0;
    const auto text = [&](std::string_view t) {
        for (char c : t) {
            wav[at++] = static_cast<uint8_t>(c);
        }
    };
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wav[at++] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    text("RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    put(36 + dataBytes, 4);
    text("WAVEfmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(static_cast<uint32_t>(sampleRate), 4);
    // Byte rate and block align follow from 16-bit mono: 2 bytes per frame.
    put(static_cast<uint32_t>(sampleRate) * 2, 4);
    put(2, 2);
    put(16, 2);
    text("data");
    put(dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * M_PI * frequencyHz * i / sampleRate;
        // The amplitude 8000 is about a quarter of full 16-bit scale; the cast through int16_t
        // stores negative samples as two's complement.
        put(static_cast<uint16_t>(static_cast<int16_t>(8000.0 * std::sin(phase))), 2);
    }
    return wav;
}

}  // namespace miradel
