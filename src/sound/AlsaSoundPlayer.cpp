#include "sound/AlsaSoundPlayer.h"

#include <alsa/asoundlib.h>

#include <chrono>

namespace miradel {

namespace {

// The latency asked of the device, and the piece written at once: short enough that a stop
// cuts the sound within a tenth of a second.
constexpr unsigned kLatencyUs = 200000;
constexpr int kPiecesPerSecond = 20;

std::string DeviceNoteFor(int error) {
    return std::string("Звуковое устройство недоступно: ") + snd_strerror(error);
}

// ALSA's library prints its own errors on stderr; the player reports them through DeviceNote.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

AlsaSoundPlayer::AlsaSoundPlayer(std::string device) : device_(std::move(device)) {
    static const bool quiet = [] { return snd_lib_error_set_handler(&QuietAlsaErrors) == 0; }();
    (void)quiet;
    thread_ = std::thread([this] { Run(); });
}

AlsaSoundPlayer::~AlsaSoundPlayer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        ++generation_;
    }
    wake_.notify_all();
    thread_.join();
}

bool AlsaSoundPlayer::Play(const std::vector<uint8_t>& image) {
    auto sound = DecodeSound(image);
    if (!sound) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        next_ = std::make_shared<const DecodedSound>(std::move(*sound));
        busy_ = true;  // from now on, not only once the thread takes it
        ++generation_;
    }
    wake_.notify_all();
    return true;
}

void AlsaSoundPlayer::Stop() {
    {
        std::lock_guard lock(mutex_);
        next_.reset();
        ++generation_;
    }
    wake_.notify_all();
}

bool AlsaSoundPlayer::TryPlaySilent() {
    std::lock_guard lock(mutex_);
    return !busy_;  // the silent sound has no length: started on a free device, it is done
}

std::string AlsaSoundPlayer::DeviceNote() const {
    std::lock_guard lock(mutex_);
    return note_;
}

void AlsaSoundPlayer::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return quit_ || next_ != nullptr || busy_; });
        if (quit_) {
            return;
        }
        const std::shared_ptr<const DecodedSound> sound = std::move(next_);
        if (!sound) {
            busy_ = false;  // stopped before it began
            continue;
        }
        if (!Write(*sound, lock)) {
            WaitOut(*sound, lock);
        }
        if (next_ == nullptr) {
            busy_ = false;
        }
    }
}

bool AlsaSoundPlayer::Write(const DecodedSound& sound, std::unique_lock<std::mutex>& lock) {
    const uint64_t generation = generation_;
    lock.unlock();
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so a device another program holds fails at once.
    int error = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error == 0) {
        error = snd_pcm_nonblock(pcm, 0);
    }
    if (error == 0) {
        error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                   static_cast<unsigned>(sound.channels),
                                   static_cast<unsigned>(sound.sampleRate), 1, kLatencyUs);
    }
    const int64_t piece = std::max<int64_t>(1, sound.sampleRate / kPiecesPerSecond);
    int64_t at = 0;
    bool cut = false;
    while (error == 0 && at < sound.Frames()) {
        {
            std::lock_guard check(mutex_);
            cut = generation_ != generation;
        }
        if (cut) {
            snd_pcm_drop(pcm);
            break;
        }
        const int64_t frames = std::min(piece, sound.Frames() - at);
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, sound.samples.data() + at * sound.channels,
                                                   static_cast<snd_pcm_uframes_t>(frames));
        if (written < 0) {
            written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
            if (written < 0) {
                error = static_cast<int>(written);
            }
            continue;
        }
        at += written;
    }
    if (error == 0 && !cut) {
        snd_pcm_drain(pcm);
    }
    if (pcm != nullptr) {
        snd_pcm_close(pcm);
    }
    lock.lock();
    note_ = error == 0 ? std::string() : DeviceNoteFor(error);
    return error == 0;
}

void AlsaSoundPlayer::WaitOut(const DecodedSound& sound, std::unique_lock<std::mutex>& lock) {
    // No device: the sound lasts its time all the same, until cut.
    const uint64_t generation = generation_;
    wake_.wait_for(lock, std::chrono::milliseconds(sound.DurationMs()),
                   [&] { return quit_ || generation_ != generation; });
}

}  // namespace miradel
