// A headless backend: a plain pixel buffer, a made-up font whose advances are known, and a log of calls.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "draw/backend.h"

namespace retrax::test {

class PixelBackend : public Backend {
 public:
  struct Call {
    std::string what;  // "fill", "line", "pixels", "text"
    Rect rect;         // fill: the rectangle; line: from and to; pixels: their bounding box; text: clip
    Colour colour;
    std::u16string text;
    Point at;
  };

  PixelBackend(int32_t width, int32_t height, double scale = 1.0)
      : width_(width), height_(height), scale_(scale),
        pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFFu) {}

  uint32_t at(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  int count(uint32_t argb) const {
    int n = 0;
    for (uint32_t p : pixels_) n += p == argb;
    return n;
  }
  std::vector<Call> calls;
  int flushes = 0;
  int outside = 0;  // primitives asked to draw off the device area: the canvas must clip first

  // The made-up font: every character advances a quarter of the height, a blank a fifth; the ascent is
  // three quarters of the height, and 0 asks for 16.
  static int32_t pitch(const Font& f) { return f.height() > 0 ? f.height() : 16; }
  static double advance(const Font& f, char16_t c) { return pitch(f) * (c == u' ' ? 0.2 : 0.25); }

  double scale() const override { return scale_; }
  int32_t deviceWidth() const override { return width_; }
  int32_t deviceHeight() const override { return height_; }
  void fillRect(const Rect& r, Colour c) override {
    calls.push_back({"fill", r, c, {}, {}});
    paint(r, c);
  }
  void drawLine(Point from, Point to, Colour c) override {
    calls.push_back({"line", Rect{from.x, from.y, to.x, to.y}, c, {}, {}});
    const int32_t steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    const int32_t sx = (to.x > from.x) - (to.x < from.x), sy = (to.y > from.y) - (to.y < from.y);
    for (int32_t i = 0; i <= steps; ++i) {
      const int32_t x = from.x + sx * i, y = from.y + sy * i;
      paint(Rect{x, y, x + 1, y + 1}, c);
    }
  }
  void setPixels(std::span<const Rect> blocks, Colour c) override {
    Rect box = blocks.front();
    for (const Rect& b : blocks) {
      paint(Rect{std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, width_), std::min(b.bottom, height_)}, c);
      box = Rect{std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
                 std::max(box.bottom, b.bottom)};
    }
    calls.push_back({"pixels", box, c, {}, {}});
  }
  FontMetrics fontMetrics(const Font& f) override { return FontMetrics{pitch(f), pitch(f) * 3 / 4}; }
  double measureText(const Font& f, std::u16string_view text) override {
    double a = 0;
    for (char16_t c : text) a += advance(f, c);
    return a;
  }
  // Each character's ink is its whole cell, so clipping shows in the pixels.
  void drawText(const Font& f, std::u16string_view text, Point at, Colour c, const Rect& clip) override {
    calls.push_back({"text", clip, c, std::u16string(text), at});
    const auto w = static_cast<int32_t>(measureText(f, text) * scale_ + 0.5);
    const auto h = static_cast<int32_t>(pitch(f) * scale_ + 0.5);
    paint(Rect{std::max(at.x, clip.left), std::max(at.y, clip.top), std::min(at.x + w, clip.right),
               std::min(at.y + h, clip.bottom)},
          c);
  }
  void flush() override { ++flushes; }

  std::vector<Call> callsOf(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }

 private:
  void paint(const Rect& r, Colour c) {
    if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_) {
      ++outside;
      return;
    }
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = c.argb();
  }

  int32_t width_, height_;
  double scale_;
  std::vector<uint32_t> pixels_;
};

}  // namespace retrax::test
