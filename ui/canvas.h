// The drawing contract every painter draws through: a framebuffer surface and per-call canvases over it.
//
// Pixel rules (tested in tests/ui):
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
// - Everything drawn is on screen when a canvas is flushed or the outermost canvas is destroyed: the
//   surface hands the dirty region to its flush callback.
// - Coordinates are logical pixels. On a surface with a scale (device pixels per logical pixel) other than
//   1, logical pixel x covers the device pixels from round(x * scale) up to round((x + 1) * scale): a line
//   is one logical pixel wide, a pixel set is a square of them, and text is rendered at device resolution.
//   At scale 1 logical and device pixels are the same.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

#include "fonts.h"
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

// The view's persistent framebuffer, in device pixels. Canvases draw into it; flush() shows what changed.
class Surface {
 public:
  using FlushFn = std::function<void(const QRegion&)>;
  explicit Surface(FlushFn flush = {});
  ~Surface();

  // Device pixels per logical pixel; 1 unless set.
  void setScale(qreal scale);
  qreal scale() const { return scale_; }
  int toDevice(int32_t logical) const;
  // The device pixels that the half-open logical rectangle (left, top, right, bottom) covers.
  QRect toDevice(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // The logical pixels that hold some of the image.
  QRect logicalBounds() const;

  // Keeps the old pixels at the top left; new area is white.
  void resize(const QSize& size);
  const QImage& image() const { return image_; }
  QSize size() const { return image_.size(); }

  // Begun on first use, ended by flush(). For Canvas: drawing past it would leave the dirty and
  // known-white areas wrong.
  QPainter& painter();
  void addDirty(const QRect& r);
  void addDirty(const QRegion& region);
  // Hands the dirty region to the flush callback and clears it.
  void flush();
  // While set, flush() keeps collecting instead of calling back (the platform's own paint is running).
  void setHoldFlushes(bool hold) { hold_ = hold; }
  QRegion takeDirty();
  // A 0x0 surface has nothing to draw on; every drawing operation is then a no-op.
  bool drawable() const { return !image_.isNull(); }
  QRect bounds() const { return image_.rect(); }
  // Where the image is known to be plain white, a white fill changes nothing: it is skipped there and
  // nothing is flushed for it. A full Play screen clears the whole client and then its instruction
  // columns again; at 4K writing and showing all of that would cost more than the frame's budget.
  QRegion notKnownWhite(const QRect& r) const {
    return knownWhite_.isEmpty() ? QRegion(r) : QRegion(r) - knownWhite_;
  }
  void markWhite(const QRect& r) { knownWhite_ += r; }
  // Canvases nest (a painter calls painters); only the outermost one flushes when it ends, so a
  // full repaint reaches the screen once, not once per inner painter.
  void enterCanvas() { ++canvases_; }
  bool leaveCanvas() { return --canvases_ == 0; }

 private:
  QImage image_;
  QPainter painter_;
  QRegion dirty_;
  QRegion knownWhite_;
  FlushFn flush_;
  bool hold_ = false;
  int canvases_ = 0;
  qreal scale_ = 1.0;
};

// One drawing context: the selected pen, brush, font, text colour and current position.
// Defaults: black pen, white brush, black text, default font.
class Canvas {
 public:
  explicit Canvas(Surface& surface);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void selectPen(QColor colour) { pen_ = colour; }
  void selectBrush(QColor colour) { brush_ = colour; }
  void selectFont(const Font& font) { font_ = &font; }
  void setTextColor(QColor colour) { textColour_ = colour; }

  void fillRect(const Rect& rect, QColor colour);
  void moveTo(int32_t x, int32_t y);
  void lineTo(int32_t x, int32_t y);
  void setPixel(int32_t x, int32_t y, QColor colour);
  void rectangle(const Rect& rect);

  // Returns the height of the text block. With DT_CALCRECT nothing is drawn and rect.bottom is moved to
  // fit the wrapped text (rect.right too, for SINGLELINE text).
  int32_t drawText(const QString& text, Rect& rect, unsigned format);
  int32_t drawText(const QString& text, const Rect& rect, unsigned format);
  // Width and height of one line of text in the selected font.
  QSize textExtent(const QString& text);

  void flush();

 private:
  const Font& font() const;
  void fillDevice(const QRect& device, QColor colour);
  void scaledLine(Point from, int64_t dx, int64_t dy, int64_t steps);

  Surface& surface_;
  QColor pen_{0, 0, 0};
  QColor brush_{255, 255, 255};
  QColor textColour_{0, 0, 0};
  const Font* font_ = nullptr;
  Point position_;
};

}  // namespace retrax
