// The framebuffer surface and the canvas that painters draw through, with its own line and text rules.
#include "canvas.h"

#include <QHash>
#include <QPen>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace retrax {

// ---- Surface

Surface::Surface(FlushFn flush) : flush_(std::move(flush)) {}

Surface::~Surface() {
  if (painter_.isActive()) painter_.end();
}

void Surface::setScale(qreal scale) {
  if (!(scale > 0) || scale == scale_) return;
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

int Surface::toDevice(int32_t logical) const {
  if (scale_ == 1.0) return logical;
  // Wild coordinates stay wild without leaving int's range.
  return static_cast<int>(std::clamp(std::floor(logical * scale_ + 0.5), -1e9, 1e9));
}

QRect Surface::toDevice(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  const int l = toDevice(left), t = toDevice(top);
  return QRect(l, t, toDevice(right) - l, toDevice(bottom) - t);
}

QRect Surface::logicalBounds() const {
  if (scale_ == 1.0) return image_.rect();
  return QRect(0, 0, static_cast<int>(std::ceil(image_.width() / scale_)),
               static_cast<int>(std::ceil(image_.height() / scale_)));
}

void Surface::resize(const QSize& size) {
  if (size == image_.size()) return;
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
  if (hold_) return;
  if (painter_.isActive()) painter_.end();
  if (dirty_.isEmpty()) return;
  const QRegion region = takeDirty();
  if (flush_) flush_(region);
}

QRegion Surface::takeDirty() {
  QRegion r;
  r.swap(dirty_);
  return r;
}

// ---- Text layout

namespace {

struct TextLayout {
  std::vector<QString> lines;
  std::vector<int> widths;
  int maxWidth = 0;
  // Each line rendered once, on a transparent image, in one colour: blending a line image costs a tenth
  // of drawing its glyphs, and the instruction texts are drawn again at every move.
  struct Rendered {
    QImage image;
    QPoint offset;  // of the image's top left from the line's cell
  };
  QRgb renderedColour = 0;
  qreal renderedScale = 1.0;
  std::vector<Rendered> rendered;
};

// Rendered lines are large at 4K, and every window size makes new ones: the cache is bounded in bytes,
// enough for the Play screen's texts at 4K; a 4K Home page alone may render afresh.
constexpr qsizetype kRenderedBudget = 24 * 1024 * 1024;
qsizetype renderedBytes = 0;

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

const TextLayout::Rendered& renderedLine(TextLayout& layout, size_t i, const Font& font, QColor colour,
                                         qreal scale) {
  if (layout.rendered.empty() || layout.renderedColour != colour.rgb() || layout.renderedScale != scale) {
    layout.rendered.assign(layout.lines.size(), {});
    layout.renderedColour = colour.rgb();
    layout.renderedScale = scale;
  }
  TextLayout::Rendered& r = layout.rendered[i];
  const QString& line = layout.lines[i];
  if (!r.image.isNull() || line.isEmpty()) return r;
  // Glyphs may reach past their advance and past the cell; leave them room, then keep only the ink.
  // Laid out in logical pixels, rendered in device pixels: the room, the ink and the offset are in device
  // pixels, the line's cell starting at (margin, margin).
  const int h = font.height();
  const int margin = static_cast<int>(std::ceil(h * scale));
  const QRect room(0, 0, static_cast<int>(std::ceil(layout.widths[i] * scale)) + 2 * margin,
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
  renderedBytes += r.image.sizeInBytes();
  return r;
}

bool isBlank(QChar c) { return c == QLatin1Char(' '); }

// A text cut into paragraphs and pieces (runs of blanks, words): the same at every font and width.
// Kerning is off, so nothing is shaped across a blank and a line's advance is the sum of its pieces'
// advances: each distinct piece is measured once per font, not once per line it might end. The sums
// are exact (advances are in 64ths of a pixel) and are rounded as Qt rounds a whole line's advance.
struct TextPieces {
  struct Piece {
    qsizetype start, end;
    int id;  // the same for equal pieces
    bool blanks;
  };
  struct Paragraph {
    QString text;
    std::vector<Piece> pieces;
    // Tab stops depend on where the line starts, and Qt measures only up to a U+009C: such paragraphs
    // are measured a whole line at a time.
    bool additive;
  };
  std::vector<Paragraph> paragraphs;
  std::vector<QString> distinct;
  QHash<QString, std::vector<qreal>> advances;  // by font key, then piece id; negative until measured
};

TextPieces& piecesOf(const QString& text) {
  static QHash<QString, TextPieces> cache;
  if (auto it = cache.find(text); it != cache.end()) return *it;
  if (cache.size() > 64) cache.clear();
  TextPieces pieces;
  QHash<QString, int> ids;
  QString cleaned = text;
  cleaned.remove(QLatin1Char('\r'));
  for (QString& para : cleaned.split(QLatin1Char('\n'))) {
    TextPieces::Paragraph p{std::move(para), {}, true};
    const QString& t = p.text;
    p.additive = !t.contains(QLatin1Char('\t')) && !t.contains(QChar(0x9c));
    for (qsizetype i = 0, n = t.size(); i < n;) {
      const bool blanks = isBlank(t[i]);
      qsizetype j = i;
      while (j < n && isBlank(t[j]) == blanks) ++j;
      QString piece = t.mid(i, j - i);
      auto id = ids.constFind(piece);
      if (id == ids.constEnd()) {
        id = ids.insert(piece, static_cast<int>(pieces.distinct.size()));
        pieces.distinct.push_back(std::move(piece));
      }
      p.pieces.push_back({i, j, *id, blanks});
      i = j;
    }
    pieces.paragraphs.push_back(std::move(p));
  }
  return *cache.insert(text, std::move(pieces));
}

int rounded(qreal advance) { return static_cast<int>(std::floor(advance + 0.5)); }

// Greedy wrapping at blanks. A paragraph's leading blanks stay; the blanks at a break are dropped; a word
// wider than the width stands alone on its line.
void wrapParagraph(const TextPieces::Paragraph& para, const std::vector<QString>& distinct,
                   std::vector<qreal>& advances, const QFontMetricsF& fm, int width, TextLayout& out) {
  const std::vector<TextPieces::Piece>& ps = para.pieces;
  const size_t n = ps.size();
  size_t i = 0;
  size_t first = 0;  // the line's first piece
  // The advance of pieces [first, to), given that of [first, from).
  auto extend = [&](qreal advance, size_t from, size_t to) {
    if (!para.additive) {
      return fm.horizontalAdvance(para.text.mid(ps[first].start, ps[to - 1].end - ps[first].start));
    }
    for (size_t k = from; k < to; ++k) {
      qreal& a = advances[static_cast<size_t>(ps[k].id)];
      if (a < 0) a = fm.horizontalAdvance(distinct[static_cast<size_t>(ps[k].id)]);
      advance += a;
    }
    return advance;
  };
  while (true) {
    if (i > 0) {
      while (i < n && ps[i].blanks) ++i;
      if (i >= n) break;
    }
    first = i;
    if (i < n && ps[i].blanks) ++i;
    if (i < n && !ps[i].blanks) ++i;
    qreal advance = i > first ? extend(0, first, i) : 0;
    while (i < n) {
      size_t j = i + 1;  // a run of blanks, as a word ends here
      if (j < n) ++j;    // and the word after it
      const qreal longer = extend(advance, i, j);
      if (rounded(longer) > width) break;
      advance = longer;
      i = j;
    }
    const qsizetype start = first < n ? ps[first].start : 0;
    const qsizetype end = i > first ? ps[i - 1].end : start;
    out.lines.push_back(para.text.mid(start, end - start));
    out.widths.push_back(rounded(advance));
    if (i >= n) break;
  }
}

// Measuring and drawing share this, so CALCRECT always agrees with what is drawn. Layouts are kept
// because the instruction texts are laid out again at every move.
TextLayout& layoutText(const QString& text, const Font& font, int width, unsigned format) {
  static QHash<QString, TextLayout> cache;
  const bool single = format & DT_SINGLELINE;
  const bool wrap = !single && (format & DT_WORDBREAK);
  const QString fontKey = font.qfont().key();
  QString key = fontKey;
  key += QLatin1Char('\x1f');
  key += QString::number(wrap ? width : -1);
  key += single ? QLatin1Char('s') : QLatin1Char('m');
  key += QLatin1Char('\x1f');
  key += text;
  if (auto it = cache.find(key); it != cache.end()) return *it;
  if (cache.size() > 512 || renderedBytes > kRenderedBudget) {
    cache.clear();
    renderedBytes = 0;
  }

  TextLayout layout;
  auto addLine = [&](QString line) {
    layout.widths.push_back(font.metrics().horizontalAdvance(line));
    layout.lines.push_back(std::move(line));
  };
  if (wrap) {
    if (!text.isEmpty()) {
      TextPieces& pieces = piecesOf(text);
      // Every Home page height is a font of its own.
      if (pieces.advances.size() > 64 && !pieces.advances.contains(fontKey)) pieces.advances.clear();
      std::vector<qreal>& advances = pieces.advances[fontKey];
      if (advances.empty()) advances.assign(pieces.distinct.size(), -1);
      const QFontMetricsF fm(font.metrics());
      for (const TextPieces::Paragraph& para : pieces.paragraphs) {
        wrapParagraph(para, pieces.distinct, advances, fm, width, layout);
      }
    }
  } else {
    QString cleaned = text;
    cleaned.remove(QLatin1Char('\r'));
    if (single) {
      cleaned.remove(QLatin1Char('\n'));
      addLine(std::move(cleaned));
    } else if (!cleaned.isEmpty()) {
      for (QString& para : cleaned.split(QLatin1Char('\n'))) addLine(std::move(para));
    }
  }
  for (int w : layout.widths) layout.maxWidth = std::max(layout.maxWidth, w);
  return *cache.insert(key, std::move(layout));
}


}  // namespace

// ---- Canvas

Canvas::Canvas(Surface& surface) : surface_(surface) { surface_.enterCanvas(); }

Canvas::~Canvas() {
  if (surface_.leaveCanvas()) surface_.flush();
}

const Font& Canvas::font() const {
  static const Font defaultFont("", 0);
  return font_ ? *font_ : defaultFont;
}

void Canvas::fillRect(const Rect& rect, QColor colour) {
  if (!surface_.drawable() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  fillDevice(surface_.toDevice(rect.left, rect.top, rect.right, rect.bottom), colour);
}

void Canvas::fillDevice(const QRect& device, QColor colour) {
  const QRect r = device & surface_.bounds();
  if (r.isEmpty()) return;
  if (colour.rgb() != qRgb(255, 255, 255)) {
    surface_.painter().fillRect(r, colour);
    surface_.addDirty(r);
    return;
  }
  // Only what was drawn on since the last white fill needs whitening, and only that changes on screen.
  const QRegion stale = surface_.notKnownWhite(r);
  if (!stale.isEmpty()) {
    QPainter& p = surface_.painter();
    for (const QRect& piece : stale) p.fillRect(piece, colour);
    surface_.addDirty(stale);
  }
  surface_.markWhite(r);
}

void Canvas::moveTo(int32_t x, int32_t y) { position_ = {x, y}; }

void Canvas::lineTo(int32_t x, int32_t y) {
  const Point from = position_;
  position_ = {x, y};
  if (!surface_.drawable()) return;
  const int64_t dx = int64_t{x} - from.x;
  const int64_t dy = int64_t{y} - from.y;
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return;
  if (surface_.scale() != 1.0) {
    scaledLine(from, dx, dy, steps);
    return;
  }
  const QRect bounds = surface_.bounds();
  QPainter& p = surface_.painter();
  const QRect box = QRect(QPoint(std::min(from.x, x), std::min(from.y, y)),
                          QPoint(std::max(from.x, x), std::max(from.y, y)));
  if (!box.intersects(bounds)) return;

  // A line far longer than the image can only come from wild coordinates; let Qt clip it.
  if (steps > 4 * int64_t{bounds.width() + bounds.height()} + 16) {
    p.setPen(QPen(pen_, 1, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPoint(from.x, from.y), QPoint(x, y));
    surface_.addDirty(box);
    return;
  }

  // Strokes run in the eight compass directions: Qt draws those exactly, and fast, when asked for the
  // pixels up to the one before the end point, both ends included.
  if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) {
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const QPoint last(x - sx, y - sy);
    if (steps == 1) {
      p.fillRect(QRect(from.x, from.y, 1, 1), pen_);
    } else {
      const QPen& current = p.pen();
      if (current.color() != pen_ || current.widthF() != 0 || current.capStyle() != Qt::SquareCap) {
        p.setPen(QPen(pen_, 0, Qt::SolidLine, Qt::SquareCap));
      }
      p.drawLine(QPoint(from.x, from.y), last);
    }
    surface_.addDirty(box);
    return;
  }

  // Bresenham, end point excluded.
  static std::vector<QPoint> points;
  points.clear();
  const int64_t ax = std::abs(dx), ay = std::abs(dy);
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  int64_t px = from.x, py = from.y;
  int64_t err = (ax >= ay ? ax : ay) / 2;
  for (int64_t i = 0; i < steps; ++i) {
    if (px >= bounds.left() && px <= bounds.right() && py >= bounds.top() && py <= bounds.bottom()) {
      points.emplace_back(static_cast<int>(px), static_cast<int>(py));
    }
    if (ax >= ay) {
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
  if (points.empty()) return;
  p.setPen(QPen(pen_, 1));
  p.drawPoints(points.data(), static_cast<int>(points.size()));
  surface_.addDirty(box);
}

// A line one logical pixel wide: each logical pixel of it is a square of device pixels, and a straight run of
// them one rectangle.
void Canvas::scaledLine(Point from, int64_t dx, int64_t dy, int64_t steps) {
  const QRect bounds = surface_.logicalBounds();
  const int64_t ax = std::abs(dx), ay = std::abs(dy);
  const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  const QRect box = QRect(QPoint(static_cast<int>(std::min<int64_t>(from.x, from.x + dx)),
                                 static_cast<int>(std::min<int64_t>(from.y, from.y + dy))),
                          QPoint(static_cast<int>(std::max<int64_t>(from.x, from.x + dx)),
                                 static_cast<int>(std::max<int64_t>(from.y, from.y + dy))));
  if (!box.intersects(bounds)) return;
  if (dx == 0 || dy == 0) {
    // Only the part on the image: wild coordinates stay out of integer range.
    const int64_t last = steps - 1;
    int64_t x0 = from.x, y0 = from.y, x1 = from.x + sx * last, y1 = from.y + sy * last;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 = std::max<int64_t>(x0, bounds.left());
    y0 = std::max<int64_t>(y0, bounds.top());
    x1 = std::min<int64_t>(x1, bounds.right());
    y1 = std::min<int64_t>(y1, bounds.bottom());
    if (x0 > x1 || y0 > y1) return;
    fillDevice(surface_.toDevice(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 + 1),
                                 static_cast<int32_t>(y1 + 1)),
               pen_);
    return;
  }
  // Bresenham, end point excluded, as at scale 1; a line far past the image is cut to it first. The blocks
  // are drawn together and their bounding box is marked once: a region of single blocks costs far more.
  static std::vector<QRect> blocks;
  blocks.clear();
  int64_t px = from.x, py = from.y;
  int64_t err = (ax >= ay ? ax : ay) / 2;
  const int64_t limit = 4 * int64_t{bounds.width() + bounds.height()} + 16;
  for (int64_t i = 0; i < steps && i < limit * 4; ++i) {
    if (px >= bounds.left() && px <= bounds.right() && py >= bounds.top() && py <= bounds.bottom()) {
      const auto x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
      blocks.push_back(surface_.toDevice(x, y, x + 1, y + 1));
    }
    if (ax >= ay) {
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
  if (blocks.empty()) return;
  QPainter& p = surface_.painter();
  QRect dirty;
  for (const QRect& b : blocks) {
    const QRect r = b & surface_.bounds();
    if (r.isEmpty()) continue;
    p.fillRect(r, pen_);
    dirty |= r;
  }
  surface_.addDirty(dirty);
}

void Canvas::setPixel(int32_t x, int32_t y, QColor colour) {
  if (surface_.scale() != 1.0) {
    if (surface_.drawable() && surface_.logicalBounds().contains(x, y)) {
      fillDevice(surface_.toDevice(x, y, x + 1, y + 1), colour);
    }
    return;
  }
  if (!surface_.drawable() || !surface_.bounds().contains(x, y)) return;
  surface_.painter().fillRect(QRect(x, y, 1, 1), colour);
  surface_.addDirty(QRect(x, y, 1, 1));
}

void Canvas::rectangle(const Rect& rect) {
  if (!surface_.drawable() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  fillRect({rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, brush_);
  fillRect({rect.left, rect.top, rect.right, rect.top + 1}, pen_);
  fillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, pen_);
  fillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, pen_);
  fillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, pen_);
}

int32_t Canvas::drawText(const QString& text, Rect& rect, unsigned format) {
  const Font& f = font();
  TextLayout& layout = layoutText(text, f, rect.width(), format);
  const int lineHeight = f.height();
  const int count = static_cast<int>(layout.lines.size());
  const bool single = format & DT_SINGLELINE;
  const int blockHeight = count * lineHeight;

  int top = rect.top;
  if (single) {
    if (format & DT_BOTTOM) {
      top = rect.bottom - lineHeight;
    } else if (format & DT_VCENTER) {
      top = (rect.top + rect.bottom - lineHeight) / 2;
    }
  }
  const int32_t result = single ? top - rect.top + lineHeight : blockHeight;

  if (format & DT_CALCRECT) {
    rect.bottom = rect.top + blockHeight;
    if (single) rect.right = rect.left + layout.maxWidth;
    return result;
  }
  if (!surface_.drawable() || rect.right <= rect.left || rect.bottom <= rect.top) return result;
  const QRect clip = surface_.toDevice(rect.left, rect.top, rect.right, rect.bottom) & surface_.bounds();
  if (clip.isEmpty()) return result;
  const qreal scale = surface_.scale();

  QPainter& p = surface_.painter();
  p.setClipRect(clip);
  QRect inked;
  for (int i = 0; i < count; ++i) {
    const int y = top + i * lineHeight;
    if (surface_.toDevice(y) > clip.bottom()) break;
    if (surface_.toDevice(y + lineHeight) <= clip.top() || layout.lines[i].isEmpty()) continue;
    int x = rect.left;
    if (format & DT_CENTER) {
      x = (rect.left + rect.right - layout.widths[i]) / 2;
    } else if (format & DT_RIGHT) {
      x = rect.right - layout.widths[i];
    }
    const TextLayout::Rendered& line = renderedLine(layout, static_cast<size_t>(i), f, textColour_, scale);
    const QPoint at = QPoint(surface_.toDevice(x), surface_.toDevice(y)) + line.offset;
    p.drawImage(at, line.image);
    inked |= QRect(at, line.image.size());
  }
  p.setClipping(false);
  // Accents and descenders may reach past their line's cell; what is flushed is what was inked.
  surface_.addDirty(clip & inked);
  return result;
}

int32_t Canvas::drawText(const QString& text, const Rect& rect, unsigned format) {
  Rect copy = rect;
  return drawText(text, copy, format);
}

QSize Canvas::textExtent(const QString& text) {
  return QSize(font().metrics().horizontalAdvance(text), font().height());
}

void Canvas::flush() { surface_.flush(); }

}  // namespace retrax
