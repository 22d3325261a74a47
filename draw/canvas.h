// The drawing contract every painter draws through: a canvas over a front end's backend.
//
// Pixel rules (tested in tests/draw, and on the Qt framebuffer in tests/ui):
// - fillRect(rect, colour) fills the half-open rectangle: the right and bottom edges are not covered.
// - moveTo/lineTo draw a 1-pixel line, not antialiased, with the selected pen; the line stops one pixel
//   short of its end point, and the end point becomes the current position.
// - setPixel sets exactly one pixel.
// - rectangle(rect) outlines the half-open rectangle with the pen on its outermost pixels and fills the
//   interior with the brush.
// - Text is always drawn on a transparent background, in the text colour, with the selected font, and is
//   clipped to its rectangle. Lines are one font height apart. WORDBREAK wraps at blanks (a word wider
//   than the rectangle stands alone on its line and is clipped); "\n" starts a new line; measuring with
//   CALCRECT wraps exactly as drawing does. VCENTER and BOTTOM apply to SINGLELINE text only.
// - A font height is the cell height (ascent + descent) in pixels; height 0 is the default size.
// - Everything drawn is on screen when a canvas is flushed or the outermost canvas is destroyed.
// - Coordinates are logical pixels. On a backend with a scale (device pixels per logical pixel) other than
//   1, logical pixel x covers the device pixels from round(x * scale) up to round((x + 1) * scale): a line
//   is one logical pixel wide, a pixel set is a square of them, and text is rendered at device resolution.
//   At scale 1 logical and device pixels are the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "draw/backend.h"
#include "draw/colour.h"
#include "draw/font.h"
#include "game/types.h"

namespace retrax {

// DrawText format flags, with the values the layout rules were written for.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_CALCRECT = 0x400;

struct Extent {
  int32_t w = 0;
  int32_t h = 0;
  int32_t width() const { return w; }
  int32_t height() const { return h; }
  friend bool operator==(const Extent&, const Extent&) = default;
};

// One drawing context: the selected pen, brush, font, text colour and current position.
// Defaults: black pen, white brush, black text, default font.
class Canvas {
 public:
  explicit Canvas(Backend& backend);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void selectPen(Colour colour) { pen_ = colour; }
  void selectBrush(Colour colour) { brush_ = colour; }
  void selectFont(const Font& font) { font_ = &font; }
  void setTextColor(Colour colour) { textColour_ = colour; }

  void fillRect(const Rect& rect, Colour colour);
  void moveTo(int32_t x, int32_t y);
  void lineTo(int32_t x, int32_t y);
  void setPixel(int32_t x, int32_t y, Colour colour);
  void rectangle(const Rect& rect);

  // Returns the height of the text block. With DT_CALCRECT nothing is drawn and rect.bottom is moved to
  // fit the wrapped text (rect.right too, for SINGLELINE text). UTF-16, or UTF-8 (invalid bytes show as
  // U+FFFD).
  int32_t drawText(std::u16string_view text, Rect& rect, unsigned format);
  int32_t drawText(std::u16string_view text, const Rect& rect, unsigned format);
  int32_t drawText(std::string_view utf8, Rect& rect, unsigned format);
  int32_t drawText(std::string_view utf8, const Rect& rect, unsigned format);
  // Width and height of one line of text in the selected font.
  Extent textExtent(std::u16string_view text);
  Extent textExtent(std::string_view utf8);

  void flush() { backend_.flush(); }

 private:
  const Font& font() const;
  void scaledLine(Point from, int64_t dx, int64_t dy, int64_t steps);
  // bounds and the points are device pixels when device is set (scale 1), logical ones otherwise.
  void bresenham(Point from, int64_t dx, int64_t dy, int64_t steps, const Rect& bounds, bool device);

  Backend& backend_;
  Colour pen_{0, 0, 0};
  Colour brush_{255, 255, 255};
  Colour textColour_{0, 0, 0};
  const Font* font_ = nullptr;
  Point position_;
};

}  // namespace retrax
