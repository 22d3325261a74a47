// Feeds arbitrary bytes to the WAV reader: it must refuse or accept without reading out of bounds, and what
// it accepts must lie inside the input and be playable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sound/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);
  const std::optional<retrax::WavImage> wav = retrax::parseWav(image);
  if (!wav) return 0;
  const bool inside = wav->samples.data() >= data && wav->samples.data() + wav->samples.size() <= data + size &&
                      wav->dataOffset == static_cast<size_t>(wav->samples.data() - data);
  const bool playable = (wav->channels == 1 || wav->channels == 2) && wav->sampleRate > 0 &&
                        (wav->bitsPerSample == 8 || wav->bitsPerSample == 16) &&
                        wav->blockAlign == wav->channels * wav->bitsPerSample / 8 &&
                        wav->samples.size() % wav->blockAlign == 0 && wav->durationMicroseconds() >= 0;
  if (!inside || !playable) std::abort();
  // Touch every sample byte, so a wrong span shows up under the address sanitizer.
  unsigned sum = 0;
  for (uint8_t b : wav->samples) sum += b;
  return sum == 0xFFFFFFFFu ? 1 : 0;
}
