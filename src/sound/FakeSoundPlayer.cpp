/*
 * Keeps a sound's time instead of playing it. Play decodes the image and sets an end time on the
 * clock, Stop clears the playing flag, and TryPlaySilent succeeds only once that end has passed or
 * the sound was stopped. Each call holds the one mutex.
 */
#include "sound/FakeSoundPlayer.h"

#include "sound/SoundImage.h"

namespace miradel {

bool FakeSoundPlayer::Play(const std::vector<uint8_t>& image) {
    const auto sound = DecodeSound(image);
    if (!sound) {
        return false;
    }
    std::lock_guard lock(mutex_);
    const int64_t now = clock_.MonotonicMs();
    endsMs_ = now + sound->DurationMs();
    playing_ = true;
    played_.push_back({false, sound->DurationMs(), now});
    return true;
}

void FakeSoundPlayer::Stop() {
    std::lock_guard lock(mutex_);
    playing_ = false;
}

bool FakeSoundPlayer::TryPlaySilent() {
    std::lock_guard lock(mutex_);
    const int64_t now = clock_.MonotonicMs();
    // A sound whose end time has passed counts as over even with playing_ still set, so nothing
    // has to clear it.
    if (playing_ && now < endsMs_) {
        return false;
    }
    playing_ = false;  // the silent sound has no length: it is over as it starts
    played_.push_back({true, 0, now});
    return true;
}

std::vector<PlayedSound> FakeSoundPlayer::Played() const {
    std::lock_guard lock(mutex_);
    return played_;
}

bool FakeSoundPlayer::Playing() const {
    std::lock_guard lock(mutex_);
    return playing_ && clock_.MonotonicMs() < endsMs_;
}

}  // namespace miradel
