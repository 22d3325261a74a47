// The canvas that painters draw through, with its own line and text rules, over any backend.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "draw/utf.h"

namespace retrax {

// ---- Backend

int32_t Backend::toDevice(int32_t logical) const {
  const double s = scale();
  if (s == 1.0) return logical;
  // Wild coordinates stay wild without leaving int's range.
  return static_cast<int32_t>(std::clamp(std::floor(logical * s + 0.5), -1e9, 1e9));
}

Rect Backend::toDevice(const Rect& logical) const {
  return Rect{toDevice(logical.left), toDevice(logical.top), toDevice(logical.right), toDevice(logical.bottom)};
}

Rect Backend::logicalBounds() const {
  const double s = scale();
  if (s == 1.0) return deviceBounds();
  return Rect{0, 0, static_cast<int32_t>(std::ceil(deviceWidth() / s)),
              static_cast<int32_t>(std::ceil(deviceHeight() / s))};
}

// ---- Text layout

namespace {

Rect intersected(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool isEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

struct TextLayout {
  std::vector<std::u16string> lines;
  std::vector<int> widths;
  int maxWidth = 0;
};

bool isBlank(char16_t c) { return c == u' '; }

// A text cut into paragraphs and pieces (runs of blanks, words): the same at every font and width.
// Kerning is off, so nothing is shaped across a blank and a line's advance is the sum of its pieces'
// advances: each distinct piece is measured once per font, not once per line it might end. The sums
// are exact (advances are in 64ths of a pixel) and are rounded as a whole line's advance is.
struct TextPieces {
  struct Piece {
    size_t start, end;
    int id;  // the same for equal pieces
    bool blanks;
  };
  struct Paragraph {
    std::u16string text;
    std::vector<Piece> pieces;
    // Tab stops depend on where the line starts, and a U+009C ends what is measured: such paragraphs
    // are measured a whole line at a time.
    bool additive;
  };
  std::vector<Paragraph> paragraphs;
  std::vector<std::u16string> distinct;
  // By measuring font, then piece id; negative until measured.
  std::unordered_map<std::string, std::vector<double>> advances;
};

std::vector<std::u16string> split(std::u16string_view text, char16_t at) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(at, start);
    parts.emplace_back(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

std::u16string without(std::u16string_view text, char16_t c) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t x : text)
    if (x != c) out.push_back(x);
  return out;
}

TextPieces& piecesOf(std::u16string_view text) {
  static std::unordered_map<std::u16string, TextPieces> cache;
  if (auto it = cache.find(std::u16string(text)); it != cache.end()) return it->second;
  if (cache.size() > 64) cache.clear();
  TextPieces pieces;
  std::unordered_map<std::u16string, int> ids;
  for (std::u16string& para : split(without(text, u'\r'), u'\n')) {
    TextPieces::Paragraph p{std::move(para), {}, true};
    const std::u16string& t = p.text;
    p.additive = t.find(u'\t') == std::u16string::npos && t.find(char16_t(0x9c)) == std::u16string::npos;
    for (size_t i = 0, n = t.size(); i < n;) {
      const bool blanks = isBlank(t[i]);
      size_t j = i;
      while (j < n && isBlank(t[j]) == blanks) ++j;
      std::u16string piece = t.substr(i, j - i);
      auto id = ids.find(piece);
      if (id == ids.end()) {
        id = ids.emplace(piece, static_cast<int>(pieces.distinct.size())).first;
        pieces.distinct.push_back(std::move(piece));
      }
      p.pieces.push_back({i, j, id->second, blanks});
      i = j;
    }
    pieces.paragraphs.push_back(std::move(p));
  }
  return cache.emplace(std::u16string(text), std::move(pieces)).first->second;
}

int rounded(double advance) { return static_cast<int>(std::floor(advance + 0.5)); }

// Greedy wrapping at blanks. A paragraph's leading blanks stay; the blanks at a break are dropped; a word
// wider than the width stands alone on its line.
void wrapParagraph(const TextPieces::Paragraph& para, const std::vector<std::u16string>& distinct,
                   std::vector<double>& advances, Backend& backend, const Font& font, int width,
                   TextLayout& out) {
  const std::vector<TextPieces::Piece>& ps = para.pieces;
  const size_t n = ps.size();
  size_t i = 0;
  size_t first = 0;  // the line's first piece
  const std::u16string_view text = para.text;
  // The advance of pieces [first, to), given that of [first, from).
  auto extend = [&](double advance, size_t from, size_t to) {
    if (!para.additive) {
      return backend.measureText(font, text.substr(ps[first].start, ps[to - 1].end - ps[first].start));
    }
    for (size_t k = from; k < to; ++k) {
      double& a = advances[static_cast<size_t>(ps[k].id)];
      if (a < 0) a = backend.measureText(font, distinct[static_cast<size_t>(ps[k].id)]);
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
    double advance = i > first ? extend(0, first, i) : 0;
    while (i < n) {
      size_t j = i + 1;  // a run of blanks, as a word ends here
      if (j < n) ++j;    // and the word after it
      const double longer = extend(advance, i, j);
      if (rounded(longer) > width) break;
      advance = longer;
      i = j;
    }
    const size_t start = first < n ? ps[first].start : 0;
    const size_t end = i > first ? ps[i - 1].end : start;
    out.lines.emplace_back(text.substr(start, end - start));
    out.widths.push_back(rounded(advance));
    if (i >= n) break;
  }
}

std::string fontKey(const Backend& backend, const Font& font) {
  std::string key = std::to_string(backend.measureDomain());
  key += '\x1f';
  key += std::to_string(font.height());
  key += '\x1f';
  key += font.face();
  return key;
}

// Measuring and drawing share this, so CALCRECT always agrees with what is drawn. Layouts are kept
// because the instruction texts are laid out again at every move.
const TextLayout& layoutText(std::u16string_view text, Backend& backend, const Font& font, int width,
                             unsigned format) {
  static std::unordered_map<std::u16string, TextLayout> cache;
  const bool single = format & DT_SINGLELINE;
  const bool wrap = !single && (format & DT_WORDBREAK);
  const std::string fk = fontKey(backend, font);
  std::u16string key(fk.begin(), fk.end());
  key += u'\x1f';
  for (char c : std::to_string(wrap ? width : -1)) key += static_cast<char16_t>(c);
  key += single ? u's' : u'm';
  key += u'\x1f';
  key += text;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() > 512) cache.clear();

  TextLayout layout;
  auto addLine = [&](std::u16string line) {
    layout.widths.push_back(rounded(backend.measureText(font, line)));
    layout.lines.push_back(std::move(line));
  };
  if (wrap) {
    if (!text.empty()) {
      TextPieces& pieces = piecesOf(text);
      // Every Home page height is a font of its own.
      if (pieces.advances.size() > 64 && !pieces.advances.contains(fk)) pieces.advances.clear();
      std::vector<double>& advances = pieces.advances[fk];
      if (advances.empty()) advances.assign(pieces.distinct.size(), -1);
      for (const TextPieces::Paragraph& para : pieces.paragraphs) {
        wrapParagraph(para, pieces.distinct, advances, backend, font, width, layout);
      }
    }
  } else {
    std::u16string cleaned = without(text, u'\r');
    if (single) {
      addLine(without(cleaned, u'\n'));
    } else if (!cleaned.empty()) {
      for (std::u16string& para : split(cleaned, u'\n')) addLine(std::move(para));
    }
  }
  for (int w : layout.widths) layout.maxWidth = std::max(layout.maxWidth, w);
  return cache.emplace(std::move(key), std::move(layout)).first->second;
}

}  // namespace

// ---- Canvas

Canvas::Canvas(Backend& backend) : backend_(backend) { backend_.enterCanvas(); }

Canvas::~Canvas() {
  if (backend_.leaveCanvas()) backend_.flush();
}

const Font& Canvas::font() const {
  static const Font defaultFont("", 0);
  return font_ ? *font_ : defaultFont;
}

void Canvas::fillRect(const Rect& rect, Colour colour) {
  if (!backend_.drawable() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  const Rect r = intersected(backend_.toDevice(rect), backend_.deviceBounds());
  if (!isEmpty(r)) backend_.fillRect(r, colour);
}

void Canvas::moveTo(int32_t x, int32_t y) { position_ = {x, y}; }

void Canvas::lineTo(int32_t x, int32_t y) {
  const Point from = position_;
  position_ = {x, y};
  if (!backend_.drawable()) return;
  const int64_t dx = int64_t{x} - from.x;
  const int64_t dy = int64_t{y} - from.y;
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return;
  if (backend_.scale() != 1.0) {
    scaledLine(from, dx, dy, steps);
    return;
  }
  const Rect bounds = backend_.deviceBounds();
  if (std::max(from.x, x) < bounds.left || std::min(from.x, x) >= bounds.right ||
      std::max(from.y, y) < bounds.top || std::min(from.y, y) >= bounds.bottom) {
    return;
  }
  const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) {
    // Strokes run in the eight compass directions: the steps on the image are one run, drawn as one line.
    int64_t lo = 0, hi = steps - 1;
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
    if (a == b) {
      backend_.fillRect(Rect{a.x, a.y, a.x + 1, a.y + 1}, pen_);
    } else {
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
  static std::vector<Rect> blocks;
  blocks.clear();
  const int64_t ax = std::abs(dx), ay = std::abs(dy);
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const bool xMajor = ax >= ay;
  const int64_t major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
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
    if (px >= bounds.left && px < bounds.right && py >= bounds.top && py < bounds.bottom) {
      const auto x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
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
  if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return;
  fillRect(Rect{x, y, x + 1, y + 1}, colour);
}

void Canvas::rectangle(const Rect& rect) {
  if (!backend_.drawable() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  fillRect({rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, brush_);
  fillRect({rect.left, rect.top, rect.right, rect.top + 1}, pen_);
  fillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, pen_);
  fillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, pen_);
  fillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, pen_);
}

int32_t Canvas::drawText(std::u16string_view text, Rect& rect, unsigned format) {
  const Font& f = font();
  const TextLayout& layout = layoutText(text, backend_, f, rect.width(), format);
  const int lineHeight = backend_.fontMetrics(f).height;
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
  if (!backend_.drawable() || rect.right <= rect.left || rect.bottom <= rect.top) return result;
  const Rect clip = intersected(backend_.toDevice(rect), backend_.deviceBounds());
  if (isEmpty(clip)) return result;
  for (int i = 0; i < count; ++i) {
    const int y = top + i * lineHeight;
    if (backend_.toDevice(y) >= clip.bottom) break;
    if (backend_.toDevice(y + lineHeight) <= clip.top || layout.lines[static_cast<size_t>(i)].empty()) continue;
    int x = rect.left;
    const int w = layout.widths[static_cast<size_t>(i)];
    if (format & DT_CENTER) {
      x = (rect.left + rect.right - w) / 2;
    } else if (format & DT_RIGHT) {
      x = rect.right - w;
    }
    backend_.drawText(f, layout.lines[static_cast<size_t>(i)], Point{backend_.toDevice(x), backend_.toDevice(y)},
                      textColour_, clip);
  }
  return result;
}

int32_t Canvas::drawText(std::u16string_view text, const Rect& rect, unsigned format) {
  Rect copy = rect;
  return drawText(text, copy, format);
}

int32_t Canvas::drawText(std::string_view utf8, Rect& rect, unsigned format) {
  return drawText(std::u16string_view(utf8ToUtf16(utf8)), rect, format);
}

int32_t Canvas::drawText(std::string_view utf8, const Rect& rect, unsigned format) {
  Rect copy = rect;
  return drawText(std::u16string_view(utf8ToUtf16(utf8)), copy, format);
}

Extent Canvas::textExtent(std::u16string_view text) {
  return Extent{rounded(backend_.measureText(font(), text)), backend_.fontMetrics(font()).height};
}

Extent Canvas::textExtent(std::string_view utf8) { return textExtent(std::u16string_view(utf8ToUtf16(utf8))); }

}  // namespace retrax
