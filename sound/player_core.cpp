// The player's logic, apart from any audio library: find, check, start, and for a blocking sound wait.
#include "sound/player_core.h"

#include <algorithm>
#include <thread>

namespace retrax {

namespace {

class SystemClock final : public Clock {
 public:
  std::chrono::microseconds now() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  void sleepFor(std::chrono::microseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

CorePlayer::CorePlayer(PlayerParts parts) : parts_(std::move(parts)) {}

CorePlayer::~CorePlayer() = default;

std::optional<std::chrono::microseconds> CorePlayer::start(SoundId id) {
  const std::optional<WavImage> sound = parseWav(parts_.findResource(static_cast<int32_t>(id)));
  if (!sound || sound->samples.empty()) return std::nullopt;
  // The audio stack costs start-up time and memory, so it comes only with the first sound.
  if (!triedSinks_) {
    triedSinks_ = true;
    sinks_ = parts_.makeSinks();
  }
  if (!sinks_ || !sinks_->start(*sound)) return std::nullopt;
  return std::chrono::microseconds(sound->durationMicroseconds());
}

void CorePlayer::playAsync(SoundId id) { start(id); }

void CorePlayer::playSync(SoundId id) {
  const std::optional<std::chrono::microseconds> length = start(id);
  if (!length) return;
  // The output's own thread reports the end; this thread only sleeps, so input stays queued. A sound whose
  // output is still on its way is waited for a little; once it plays, no sound is over before its length
  // has passed (the server's clock runs a few milliseconds ahead at a stream's start, which would hurry a
  // run of short sounds), and one whose end is never reported holds the game no longer than its length and
  // a margin.
  Clock& clock = *parts_.clock;
  std::chrono::microseconds now = clock.now();
  const std::chrono::microseconds giveUp = now + kPlacingMargin;
  Progress progress = Progress::kPlacing;
  while ((progress = sinks_->progress()) == Progress::kPlacing) {
    if (now >= giveUp) return;
    clock.sleepFor(kPollInterval);
    now = clock.now();
  }
  const std::chrono::microseconds ends = now + *length;
  const std::chrono::microseconds deadline = ends + kBlockingMargin;
  for (;;) {
    if (now >= deadline || (now >= ends && progress == Progress::kOver)) break;
    clock.sleepFor(now < ends ? std::min(kPollInterval, ends - now) : kPollInterval);
    now = clock.now();
    progress = sinks_->progress();
  }
}

}  // namespace retrax
