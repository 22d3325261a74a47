// What a front end implements so that the painters can draw on it: a few primitives in device pixels.
//
// Every rule about where a pixel goes (logical to device pixels, lines stopping short, text layout) is
// the Canvas's, above this. A backend only puts pixels where it is told, and says how wide text is.
// - Rectangles are half-open (right and bottom edges not covered) and arrive clipped to the device area.
// - drawLine draws both end points and is asked only for the eight compass directions, on the device
//   area; a single pixel comes as a fillRect.
// - setPixels: each block is a logical pixel's device pixels (1 x 1 at scale 1), not necessarily on the
//   device area.
// - drawText draws one line, no tabs or line breaks interpreted, with the top left of its cell at the
//   given device point, glyphs at device resolution, on a transparent background, clipped to clip.
// - measureText: the advance of a run in logical pixels, exact (not rounded); a run of runs measures
//   as their sum where the text has no tab and no U+009C, which lets the layout measure words once.
// - flush shows everything drawn since the last flush.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "draw/colour.h"
#include "draw/font.h"
#include "game/types.h"

namespace retrax {

struct FontMetrics {
  int32_t height = 0;  // the line pitch, logical pixels
  int32_t ascent = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Device pixels per logical pixel.
  virtual double scale() const = 0;
  virtual int32_t deviceWidth() const = 0;
  virtual int32_t deviceHeight() const = 0;

  virtual void fillRect(const Rect& device, Colour colour) = 0;
  virtual void drawLine(Point from, Point to, Colour colour) = 0;
  virtual void setPixels(std::span<const Rect> blocks, Colour colour) = 0;
  virtual FontMetrics fontMetrics(const Font& font) = 0;
  virtual double measureText(const Font& font, std::u16string_view text) = 0;
  virtual void drawText(const Font& font, std::u16string_view text, Point device, Colour colour,
                        const Rect& clip) = 0;
  virtual void flush() = 0;
  // Backends that measure alike share measured text: two with the same domain must give equal advances.
  virtual uintptr_t measureDomain() const { return reinterpret_cast<uintptr_t>(this); }

  // The device pixel where logical pixel x begins: round(x * scale), kept within int range.
  int32_t toDevice(int32_t logical) const;
  // The device pixels the half-open logical rectangle covers.
  Rect toDevice(const Rect& logical) const;
  // The logical pixel whose device pixels hold this device pixel: toDevice(x) <= device < toDevice(x + 1).
  // A click lands on the same logical pixel that a painter filled there. Device pixels farther than 1e8
  // from the origin count as 1e8.
  int32_t toLogical(int32_t device) const;
  // The logical pixels that hold some of the device area.
  Rect logicalBounds() const;
  Rect deviceBounds() const { return Rect{0, 0, deviceWidth(), deviceHeight()}; }
  bool drawable() const { return deviceWidth() > 0 && deviceHeight() > 0; }

  // Canvases nest (a painter calls painters); only the outermost one flushes when it ends, so a full
  // repaint reaches the screen once, not once per inner painter.
  void enterCanvas() { ++canvases_; }
  bool leaveCanvas() { return --canvases_ == 0; }

 private:
  int canvases_ = 0;
};

}  // namespace retrax
