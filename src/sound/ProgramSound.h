#pragma once
// The sound device a program offers its office: ALSA's default device, or none when
// MIRADEL_SOUND=none (the office then times its sounds without playing them, as for a demo
// on a machine without sound).

#include <memory>

#include "sound/SoundPlayer.h"

namespace miradel {

std::unique_ptr<SoundPlayer> ProgramSoundPlayer();

}  // namespace miradel
