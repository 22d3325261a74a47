// The WAV reader on the game's own images and on damaged or unsupported ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/wav_reader.h"

namespace retrax {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds the path from RETRAX_SOUNDS_DIR; a file that cannot be opened yields an empty image,
// which the size assertions in the callers then reject.
Bytes readFile(const std::string& name) {
  std::ifstream in(std::string(RETRAX_SOUNDS_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Writes the low 16 bits of v little-endian, low byte first: 0x1234 becomes 0x34, 0x12.
void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Writes the low half first, then the high half, so 22050 (0x5622) becomes 22 56 00 00.
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A "fmt " payload: tag, channels, rate, block align, bits (byte rate follows from them).
Bytes fmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t align, uint32_t bits) {
  // Yields the 16-byte PCM layout: tag, channels, rate, byte rate, block align, bits. The byte
  // rate is computed as rate × align, so kMono8 stores 22050.
  Bytes b;
  put16(b, tag);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * align);
  put16(b, align);
  put16(b, bits);
  return b;
}

// One chunk for riff(): its four-character id, its payload, and optionally a size field that
// differs from the payload's real length.
struct Chunk {
  std::string id;
  Bytes payload;
  int64_t declaredSize = -1;  // the size field when it lies
};

// Builds an image from the form tag and then each chunk as id, size and payload. For example,
// kMono8 followed by four data bytes gives a 40-byte body (4 + 24 + 12) and a 48-byte image.
Bytes riff(const std::vector<Chunk>& chunks, std::string tag = "RIFF", std::string form = "WAVE",
           int64_t declaredRiffSize = -1) {
  Bytes body(form.begin(), form.end());
  for (const Chunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    // A negative declaredSize means the real payload length is used, so only the cases that set it
    // get a false size.
    put32(body, static_cast<uint32_t>(c.declaredSize >= 0 ? c.declaredSize : c.payload.size()));
    body.insert(body.end(), c.payload.begin(), c.payload.end());
    // Chunks start at even offsets, so an odd payload is followed by one zero byte that its size
    // field does not count.
    if (c.payload.size() % 2 != 0) body.push_back(0);
  }
  Bytes image(tag.begin(), tag.end());
  // The RIFF size covers the form tag and the chunks but not this 8-byte tag-and-size header.
  put32(image, static_cast<uint32_t>(declaredRiffSize >= 0 ? declaredRiffSize : body.size()));
  image.insert(image.end(), body.begin(), body.end());
  return image;
}

// PCM tag 1, mono, 22050 Hz, 1-byte frames of 8 bits.
const Bytes kMono8 = fmt(1, 1, 22050, 1, 8);
// Unsigned 8-bit samples, where 0x80 is the zero level.
const Bytes kFourSamples{0x80, 0x90, 0x70, 0x80};

// The parser gets a span over b, and the samples it returns point into b (checked below), so b
// must outlive the result.
std::optional<WavImage> parse(const Bytes& b) { return parseWav(std::span(b.data(), b.size())); }

// --- the game's sounds

struct SoundFileCase {
  const char* file;
  uint16_t bits;
  size_t sampleBytes;
  size_t totalBytes;
  int64_t approxMs;
};

TEST(WavReader, ReadsTheGameSounds) {
  // sampleBytes is the data chunk's length and totalBytes the file's; stroke's 861 one-byte frames
  // at 22050 Hz last about 39 ms.
  const SoundFileCase cases[] = {
      {"stroke.wav", 8, 861, 920, 39},
      {"miss.wav", 16, 11026, 13126, 250},
      {"win.wav", 8, 22926, 23060, 1040},
      {"loss.wav", 8, 22052, 24018, 1000},
  };
  for (const SoundFileCase& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes image = readFile(c.file);
    ASSERT_EQ(image.size(), c.totalBytes);
    const std::optional<WavImage> wav = parse(image);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->sampleRate, 22050u);
    EXPECT_EQ(wav->bitsPerSample, c.bits);
    EXPECT_EQ(wav->blockAlign, c.bits / 8);
    EXPECT_EQ(wav->dataOffset, 58u);  // RIFF header, 18-byte "fmt ", "fact", "data" header
    EXPECT_EQ(wav->samples.size(), c.sampleBytes);
    // The samples are a view into the image, not a copy.
    EXPECT_EQ(wav->samples.data(), image.data() + 58);
    // The count is in frames: miss's 11026 bytes at 16 bits give 5513.
    EXPECT_EQ(wav->factSampleCount, c.sampleBytes / (c.bits / 8));
    EXPECT_NEAR(wav->durationMicroseconds() / 1000, c.approxMs, 1);
  }
}

// --- images made up for the reader

TEST(WavReader, FindsChunksWhereverTheyStand) {
  const Chunk data{"data", kFourSamples};
  const Chunk format{"fmt ", kMono8};
  const Chunk oddJunk{"junk", Bytes{1, 2, 3}};  // odd: followed by a pad byte
  const Chunk list{"LIST", Bytes{'I', 'N', 'F', 'O'}};
  // Chunks come both before and after data, padded junk sits at either end, and a fact chunk
  // appears in one order; every order must yield the same four samples.
  const std::vector<std::vector<Chunk>> orders{
      {format, data},
      {data, format},
      {oddJunk, format, list, data, oddJunk},
      {format, {"fact", Bytes{4, 0, 0, 0}}, oddJunk, data},
  };
  for (const auto& chunks : orders) {
    const Bytes image = riff(chunks);
    const std::optional<WavImage> wav = parse(image);
    ASSERT_TRUE(wav);
    EXPECT_EQ(Bytes(wav->samples.begin(), wav->samples.end()), kFourSamples);
    // Four one-byte frames.
    EXPECT_EQ(wav->frameCount(), 4u);
  }
}

TEST(WavReader, AcceptsAMissingFinalPadAndIgnoresBytesAfterTheImage) {
  // The 3-byte data chunk ends the image with a pad byte, so removing it leaves the image one byte
  // short of its declared size.
  Bytes odd = riff({{"fmt ", kMono8}, {"data", Bytes{0x80, 0x81, 0x82}}});
  odd.pop_back();  // the pad byte
  // Only the low byte of the RIFF size changes, from 40 to 39, so that the size again matches the
  // 47-byte image.
  odd[4] -= 1;     // and the RIFF size without it
  ASSERT_TRUE(parse(odd));
  EXPECT_EQ(parse(odd)->samples.size(), 3u);

  Bytes trailing = riff({{"fmt ", kMono8}, {"data", kFourSamples}});
  // These bytes lie beyond the RIFF size, so their absurd size field is never read.
  trailing.insert(trailing.end(), {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_TRUE(parse(trailing));
}

struct Damaged {
  const char* what;
  Bytes image;
};

TEST(WavReader, RefusesDamagedAndUnsupportedImages) {
  const Chunk data{"data", kFourSamples};
  const Chunk format{"fmt ", kMono8};
  const Bytes good = riff({format, data});
  Bytes overlong = good;
  // The low byte of the RIFF size goes from 40 to 41.
  overlong[4] += 1;  // RIFF size one past the image

  // "header only" keeps 11 of the 12 bytes that hold the tag, size and form. In 32-bit arithmetic,
  // 8 + 0xFFFFFFF8 wraps to zero, which brings the wrapping chunk back to its own start.
  const Damaged cases[] = {
      {"empty", {}},
      {"header only", Bytes(good.begin(), good.begin() + 11)},
      {"wrong RIFF tag", riff({format, data}, "RIFX")},
      {"wrong form", riff({format, data}, "RIFF", "AVI ")},
      {"RIFF size past the image", overlong},
      {"RIFF size below the form tag", riff({format, data}, "RIFF", "WAVE", 2)},
      {"RIFF size 0xFFFFFFFF", riff({format, data}, "RIFF", "WAVE", 0xFFFFFFFF)},
      {"chunk past the end", riff({format, {"data", kFourSamples, 5}})},
      {"chunk size 0xFFFFFFFF", riff({format, {"data", kFourSamples, 0xFFFFFFFF}})},
      {"chunk size wrapping to the start", riff({format, {"data", kFourSamples, 0xFFFFFFF8}})},
      {"unknown chunk past the end", riff({format, data, {"LIST", Bytes{}, 0x7FFFFFFF}})},
      {"partial chunk header at the end", riff({format, data, {"ab", Bytes{}}})},
      {"missing fmt", riff({data})},
      {"missing data", riff({format})},
      {"nothing but junk", riff({{"junk", Bytes(8, 0)}})},
      {"fmt too short", riff({{"fmt ", Bytes(kMono8.begin(), kMono8.begin() + 14)}, data})},
      {"two fmt chunks", riff({format, format, data})},
      {"two data chunks", riff({format, data, data})},
      {"fact too short", riff({format, {"fact", Bytes{1, 0}}, data})},
      {"zero channels", riff({{"fmt ", fmt(1, 0, 22050, 1, 8)}, data})},
      {"three channels", riff({{"fmt ", fmt(1, 3, 22050, 3, 8)}, {"data", Bytes(6, 0x80)}})},
      {"zero rate", riff({{"fmt ", fmt(1, 1, 0, 1, 8)}, data})},
      {"absurd rate", riff({{"fmt ", fmt(1, 1, 0xFFFFFFFF, 1, 8)}, data})},
      {"float samples", riff({{"fmt ", fmt(3, 1, 22050, 4, 32)}, data})},
      {"ADPCM", riff({{"fmt ", fmt(2, 1, 22050, 256, 4)}, data})},
      {"extensible", riff({{"fmt ", fmt(0xFFFE, 1, 22050, 2, 16)}, data})},
      {"24-bit", riff({{"fmt ", fmt(1, 1, 22050, 3, 24)}, {"data", Bytes(6, 0)}})},
      {"12-bit", riff({{"fmt ", fmt(1, 1, 22050, 2, 12)}, data})},
      {"zero bits", riff({{"fmt ", fmt(1, 1, 22050, 0, 0)}, data})},
      {"block align not the frame size", riff({{"fmt ", fmt(1, 1, 22050, 2, 8)}, data})},
      {"zero block align", riff({{"fmt ", fmt(1, 1, 22050, 0, 16)}, data})},
      {"data not whole frames", riff({{"fmt ", fmt(1, 1, 22050, 2, 16)}, {"data", Bytes{1, 2, 3}}})},
      {"stereo data not whole frames", riff({{"fmt ", fmt(1, 2, 22050, 4, 16)}, {"data", Bytes(6, 0)}})},
  };
  // Every case must be refused; the message names the case that was not.
  for (const Damaged& c : cases) {
    EXPECT_FALSE(parse(c.image)) << c.what;
  }
}

// Every cut of each sound: as it stands (the RIFF size then says more than there is) and with the RIFF size
// made to fit the cut, so that the walk over the chunks meets the cut itself.
TEST(WavReader, NeverReadsPastACutImage) {
  for (const char* file : {"stroke.wav", "miss.wav", "win.wav", "loss.wav"}) {
    const Bytes image = readFile(file);
    ASSERT_FALSE(image.empty()) << file;
    const std::optional<WavImage> whole = parse(image);
    ASSERT_TRUE(whole);
    // This is where the data chunk ends. For stroke it is 58 + 861 = 919, one byte short of the
    // file, because of the pad byte.
    const size_t dataEnd = whole->dataOffset + whole->samples.size();
    for (size_t length = 0; length < image.size(); ++length) {
      // Exact-size copies, so the sanitizers see a read past the end.
      Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
      // Without the size fix, the RIFF size still claims the whole file, so every cut must be
      // refused.
      ASSERT_FALSE(parse(cut)) << file << " cut to " << length;
      if (length < 8) continue;
      // The cut's own length, less the 8-byte header, is written little-endian into the RIFF size
      // field.
      const uint32_t fitted = static_cast<uint32_t>(length - 8);
      for (int i = 0; i < 4; ++i) cut[4 + i] = static_cast<uint8_t>(fitted >> (8 * i));
      const std::optional<WavImage> wav = parse(cut);
      // Only a cut between whole chunks after the data leaves a playable image.
      if (wav) {
        // For example, stroke cut to 919 loses only its final pad byte, which is accepted as in
        // the missing-pad test.
        EXPECT_GE(length, dataEnd) << file << " cut to " << length;
        EXPECT_EQ(wav->samples.size(), whole->samples.size());
      }
    }
  }
}

}  // namespace
}  // namespace retrax
