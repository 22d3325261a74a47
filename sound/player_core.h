// The player's logic, apart from any audio library: find, check, start, and for a blocking sound wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "sound/sound_player.h"
#include "sound/wav_reader.h"

namespace retrax {

// Where the sound last started is: still waiting for the output (a stream on its way), being played, or
// over (heard to its end, or given up).
enum class Progress { kPlacing, kPlaying, kOver };

// The audio outputs the player drives: the audio server through libpulse, a fake in tests. Neither call
// waits for the server.
class AudioSinks {
 public:
  virtual ~AudioSinks() = default;
  // Stops whatever plays, then starts `sound` from its first sample, or keeps it until the output is
  // ready. False when nothing started.
  virtual bool start(const WavImage& sound) = 0;
  // Called often while a blocking sound waits.
  virtual Progress progress() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::microseconds now() = 0;
  virtual void sleepFor(std::chrono::microseconds duration) = 0;
};

// The steady clock and a real sleep.
Clock& systemClock();

struct PlayerParts {
  std::function<std::span<const uint8_t>(int32_t id)> findResource;
  // Called once, at the first sound that can be played; null means there is no audio output.
  std::function<std::unique_ptr<AudioSinks>()> makeSinks;
  Clock* clock = nullptr;
};

// How long a blocking sound may outlast its own length when the output never reports its end.
inline constexpr std::chrono::microseconds kBlockingMargin{100'000};
// How long a blocking sound waits for an output still on its way (connecting, opening its stream): a server
// on a busy machine may take some hundreds of milliseconds.
inline constexpr std::chrono::microseconds kPlacingMargin{400'000};
// How often a blocking sound looks at the output.
inline constexpr std::chrono::microseconds kPollInterval{1'000};

class CorePlayer final : public SoundPlayer {
 public:
  explicit CorePlayer(PlayerParts parts);
  ~CorePlayer() override;
  void playAsync(SoundId id) override;
  void playSync(SoundId id) override;

 private:
  // The sound's length, or nothing when it did not start.
  std::optional<std::chrono::microseconds> start(SoundId id);

  PlayerParts parts_;
  std::unique_ptr<AudioSinks> sinks_;
  bool triedSinks_ = false;
};

}  // namespace retrax
