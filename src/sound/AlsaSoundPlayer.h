#pragma once
// Sound through ALSA's default device (which reaches PipeWire or PulseAudio where they run),
// written on a thread of its own so that no caller waits for the device. Without a device the
// sound still lasts its duration (the run keeps its pace) and DeviceNote says why nothing is
// heard.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "sound/SoundImage.h"
#include "sound/SoundPlayer.h"

namespace miradel {

class AlsaSoundPlayer final : public SoundPlayer {
  public:
    explicit AlsaSoundPlayer(std::string device = "default");
    ~AlsaSoundPlayer() override;
    AlsaSoundPlayer(const AlsaSoundPlayer&) = delete;
    AlsaSoundPlayer& operator=(const AlsaSoundPlayer&) = delete;

    bool Play(const std::vector<uint8_t>& image) override;
    void Stop() override;
    bool TryPlaySilent() override;
    std::string DeviceNote() const override;

  private:
    void Run();
    // Plays `sound` to its end or until cut; false when the device cannot take it.
    bool Write(const DecodedSound& sound, std::unique_lock<std::mutex>& lock);
    void WaitOut(const DecodedSound& sound, std::unique_lock<std::mutex>& lock);

    const std::string device_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<const DecodedSound> next_;
    uint64_t generation_ = 0;  // grows with every Play and Stop: the sound in hand is cut
    bool busy_ = false;
    bool quit_ = false;
    std::string note_;
    std::thread thread_;
};

}  // namespace miradel
