// The mapping between logical and device pixels that every backend shares.
#include "draw/backend.h"

#include <algorithm>
#include <cmath>

namespace retrax {

int32_t Backend::toDevice(int32_t logical) const {
  const double s = scale();
  if (s == 1.0) return logical;
  // Wild coordinates stay wild without leaving int's range.
  return static_cast<int32_t>(std::clamp(std::floor(logical * s + 0.5), -1e9, 1e9));
}

Rect Backend::toDevice(const Rect& logical) const {
  return Rect{toDevice(logical.left), toDevice(logical.top), toDevice(logical.right), toDevice(logical.bottom)};
}

int32_t Backend::toLogical(int32_t device) const {
  const double s = scale();
  if (s == 1.0) return device;
  constexpr int32_t kFar = 100'000'000;
  const int32_t d = std::clamp(device, -kFar, kFar);
  // The quotient is within a pixel of the answer; toDevice's rounding settles it.
  auto x = static_cast<int32_t>(std::clamp(std::floor(d / s), -1e9, 1e9));
  while (x < 1'000'000'000 && toDevice(x + 1) <= d) ++x;
  while (x > -1'000'000'000 && toDevice(x) > d) --x;
  return x;
}

Rect Backend::logicalBounds() const {
  const double s = scale();
  if (s == 1.0) return deviceBounds();
  return Rect{0, 0, static_cast<int32_t>(std::ceil(deviceWidth() / s)),
              static_cast<int32_t>(std::ceil(deviceHeight() / s))};
}

}  // namespace retrax
