// Finds a sound's WAV image among the program's embedded resources by its integer resource id.
#pragma once

#include <cstdint>
#include <span>

namespace retrax {

// The image stored under the type name "sound" with this id, mapped for the life of the program; empty
// when there is none.
std::span<const uint8_t> findSoundResource(int32_t id);

}  // namespace retrax
