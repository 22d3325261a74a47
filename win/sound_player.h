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

  // Cuts whatever plays and starts the sound; silent when it or the device is missing.
  void playAsync(SoundId id);
  // As playAsync, then returns when the device has played its last sample, or at once when it could not
  // start.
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
  void release();

  std::vector<Pcm> sounds_;
  HWAVEOUT device_ = nullptr;
  WAVEFORMATEX deviceFormat_{};
  WAVEHDR header_{};
  bool prepared_ = false;
  HANDLE done_ = nullptr;
};

}  // namespace retrax
