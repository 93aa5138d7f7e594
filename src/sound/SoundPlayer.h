#pragma once
// The sound device as the dial-around needs it: play a sound file's image from memory without
// waiting, stop it, and play the silent sound only when nothing else plays (which tells that
// the message has ended). One implementation plays through ALSA, one only keeps the time.

#include <cstdint>
#include <string>
#include <vector>

namespace miradel {

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Starts playing the whole image of a sound file (WAV, or another format libsndfile reads)
    // and returns at once; a sound in progress is cut. False when the image is no sound.
    virtual bool Play(const std::vector<uint8_t>& image) = 0;
    // Ends the sound in progress, if any.
    virtual void Stop() = 0;
    // Plays the silent sound, but only when no sound is in progress: true when it started.
    virtual bool TryPlaySilent() = 0;
    // Empty while sound reaches a device; otherwise why it does not, for the status line.
    virtual std::string DeviceNote() const = 0;
};

}  // namespace miradel
