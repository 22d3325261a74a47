// Finds a sound's WAV image among the program's embedded resources by its integer resource id.
#pragma once

#include <cstdint>
#include <span>

namespace retrax {

// The image of the sound with this id (a SoundId), stored under the type name "sound" by its file name in
// kSounds, mapped for the life of the program; empty when there is none.
std::span<const uint8_t> findSoundResource(int32_t id);

}  // namespace retrax
