// A colour as painters name it: opaque red, green and blue.
#pragma once

#include <cstdint>

namespace retrax {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;

  constexpr Colour() = default;
  constexpr Colour(int red, int green, int blue)
      : r(static_cast<uint8_t>(red)), g(static_cast<uint8_t>(green)), b(static_cast<uint8_t>(blue)) {}
  // From 0xRRGGBB; an alpha byte above it is ignored.
  static constexpr Colour fromRgb(uint32_t rgb) {
    return Colour(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
  }
  // 0xFFRRGGBB, the layout of a 32-bit framebuffer pixel.
  constexpr uint32_t argb() const {
    return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
  }
  friend constexpr bool operator==(Colour, Colour) = default;
};

}  // namespace retrax
