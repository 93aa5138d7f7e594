/*
 * Picks the program's sound device: no player when MIRADEL_SOUND is exactly "none", otherwise an
 * ALSA player on the default device.
 */
#include "sound/ProgramSound.h"

#include <cstdlib>
#include <string_view>

#include "sound/AlsaSoundPlayer.h"

namespace miradel {

std::unique_ptr<SoundPlayer> ProgramSoundPlayer() {
    const char* choice = std::getenv("MIRADEL_SOUND");
    if (choice != nullptr && std::string_view(choice) == "none") {
        return nullptr;
    }
    return std::make_unique<AlsaSoundPlayer>();
}

}  // namespace miradel
