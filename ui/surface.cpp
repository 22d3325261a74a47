// The Qt backend: the framebuffer, its flushes, and text rendered with the font table's fonts.
#include "surface.h"

#include <QPen>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "rendered_lines.h"

namespace retrax {

namespace {

QColor qcolour(Colour c) { return QColor(c.r, c.g, c.b); }
QRect qrect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
QString rawText(std::u16string_view text) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

// ---- Surface

Surface::Surface(FlushFn flush) : flush_(std::move(flush)) {}

Surface::~Surface() {
  if (painter_.isActive()) painter_.end();
}

void Surface::setScale(qreal scale) {
  if (!(scale > 0) || scale == scale_) return;
  endText();
  scale_ = scale;
  // What was drawn at the old scale lies elsewhere at the new one (a window moved to another screen): a
  // partial repaint must not leave any of it behind.
  if (painter_.isActive()) painter_.end();
  if (!image_.isNull()) {
    image_.fill(Qt::white);
    dirty_ = QRegion(image_.rect());
    knownWhite_ = QRegion(image_.rect());
  }
}

void Surface::resize(const QSize& size) {
  if (size == image_.size()) return;
  endText();
  if (painter_.isActive()) painter_.end();
  const QSize sz(std::max(0, size.width()), std::max(0, size.height()));
  if (sz.isEmpty()) {
    image_ = QImage();
    dirty_ = QRegion();
    knownWhite_ = QRegion();
    return;
  }
  QImage next(sz, QImage::Format_RGB32);
  next.fill(Qt::white);
  if (!image_.isNull()) {
    const int w = std::min(image_.width(), sz.width());
    const int rowBytes = w * 4;
    for (int y = 0, h = std::min(image_.height(), sz.height()); y < h; ++y) {
      std::copy_n(image_.constScanLine(y), rowBytes, next.scanLine(y));
    }
  }
  image_ = std::move(next);
  dirty_ &= QRegion(image_.rect());
  knownWhite_ = QRegion();
}

QPainter& Surface::painter() {
  if (!painter_.isActive() && !image_.isNull()) {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setBackgroundMode(Qt::TransparentMode);
  }
  return painter_;
}

void Surface::addDirty(const QRect& r) { addDirty(QRegion(r)); }

void Surface::addDirty(const QRegion& region) {
  const QRegion clipped = region & image_.rect();
  if (clipped.isEmpty()) return;
  dirty_ += clipped;
  if (!knownWhite_.isEmpty()) knownWhite_ -= clipped;
}

void Surface::flush() {
  endText();
  if (hold_) return;
  if (painter_.isActive()) painter_.end();
  if (dirty_.isEmpty()) return;
  const QRegion region = takeDirty();
  if (flush_) flush_(region);
}

QRegion Surface::takeDirty() {
  endText();
  QRegion r;
  r.swap(dirty_);
  return r;
}


// ---- Backend

void Surface::fillRect(const Rect& device, Colour colour) {
  endText();
  const QRect r = qrect(device) & image_.rect();
  if (r.isEmpty()) return;
  const QColor c = qcolour(colour);
  if (colour != Colour(255, 255, 255)) {
    painter().fillRect(r, c);
    addDirty(r);
    return;
  }
  // Only what was drawn on since the last white fill needs whitening, and only that changes on screen.
  const QRegion stale = knownWhite_.isEmpty() ? QRegion(r) : QRegion(r) - knownWhite_;
  if (!stale.isEmpty()) {
    QPainter& p = painter();
    for (const QRect& piece : stale) p.fillRect(piece, c);
    addDirty(stale);
  }
  knownWhite_ += r;
}

void Surface::drawLine(Point from, Point to, Colour colour) {
  endText();
  // Qt draws lines in the compass directions exactly, and fast, with a cosmetic pen and both ends included.
  QPainter& p = painter();
  const QColor c = qcolour(colour);
  const QPen& current = p.pen();
  if (current.color() != c || current.widthF() != 0 || current.capStyle() != Qt::SquareCap) {
    p.setPen(QPen(c, 0, Qt::SolidLine, Qt::SquareCap));
  }
  p.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
  addDirty(QRect(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                 QPoint(std::max(from.x, to.x), std::max(from.y, to.y))));
}

void Surface::setPixels(std::span<const Rect> blocks, Colour colour) {
  endText();
  // Drawn together and marked by their bounding box once: a region of single blocks costs far more.
  QPainter& p = painter();
  const QColor c = qcolour(colour);
  QRect dirty;
  if (scale_ == 1.0) {
    static std::vector<QPoint> points;
    points.clear();
    for (const Rect& b : blocks) {
      if (b.left < 0 || b.top < 0 || b.left >= image_.width() || b.top >= image_.height()) continue;
      points.emplace_back(b.left, b.top);
      dirty |= QRect(b.left, b.top, 1, 1);
    }
    if (points.empty()) return;
    p.setPen(QPen(c, 1));
    p.drawPoints(points.data(), static_cast<int>(points.size()));
  } else {
    for (const Rect& b : blocks) {
      const QRect r = qrect(b) & image_.rect();
      if (r.isEmpty()) continue;
      p.fillRect(r, c);
      dirty |= r;
    }
  }
  addDirty(dirty);
}

FontMetrics Surface::fontMetrics(const Font& font) {
  const QtFont& f = qtFont(font);
  return FontMetrics{f.height(), f.ascent()};
}

double Surface::measureText(const Font& font, std::u16string_view text) {
  return qtFont(font).metricsF().horizontalAdvance(rawText(text));
}

void Surface::drawText(const Font& font, std::u16string_view text, Point device, Colour colour, const Rect& clip) {
  const RenderedLine& line = RenderedLineCache::shared().line(text, font, colour, scale_);
  if (line.image.isNull()) return;
  const QRect c = qrect(clip) & image_.rect();
  const QPoint at = QPoint(device.x, device.y) + line.offset;
  // The lines of one text share their clip: it is set once, and what they inked is marked once.
  if (!textClipActive_ || c != textClip_) {
    endText();
    painter().setClipRect(c);
    textClip_ = c;
    textClipActive_ = true;
  }
  painter_.drawImage(at, line.image);
  textInk_ |= QRect(at, line.image.size());
}

void Surface::endText() {
  if (!textClipActive_) return;
  textClipActive_ = false;
  if (painter_.isActive()) painter_.setClipping(false);
  // Accents and descenders may reach past their line's cell; what is flushed is what was inked.
  addDirty(textClip_ & textInk_);
  textInk_ = QRect();
}

}  // namespace retrax
