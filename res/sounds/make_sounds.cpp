// Synthesizes the game's four WAV images, byte for byte the same on every run: make_sounds OUTPUT_DIR.
//
// Only +, -, *, / and floor on doubles (the target is built without contracted multiply-adds), so the
// output depends on no maths library and no clock.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/tables.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// sin(2 pi cycles), from a Taylor polynomial on [-pi/2, pi/2] (error below 1e-9).
double sineOfCycles(double cycles) {
  double p = cycles - static_cast<double>(static_cast<int64_t>(cycles));
  if (p < 0) p += 1.0;
  double x = 2.0 * kPi * p;  // [0, 2 pi)
  if (x > kPi) x -= 2.0 * kPi;  // [-pi, pi]
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int k = 1; k <= 8; ++k) {
    term = -term * x2 / static_cast<double>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

// 0 at u = 0 rising smoothly to 1 at u = 1, so no sound starts or stops with a step.
double smoothStep(double u) {
  if (u <= 0) return 0;
  if (u >= 1) return 1;
  return u * u * (3.0 - 2.0 * u);
}

double seconds(int sample) { return static_cast<double>(sample) / kRate; }

// One note: harmonics with their weights, an attack, and a decay that reaches silence at `length`.
struct Note {
  double start;      // seconds
  double length;     // seconds until silent
  double frequency;  // Hz at the start
  double glide;      // frequency factor reached at the end (1 = steady)
  std::vector<double> harmonics;
  double attack;
};

void addNote(std::vector<double>& out, const Note& note, double level) {
  const int first = static_cast<int>(note.start * kRate);
  const int count = static_cast<int>(note.length * kRate);
  double phase = 0;
  for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
    const double t = seconds(i);
    const double u = t / note.length;
    const double rest = 1.0 - u;
    const double envelope = smoothStep(t / note.attack) * rest * rest;
    double value = 0;
    for (size_t h = 0; h < note.harmonics.size(); ++h) {
      value += note.harmonics[h] * sineOfCycles(phase * static_cast<double>(h + 1));
    }
    out[first + i] += level * envelope * value;
    phase += note.frequency * (1.0 + (note.glide - 1.0) * u) / kRate;
    if (phase >= 1.0) phase -= 1.0;  // whole cycles change no harmonic; small phases keep precision
  }
}

// Scales to the given peak and fades both ends over `fade` seconds.
void finish(std::vector<double>& wave, double peak, double fade) {
  double most = 0;
  for (double v : wave) most = v > most ? v : (-v > most ? -v : most);
  const int n = static_cast<int>(wave.size());
  for (int i = 0; i < n; ++i) {
    const double edge = smoothStep(seconds(i) / fade) * smoothStep(seconds(n - 1 - i) / fade);
    wave[i] = wave[i] / most * peak * edge;
  }
}

int roundToInt(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

// A short soft tick: a high sine with a little octave, 3 ms in and decaying to nothing.
std::vector<double> strokeWave() {
  std::vector<double> wave(861, 0.0);
  addNote(wave, {0.0, seconds(861), 1174.66, 1.0, {1.0, 0.2}, 0.003}, 1.0);
  finish(wave, 0.32, 0.002);
  return wave;
}

// A dull low buzz: odd harmonics of G2 rolled off early, held for a quarter second.
std::vector<double> missWave() {
  std::vector<double> wave(5513, 0.0);
  const int n = static_cast<int>(wave.size());
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double value = 0;
    for (int k = 1; k <= 15; k += 2) {
      const double rolloff = 1.0 / (1.0 + (k / 3.0) * (k / 3.0));
      value += rolloff / k * sineOfCycles(phase * k);
    }
    wave[i] = value;
    phase += 98.0 / kRate;
    if (phase >= 1.0) phase -= 1.0;
  }
  finish(wave, 0.3, 0.012);
  return wave;
}

// A bright rising arpeggio C5 E5 G5 C6, the last note ringing on.
std::vector<double> winWave() {
  std::vector<double> wave(22926, 0.0);
  const std::vector<double> bell{1.0, 0.35, 0.12};
  const double total = seconds(22926);
  addNote(wave, {0.00, 0.45, 523.25, 1.0, bell, 0.004}, 1.0);
  addNote(wave, {0.13, 0.45, 659.26, 1.0, bell, 0.004}, 1.0);
  addNote(wave, {0.26, 0.45, 783.99, 1.0, bell, 0.004}, 1.0);
  addNote(wave, {0.39, total - 0.39, 1046.50, 1.0, bell, 0.004}, 1.1);
  finish(wave, 0.4, 0.004);
  return wave;
}

