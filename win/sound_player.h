// The four sounds from the program's resources, played through one waveOut device kept open.
#pragma once

#include "win/windows_headers.h"

#include <array>
#include <cstdint>
#include <vector>

#include "game/types.h"

namespace retrax {

class SoundPlayer {
 public:
  SoundPlayer();
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Cuts a sound still playing and starts this one; silent when it or the device is missing.
  void playAsync(SoundId id);
  // As playAsync, then returns when the sound has been played (by the clock from when it was written, or
  // the device's done mark if that comes first), or at once when it could not start.
  void playSync(SoundId id);

 private:
  struct Pcm {
    SoundId id{};
    WAVEFORMATEX format{};
    std::vector<uint8_t> bytes;  // 16-bit samples, so every sound goes out in the device's one format
    DWORD durationMs = 0;
  };
  const Pcm* find(SoundId id) const;
  bool start(const Pcm& pcm);
  void stop();
  void release(WAVEHDR& header);

  std::vector<Pcm> sounds_;
  HWAVEOUT device_ = nullptr;
  WAVEFORMATEX deviceFormat_{};
  std::array<WAVEHDR, 4> headers_{};
  size_t current_ = 0;
  int64_t endsAt_ = 0;  // when the sound written last ends, in nowMs() milliseconds
  HANDLE done_ = nullptr;
};

}  // namespace retrax
