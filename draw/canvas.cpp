// The canvas that painters draw through, with its own line and text rules, over any backend.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw/text_layout.h"
#include "draw/utf.h"

namespace retrax {

namespace {

// Edge-wise overlap of two half-open rectangles; when they do not meet the result comes out
// inverted rather than zeroed, and isEmpty catches that.
Rect intersected(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool isEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

// ---- Canvas

Canvas::Canvas(Backend& backend) : backend_(backend) { backend_.enterCanvas(); }

// Only the canvas whose leaveCanvas brings the backend's count back to zero flushes, so nested
// painters reach the screen once.
Canvas::~Canvas() {
  if (backend_.leaveCanvas()) backend_.flush();
}

const Font& Canvas::font() const {
  // Used when no font has been selected: height 0, the default size. Being static, the returned
  // reference outlives the call.
  static const Font defaultFont("", 0);
  return font_ ? *font_ : defaultFont;
}

void Canvas::fillRect(const Rect& rect, Colour colour) {
  if (!backend_.drawable() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  // Converted to device pixels before clipping, so the backend only ever receives rectangles on
  // the device area, as its contract requires.
  const Rect r = intersected(backend_.toDevice(rect), backend_.deviceBounds());
  if (!isEmpty(r)) backend_.fillRect(r, colour);
}

void Canvas::moveTo(int32_t x, int32_t y) { position_ = {x, y}; }

void Canvas::lineTo(int32_t x, int32_t y) {
  const Point from = position_;
  // The position moves before any early return, so the next lineTo starts here even when nothing
  // was drawn.
  position_ = {x, y};
  if (!backend_.drawable()) return;
  // 64-bit differences keep extreme coordinates from overflowing: from x = -2e9 to x = 2e9 gives
  // dx = 4e9.
  const int64_t dx = int64_t{x} - from.x;
  const int64_t dy = int64_t{y} - from.y;
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  // The line covers step indices 0 to steps - 1; the end point itself is never drawn, so a
  // zero-length line draws nothing.
  if (steps == 0) return;
  if (backend_.scale() != 1.0) {
    scaledLine(from, dx, dy, steps);
    return;
  }
  const Rect bounds = backend_.deviceBounds();
  // A line whose bounding box misses the device area is dropped before any per-step work.
  if (std::max(from.x, x) < bounds.left || std::min(from.x, x) >= bounds.right ||
      std::max(from.y, y) < bounds.top || std::min(from.y, y) >= bounds.bottom) {
    return;
  }
  const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) {
    // Strokes run in the eight compass directions: the steps on the image are one run, drawn as one line.
    int64_t lo = 0, hi = steps - 1;
    // Narrows [lo, hi] to the step indices whose coordinate lies in [min, max). For example, start
    // = -5, s = 1, min = 0, max = 100 and steps = 200 give lo = 5 and hi = min(199, 104) = 104.
    auto keep = [&](int64_t start, int s, int32_t min, int32_t max) {  // start + s * i within [min, max)
      if (s > 0) {
        lo = std::max(lo, int64_t{min} - start);
        hi = std::min(hi, int64_t{max} - 1 - start);
      } else if (s < 0) {
        lo = std::max(lo, start - (int64_t{max} - 1));
        hi = std::min(hi, start - int64_t{min});
      }
    };
    keep(from.x, sx, bounds.left, bounds.right);
    keep(from.y, sy, bounds.top, bounds.bottom);
    if (lo > hi) return;
    const Point a{static_cast<int32_t>(from.x + sx * lo), static_cast<int32_t>(from.y + sy * lo)};
    const Point b{static_cast<int32_t>(from.x + sx * hi), static_cast<int32_t>(from.y + sy * hi)};
    // A run clipped to one pixel goes as fillRect, because drawLine is never asked for a single
    // pixel.
    if (a == b) {
      backend_.fillRect(Rect{a.x, a.y, a.x + 1, a.y + 1}, pen_);
    } else {
      // drawLine covers both ends, and b is the last step kept, so the excluded end point stays
      // undrawn.
      backend_.drawLine(a, b, pen_);
    }
    return;
  }
  bresenham(from, dx, dy, steps, bounds, true);
}

// Bresenham, end point excluded. Only the steps whose major coordinate lies within bounds are walked, so a
// line from wild coordinates costs no more than one across the image; the minor coordinate at the first
// of them follows from the error term in closed form.
void Canvas::bresenham(Point from, int64_t dx, int64_t dy, int64_t steps, const Rect& bounds, bool device) {
  // One static buffer is reused across calls and shared by every canvas, so a long line does not
  // reallocate each time.
  static std::vector<Rect> blocks;
  blocks.clear();
  const int64_t ax = std::abs(dx), ay = std::abs(dy);
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const bool xMajor = ax >= ay;
  const int64_t major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
  // The error starts at half the major length, so the minor coordinate first moves halfway along
  // each run.
  const int64_t e0 = major / 2;
  const int64_t start = xMajor ? from.x : from.y;
  const int smajor = xMajor ? sx : sy;
  const int32_t min = xMajor ? bounds.left : bounds.top, max = xMajor ? bounds.right : bounds.bottom;
  int64_t lo = 0, hi = steps - 1;
  if (smajor > 0) {
    lo = std::max(lo, int64_t{min} - start);
    hi = std::min(hi, int64_t{max} - 1 - start);
  } else {
    lo = std::max(lo, start - (int64_t{max} - 1));
    hi = std::min(hi, start - int64_t{min});
  }
  if (lo > hi) return;
  // After i steps the minor coordinate has moved k times, k the least with e0 - i * minor + k * major >= 0.
  const __int128 owed = static_cast<__int128>(lo) * minor - e0;
  const int64_t k = owed <= 0 ? 0 : static_cast<int64_t>((owed + major - 1) / major);
  int64_t err = static_cast<int64_t>(e0 - static_cast<__int128>(lo) * minor + static_cast<__int128>(k) * major);
  int64_t px = from.x + (xMajor ? sx * lo : sx * k);
  int64_t py = from.y + (xMajor ? sy * k : sy * lo);
  for (int64_t i = lo; i <= hi; ++i) {
    // The major coordinate is already in range, but the minor one can still fall off the area.
    if (px >= bounds.left && px < bounds.right && py >= bounds.top && py < bounds.bottom) {
      const auto x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
      // Off scale 1, each logical pixel becomes its square of device pixels.
      blocks.push_back(device ? Rect{x, y, x + 1, y + 1} : backend_.toDevice(Rect{x, y, x + 1, y + 1}));
    }
    if (xMajor) {
      px += sx;
      err -= ay;
      if (err < 0) {
        py += sy;
        err += ax;
      }
    } else {
      py += sy;
      err -= ax;
      if (err < 0) {
        px += sx;
        err += ay;
      }
    }
  }
  if (!blocks.empty()) backend_.setPixels(blocks, pen_);
}

// A line one logical pixel wide: each logical pixel of it is a square of device pixels, and a straight run of
// them one rectangle.
void Canvas::scaledLine(Point from, int64_t dx, int64_t dy, int64_t steps) {
  const Rect bounds = backend_.logicalBounds();
  const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  if (std::min<int64_t>(from.x, from.x + dx) >= bounds.right || std::max<int64_t>(from.x, from.x + dx) < bounds.left ||
      std::min<int64_t>(from.y, from.y + dy) >= bounds.bottom || std::max<int64_t>(from.y, from.y + dy) < bounds.top) {
    return;
  }
  if (dx == 0 || dy == 0) {
    // Only the part on the image: wild coordinates stay out of integer range.
    const int64_t last = steps - 1;
    int64_t x0 = from.x, y0 = from.y, x1 = from.x + sx * last, y1 = from.y + sy * last;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 = std::max<int64_t>(x0, bounds.left);
    y0 = std::max<int64_t>(y0, bounds.top);
    x1 = std::min<int64_t>(x1, bounds.right - 1);
    y1 = std::min<int64_t>(y1, bounds.bottom - 1);
    if (x0 > x1 || y0 > y1) return;
    // fillRect does the device conversion and the final clip to the device area.
    fillRect(Rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 + 1),
                  static_cast<int32_t>(y1 + 1)},
             pen_);
    return;
  }
  bresenham(from, dx, dy, steps, bounds, false);
}

void Canvas::setPixel(int32_t x, int32_t y, Colour colour) {
  if (!backend_.drawable()) return;
  const Rect b = backend_.logicalBounds();
  // Rejecting x >= right here also keeps x + 1 from overflowing at the int32 limit.
  if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return;
  fillRect(Rect{x, y, x + 1, y + 1}, colour);
}

void Canvas::rectangle(const Rect& rect) {
  if (!backend_.drawable() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  // The interior is inset by one on every side; in a rectangle one or two pixels wide it is empty,
  // and fillRect skips it.
  fillRect({rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, brush_);
  fillRect({rect.left, rect.top, rect.right, rect.top + 1}, pen_);
  fillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, pen_);
  fillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, pen_);
  fillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, pen_);
}

