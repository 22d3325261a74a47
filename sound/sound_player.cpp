// Plays the game's four sounds from their in-memory WAV images, blocking or not; silent when it cannot.
#include "sound/sound_player.h"

#include "sound/audio_module_loader.h"
#include "sound/player_core.h"
#include "sound/sound_resources.h"

namespace retrax {

namespace {

class SilentSoundPlayer final : public SoundPlayer {
 public:
  void playAsync(SoundId) override {}
  void playSync(SoundId) override {}
};

}  // namespace

std::unique_ptr<SoundPlayer> makeAudioSoundPlayer() {
  return std::make_unique<CorePlayer>(PlayerParts{&findSoundResource, &loadAudioSinks, &systemClock()});
}

std::unique_ptr<SoundPlayer> makeSilentSoundPlayer() { return std::make_unique<SilentSoundPlayer>(); }

}  // namespace retrax
