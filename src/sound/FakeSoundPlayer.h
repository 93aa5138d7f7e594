#pragma once
// A sound device that plays nothing aloud: each sound lasts its real duration on the office's
// clock (virtual in tests and the day simulator), and what was played is recorded.

#include <mutex>

#include "common/Clock.h"
#include "sound/SoundPlayer.h"

namespace miradel {

struct PlayedSound {
    bool silent = false;  // the silent sound
    int64_t durationMs = 0;
    int64_t startedMs = 0;  // on the clock's monotonic time

    friend bool operator==(const PlayedSound&, const PlayedSound&) = default;
};

class FakeSoundPlayer final : public SoundPlayer {
  public:
    explicit FakeSoundPlayer(const Clock& clock) : clock_(clock) {}

    bool Play(const std::vector<uint8_t>& image) override;
    void Stop() override;
    bool TryPlaySilent() override;
    std::string DeviceNote() const override { return {}; }

    std::vector<PlayedSound> Played() const;
    bool Playing() const;

  private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    int64_t endsMs_ = 0;
    bool playing_ = false;
    std::vector<PlayedSound> played_;
};

}  // namespace miradel