int32_t Canvas::drawText(std::u16string_view text, Rect& rect, unsigned format) {
  const Font& f = font();
  // SINGLELINE takes precedence over WORDBREAK; with neither flag set, lines break only at
  // newlines.
  const LineBreaks breaks = (format & DT_SINGLELINE)  ? LineBreaks::SingleLine
                            : (format & DT_WORDBREAK) ? LineBreaks::Wrapped
                                                      : LineBreaks::AtNewlines;
  const TextLayout& layout = layoutText(text, backend_, f, rect.width(), breaks);
  const int lineHeight = backend_.fontMetrics(f).height;
  const int count = static_cast<int>(layout.lines.size());
  const bool single = format & DT_SINGLELINE;
  const int blockHeight = count * lineHeight;

  int top = rect.top;
  if (single) {
    if (format & DT_BOTTOM) {
      top = rect.bottom - lineHeight;
    } else if (format & DT_VCENTER) {
      // Example: top 10, bottom 50 and lineHeight 16 give top = (60 - 16) / 2 = 22.
      top = (rect.top + rect.bottom - lineHeight) / 2;
    }
  }
  // For single-line text the result runs from rect.top to the bottom of the line; in the example
  // above that is 22 - 10 + 16 = 28.
  const int32_t result = single ? top - rect.top + lineHeight : blockHeight;

  if (format & DT_CALCRECT) {
    rect.bottom = rect.top + blockHeight;
    if (single) rect.right = rect.left + layout.maxWidth;
    return result;
  }
  if (!backend_.drawable() || rect.right <= rect.left || rect.bottom <= rect.top) return result;
  const Rect clip = intersected(backend_.toDevice(rect), backend_.deviceBounds());
  if (isEmpty(clip)) return result;
  for (int i = 0; i < count; ++i) {
    const int y = top + i * lineHeight;
    // Lines only move downward, so the first line starting below the clip ends the loop; lines
    // above it, and empty ones, are skipped.
    if (backend_.toDevice(y) >= clip.bottom) break;
    if (backend_.toDevice(y + lineHeight) <= clip.top || layout.lines[static_cast<size_t>(i)].empty()) continue;
    int x = rect.left;
    const int w = layout.widths[static_cast<size_t>(i)];
    if (format & DT_CENTER) {
      // Centred: in rect 0 to 100 a 40-wide line starts at x = 30.
      x = (rect.left + rect.right - w) / 2;
    } else if (format & DT_RIGHT) {
      x = rect.right - w;
    }
    // Only the cell's origin is rounded to device pixels; the glyphs are drawn at device
    // resolution.
    backend_.drawText(f, layout.lines[static_cast<size_t>(i)], Point{backend_.toDevice(x), backend_.toDevice(y)},
                      textColour_, clip);
  }
  return result;
}

int32_t Canvas::drawText(std::u16string_view text, const Rect& rect, unsigned format) {
  // The const overloads work on a copy, so a DT_CALCRECT resize never reaches the caller's
  // rectangle.
  Rect copy = rect;
  return drawText(text, copy, format);
}

int32_t Canvas::drawText(std::string_view utf8, Rect& rect, unsigned format) {
  // The temporary UTF-16 string lives until the end of the full expression, which covers the whole
  // call.
  return drawText(std::u16string_view(utf8ToUtf16(utf8)), rect, format);
}

int32_t Canvas::drawText(std::string_view utf8, const Rect& rect, unsigned format) {
  Rect copy = rect;
  return drawText(std::u16string_view(utf8ToUtf16(utf8)), copy, format);
}

Extent Canvas::textExtent(std::u16string_view text) {
  // The exact advance is rounded to whole pixels; the height is the font's line pitch, not the
  // height of these particular glyphs.
  return Extent{roundedAdvance(backend_.measureText(font(), text)), backend_.fontMetrics(font()).height};
}

Extent Canvas::textExtent(std::string_view utf8) { return textExtent(std::u16string_view(utf8ToUtf16(utf8))); }

}  // namespace retrax
