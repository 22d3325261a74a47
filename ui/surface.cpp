// The Qt backend: the framebuffer, its flushes, and text rendered with the font table's fonts.
#include "surface.h"

#include <QPen>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace retrax {

namespace {

QColor qcolour(Colour c) { return QColor(c.r, c.g, c.b); }
QRect qrect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
QString rawText(std::u16string_view text) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// Each line rendered once, on a transparent image, in one colour: blending a line image costs a tenth of
// drawing its glyphs, and the instruction texts are drawn again at every move.
struct Rendered {
  QImage image;
  QPoint offset;  // of the image's top left from the line's cell
};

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

Rendered render(const QString& line, const QtFont& font, QColor colour, qreal scale) {
  Rendered r;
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
  // The lines of one font, colour and scale, by text; a text's lines come one after another, so the last
  // style asked for is checked first.
  struct Style {
    Font font;
    uint32_t argb;
    qreal scale;
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view t) const { return std::hash<std::u16string_view>{}(t); }
  };
  using Lines = std::unordered_map<std::u16string, Rendered, TextHash, std::equal_to<>>;
  static std::vector<std::pair<Style, Lines>> styles;
  static size_t last = 0;
  static qsizetype bytes = 0;
  static size_t count = 0;
  const uint32_t argb = colour.argb();
  auto same = [&](const Style& st) { return st.argb == argb && st.scale == scale_ && st.font == font; };
  if (last >= styles.size() || !same(styles[last].first)) {
    last = 0;
    while (last < styles.size() && !same(styles[last].first)) ++last;
    if (last == styles.size()) styles.emplace_back(Style{font, argb, scale_}, Lines{});
  }
  Lines* lines = &styles[last].second;
  auto it = lines->find(text);
  if (it == lines->end()) {
    if (bytes > kRenderedBudget || count > 4096 || styles.size() > 64) {
      styles.clear();
      bytes = 0;
      count = 0;
      styles.emplace_back(Style{font, argb, scale_}, Lines{});
      last = 0;
      lines = &styles[0].second;
    }
    Rendered r = render(QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())),
                        qtFont(font), qcolour(colour), scale_);
    bytes += r.image.sizeInBytes();
    ++count;
    it = lines->emplace(std::u16string(text), std::move(r)).first;
  }
  const Rendered& line = it->second;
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