// A falling figure G4 E-flat4 C4, then a low G3 that sags a semitone as it fades.
std::vector<double> lossWave() {
  std::vector<double> wave(22052, 0.0);
  const std::vector<double> soft{1.0, 0.0, 0.11, 0.0, 0.04};
  const double total = seconds(22052);
  addNote(wave, {0.00, 0.30, 392.00, 1.0, soft, 0.008}, 1.0);
  addNote(wave, {0.17, 0.30, 311.13, 1.0, soft, 0.008}, 1.0);
  addNote(wave, {0.34, 0.30, 261.63, 1.0, soft, 0.008}, 1.0);
  addNote(wave, {0.51, total - 0.51, 196.00, 0.944, soft, 0.008}, 1.2);
  finish(wave, 0.4, 0.004);
  return wave;
}

// --- RIFF writing

void put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void putChunk(std::string& out, std::string_view id, const std::string& payload) {
  out.append(id);
  put32(out, static_cast<uint32_t>(payload.size()));
  out.append(payload);
  if (payload.size() % 2 != 0) out.push_back('\0');
}
// Text padded with NULs to exactly `size` bytes (at least one NUL).
std::string paddedText(std::string_view text, size_t size) {
  std::string s(text.substr(0, size - 1));
  s.resize(size, '\0');
  return s;
}

struct SoundFile {
  retrax::SoundId id;  // its file name is the one kSounds gives it
  const char* title;
  int bits;
  size_t totalBytes;  // the whole image, trailing metadata included
  bool trailer;       // LIST and DISP after the data
  std::vector<double> wave;
};

std::string fileName(const SoundFile& sound) {
  const retrax::SoundInfo* info = retrax::soundInfo(sound.id);
  return info ? std::string(info->file) : std::to_string(static_cast<int>(sound.id)) + ".wav";
}

std::string wavImage(const SoundFile& sound) {
  std::string samples;
  for (double v : sound.wave) {
    if (sound.bits == 8) {
      const int s = roundToInt(128.0 + 127.0 * v);
      samples.push_back(static_cast<char>(s < 0 ? 0 : (s > 255 ? 255 : s)));
    } else {
      const int s = roundToInt(32767.0 * v);
      put16(samples, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(s))));
    }
  }
  const uint32_t blockAlign = static_cast<uint32_t>(sound.bits / 8);
  std::string fmt;
  put16(fmt, 1);  // PCM
  put16(fmt, 1);  // mono
  put32(fmt, kRate);
  put32(fmt, kRate * blockAlign);
  put16(fmt, blockAlign);
  put16(fmt, static_cast<uint32_t>(sound.bits));
  put16(fmt, 0);  // no extra format bytes
  std::string fact;
  put32(fact, static_cast<uint32_t>(sound.wave.size()));

  std::string body = "WAVE";
  putChunk(body, "fmt ", fmt);
  putChunk(body, "fact", fact);
  putChunk(body, "data", samples);
  if (sound.trailer) {
    // DISP: clipboard text (format 1) naming the sound; LIST INFO: title, then a comment that fills
    // the image to its size.
    std::string disp;
    put32(disp, 1);
    disp += paddedText(sound.title, 8);
    std::string info = "INFO";
    putChunk(info, "INAM", paddedText(sound.title, 8));
    // RIFF header, body so far, LIST header and INFO, ICMT header, DISP header and text.
    const size_t used = 8 + body.size() + 8 + info.size() + 8 + 8 + disp.size();
    if (used + 2 > sound.totalBytes) {
      std::fprintf(stderr, "%s: no room for its metadata\n", fileName(sound).c_str());
      std::exit(1);
    }
    const size_t comment = sound.totalBytes - used;
    putChunk(info, "ICMT", paddedText("RETRAX sound effect", comment));
    putChunk(body, "LIST", info);
    putChunk(body, "DISP", disp);
  }
  std::string image = "RIFF";
  put32(image, static_cast<uint32_t>(body.size()));
  image += body;
  if (image.size() != sound.totalBytes) {
    std::fprintf(stderr, "%s: %zu bytes instead of %zu\n", fileName(sound).c_str(), image.size(), sound.totalBytes);
    std::exit(1);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::vector<SoundFile> sounds{
      {retrax::SoundId::Stroke, "Stroke", 8, 920, false, strokeWave()},
      {retrax::SoundId::Miss, "Miss", 16, 13126, true, missWave()},
      {retrax::SoundId::Win, "Win", 8, 23060, true, winWave()},
      {retrax::SoundId::Loss, "Loss", 8, 24018, true, lossWave()},
  };
  for (const SoundFile& sound : sounds) {
    const std::string path = std::string(argv[1]) + "/" + fileName(sound);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string image = wavImage(sound);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
