// A font as painters ask for it: a face name and a cell height (ascent + descent) in logical pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace retrax {

class Font {
 public:
  Font() = default;
  // Height 0 asks for the front end's default size.
  Font(std::string_view face, int32_t height) : face_(face), height_(height) {}
  const std::string& face() const { return face_; }
  // The asked height; the line pitch the front end reports for it is the same unless this is 0.
  int32_t height() const { return height_; }
  friend bool operator==(const Font&, const Font&) = default;

 private:
  std::string face_;
  int32_t height_ = 0;
};

}  // namespace retrax
