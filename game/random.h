// Random sources for the figure generator: the C runtime's sequence in production, scripted ones in tests.
#pragma once

#include <cstdint>

namespace retrax {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // 0 to 32767, like rand().
  virtual int32_t next() = 0;
};

// The classic linear congruential rand(): the same sequence on every platform for a given seed.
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

}  // namespace retrax
