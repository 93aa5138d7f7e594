// A message sound file (the operator's, or one the remote station names), decoded from memory
// by libsndfile as the office does before it plays it.

#include <cstdlib>
#include <span>

#include "sound/SoundImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const auto sound = DecodeSound(std::span<const uint8_t>(data, size));
    if (!sound) {
        return 0;
    }
    if (sound->channels <= 0 || sound->sampleRate <= 0 ||
        sound->samples.size() % static_cast<std::size_t>(sound->channels) != 0 ||
        sound->DurationMs() > kMaxSoundSeconds * 1000) {
        std::abort();
    }
    return 0;
}
