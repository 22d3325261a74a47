// The rendered-line cache, and the rendering of a line into an image holding only its ink.
#include "rendered_lines.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fonts.h"

namespace retrax {

namespace {

// Rendered lines are large at 4K, and every window size makes new ones: the cache is bounded in bytes,
// enough for the Play screen's texts at 4K; a 4K Home page alone may render afresh.
constexpr qsizetype kRenderedBudget = 24 * 1024 * 1024;

// The smallest rectangle within area holding every pixel with ink. Premultiplied pixels are zero exactly
// where they are fully transparent; each row is first tested as a whole, which the compiler vectorises.
QRect inkBounds(const QImage& image, const QRect& area) {
  const int w = area.width();
  int top = -1, bottom = -1, left = w, right = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y)) + area.left();
    quint32 any = 0;
    for (int x = 0; x < w; ++x) any |= row[x];
    if (any == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int l = 0;
    while (l < left && row[l] == 0) ++l;
    left = l;
    int r = w - 1;
    while (r > right && row[r] == 0) --r;
    right = r;
  }
  if (top < 0) return QRect();
  return QRect(QPoint(area.left() + left, top), QPoint(area.left() + right, bottom));
}

void clearArea(QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    std::fill_n(reinterpret_cast<quint32*>(image.scanLine(y)) + area.left(), area.width(), 0u);
  }
}

// Lines are drawn on one scratch image, kept transparent between uses: a new image per line cost more in
// page faults and filling than drawing its glyphs. Its memory comes zeroed, so only what is drawn on is
// ever touched. Null when a line is too large for it, or there is no memory for it.
QImage* scratchImage(const QSize& size) {
  constexpr qsizetype kLimit = 32 * 1024 * 1024;
  static QImage image;
  if (qsizetype{size.width()} * size.height() * 4 > kLimit) return nullptr;
  if (image.width() < size.width() || image.height() < size.height()) {
    QSize grown = size.expandedTo(image.size());
    if (qsizetype{grown.width()} * grown.height() * 4 > kLimit) grown = size;
    image = QImage();
    void* data = std::calloc(size_t(grown.width()) * size_t(grown.height()), 4);
    if (!data) return nullptr;
    image = QImage(static_cast<uchar*>(data), grown.width(), grown.height(), qsizetype{grown.width()} * 4,
                   QImage::Format_ARGB32_Premultiplied, [](void* p) { std::free(p); }, data);
  }
  return &image;
}

RenderedLine render(const QString& line, const QtFont& font, QColor colour, qreal scale) {
  RenderedLine r;
  if (line.isEmpty()) return r;
  // Glyphs may reach past their advance and past the cell; leave them room, then keep only the ink.
  // Laid out in logical pixels, rendered in device pixels: the room, the ink and the offset are in device
  // pixels, the line's cell starting at (margin, margin).
  const int h = font.height();
  const int margin = static_cast<int>(std::ceil(h * scale));
  const int width = font.metrics().horizontalAdvance(line);
  const QRect room(0, 0, static_cast<int>(std::ceil(width * scale)) + 2 * margin,
                   static_cast<int>(std::ceil(h * scale)) + 2 * margin);
  const QPoint origin(margin, margin + font.ascent());
  QImage own;
  QImage* image = scratchImage(room.size());
  if (!image) {
    own = QImage(room.size(), QImage::Format_ARGB32_Premultiplied);
    if (own.isNull()) return r;  // no memory for it: the line is not drawn
    own.fill(Qt::transparent);
    image = &own;
  }
  // Draws within clip only, so the ink found there is all there is.
  auto draw = [&](const QRect& clip) {
    QPainter p(image);
    p.setClipRect(clip);
    p.setFont(font.qfont());
    p.setPen(colour);
    if (scale == 1.0) {
      p.drawText(origin, line);
    } else {
      p.translate(margin, margin);
      p.scale(scale, scale);
      p.drawText(QPoint(0, font.ascent()), line);
    }
    p.end();
    return inkBounds(*image, clip);
  };
  // The glyphs' own bounds say where the ink is, give or take a pixel of placement: it is looked for
  // there first, and in the whole room when it reaches the edge of that area.
  const QRect glyphs = font.metrics().boundingRect(line).translated(0, font.ascent());
  const QRect area =
      QRectF(glyphs.x() * scale, glyphs.y() * scale, glyphs.width() * scale, glyphs.height() * scale)
          .toAlignedRect()
          .translated(margin, margin)
          .adjusted(-2, -2, 2, 2) &
      room;
  QRect ink;
  if (!area.isEmpty()) {
    ink = draw(area);
    const bool reaches = ink.isEmpty() || (ink.left() == area.left() && area.left() > room.left()) ||
                         (ink.top() == area.top() && area.top() > room.top()) ||
                         (ink.right() == area.right() && area.right() < room.right()) ||
                         (ink.bottom() == area.bottom() && area.bottom() < room.bottom());
    if (reaches) {
      clearArea(*image, ink);
      ink = draw(room);
    }
  } else {
    ink = draw(room);
  }
  if (ink.isEmpty()) {
    r.image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    r.image.fill(Qt::transparent);
  } else {
    r.image = image->copy(ink);
    // Black ink is all alpha: a quarter of the memory, and Qt draws an alpha-only image as black.
    if (colour.rgb() == qRgb(0, 0, 0)) r.image.convertTo(QImage::Format_Alpha8);
    r.offset = ink.topLeft() - QPoint(margin, margin);
    if (image != &own) clearArea(*image, ink);
  }
  return r;
}

}  // namespace

RenderedLineCache& RenderedLineCache::shared() {
  static RenderedLineCache cache;
  return cache;
}

const RenderedLine& RenderedLineCache::line(std::u16string_view text, const Font& font, Colour colour,
                                            double scale) {
  const uint32_t argb = colour.argb();
  auto same = [&](const Style& st) { return st.argb == argb && st.scale == scale && st.font == font; };
  if (last_ >= styles_.size() || !same(styles_[last_].first)) {
    last_ = 0;
    while (last_ < styles_.size() && !same(styles_[last_].first)) ++last_;
    if (last_ == styles_.size()) styles_.emplace_back(Style{font, argb, scale}, Lines{});
  }
  Lines* lines = &styles_[last_].second;
  auto it = lines->find(text);
  if (it == lines->end()) {
    if (bytes_ > kRenderedBudget || count_ > 4096 || styles_.size() > 64) {
      styles_.clear();
      bytes_ = 0;
      count_ = 0;
      styles_.emplace_back(Style{font, argb, scale}, Lines{});
      last_ = 0;
      lines = &styles_[0].second;
    }
    RenderedLine r = render(QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())),
                            qtFont(font), QColor(colour.r, colour.g, colour.b), scale);
    bytes_ += r.image.sizeInBytes();
    ++count_;
    it = lines->emplace(std::u16string(text), std::move(r)).first;
  }
  return it->second;
}

}  // namespace retrax
