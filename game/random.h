// Random sources for the figure generator: a permuted congruential generator in production, the C runtime's
// classic sequence and scripted ones in tests.
#pragma once

#include <cstdint>

namespace retrax {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // 0 to 32767, like rand().
  virtual int32_t next() = 0;
};

// The classic linear congruential rand(): the same sequence on every platform for a given seed. Its low
// bits are poor (value % 8 repeats every 2^19 draws), so it only stands in where tests want a fixed sequence.
class CRand final : public RandomSource {
 public:
  explicit CRand(uint32_t seed = 1) : state_(seed) {}
  void seed(uint32_t seed) { state_ = seed; }
  int32_t next() override {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state_;
};

// PCG32 (XSH RR): every bit of its output is good, so value % 8 draws a fresh direction each time and a
// window that rejects most walks still sees new figures. The top 15 bits keep rand()'s range.
class PcgRandom final : public RandomSource {
 public:
  explicit PcgRandom(uint64_t seed = 1) {
    next32();
    state_ += seed;
    next32();
  }
  int32_t next() override { return static_cast<int32_t>(next32() >> 17); }

 private:
  uint32_t next32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ull + kIncrement;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
  }

  static constexpr uint64_t kIncrement = 1442695040888963407ull;
  uint64_t state_ = 0;
};

}  // namespace retrax
