// Reads an in-memory RIFF WAVE image: the PCM format and where its samples lie; refuses anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace retrax {

struct WavImage {
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
  uint16_t blockAlign = 0;     // bytes per frame
  std::optional<uint32_t> factSampleCount;  // as the "fact" chunk says; playback goes by the data
  size_t dataOffset = 0;  // of the sample bytes within the image
  std::span<const uint8_t> samples;

  uint32_t frameCount() const { return static_cast<uint32_t>(samples.size() / blockAlign); }
  int64_t durationMicroseconds() const {
    return static_cast<int64_t>(frameCount()) * 1'000'000 / sampleRate;
  }
};

// Finds "fmt ", "fact" and "data" wherever they stand and skips every other chunk. Refuses (nullopt) a
// truncated or damaged image and any format other than 8- or 16-bit PCM with 1 or 2 channels. Never reads
// outside `image`; the result points into it.
std::optional<WavImage> parseWav(std::span<const uint8_t> image);

}  // namespace retrax
