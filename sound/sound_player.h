// Plays the game's four sounds from their in-memory WAV images, blocking or not; silent when it cannot.
#pragma once

#include <memory>

#include "game/types.h"

namespace retrax {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts the sound and returns at once; a sound still playing is stopped.
  virtual void playAsync(SoundId id) = 0;
  // Returns when the sound has ended, or at once when it cannot play.
  virtual void playSync(SoundId id) = 0;
};

// The desktop's audio server (PulseAudio or PipeWire), in a module loaded at the first sound that can play.
std::unique_ptr<SoundPlayer> makeAudioSoundPlayer();
// For tests and for running without sound.
std::unique_ptr<SoundPlayer> makeSilentSoundPlayer();

}  // namespace retrax
