// Reads an in-memory RIFF WAVE image: the PCM format and where its samples lie; refuses anything else.
#include "sound/wav_reader.h"

#include <cstring>

namespace retrax {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kMaxSampleRate = 384'000;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
bool tagIs(const uint8_t* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

std::optional<WavImage> parseWav(std::span<const uint8_t> image) {
  if (image.size() < 12 || !tagIs(image.data(), "RIFF") || !tagIs(image.data() + 8, "WAVE")) {
    return std::nullopt;
  }
  // Sizes are 32-bit; all arithmetic on them is 64-bit so nothing wraps.
  const uint64_t riffEnd = 8 + static_cast<uint64_t>(le32(image.data() + 4));
  if (riffEnd < 12 || riffEnd > image.size()) return std::nullopt;  // truncated
  const size_t end = static_cast<size_t>(riffEnd);

  WavImage wav;
  bool haveFormat = false;
  bool haveData = false;
  uint16_t formatTag = 0;
  size_t pos = 12;
  while (pos < end) {
    if (end - pos < 8) return std::nullopt;
    const uint8_t* header = image.data() + pos;
    const uint64_t size = le32(header + 4);
    const size_t body = pos + 8;
    if (size > end - body) return std::nullopt;  // runs past the end
    const uint8_t* p = image.data() + body;
    if (tagIs(header, "fmt ")) {
      if (haveFormat || size < 16) return std::nullopt;
      haveFormat = true;
      formatTag = le16(p);
      wav.channels = le16(p + 2);
      wav.sampleRate = le32(p + 4);
      wav.blockAlign = le16(p + 12);
      wav.bitsPerSample = le16(p + 14);
    } else if (tagIs(header, "fact")) {
      if (wav.factSampleCount || size < 4) return std::nullopt;
      wav.factSampleCount = le32(p);
    } else if (tagIs(header, "data")) {
      if (haveData) return std::nullopt;
      haveData = true;
      wav.dataOffset = body;
      wav.samples = image.subspan(body, static_cast<size_t>(size));
    }
    // Odd-sized chunks carry a pad byte, which the last chunk may leave out.
    pos = body + static_cast<size_t>(size) + static_cast<size_t>(size & 1);
  }

  if (!haveFormat || !haveData || formatTag != kFormatPcm) return std::nullopt;
  if (wav.channels < 1 || wav.channels > 2) return std::nullopt;
  if (wav.sampleRate == 0 || wav.sampleRate > kMaxSampleRate) return std::nullopt;
  if (wav.bitsPerSample != 8 && wav.bitsPerSample != 16) return std::nullopt;
  if (wav.blockAlign != wav.channels * (wav.bitsPerSample / 8)) return std::nullopt;
  if (wav.samples.size() % wav.blockAlign != 0) return std::nullopt;
  return wav;
}

}  // namespace retrax
