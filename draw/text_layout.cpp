// Text layout: lines cut at line breaks or wrapped at blanks, measured through the backend, and kept.
#include "draw/text_layout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace retrax {

int roundedAdvance(double advance) { return static_cast<int>(std::floor(advance + 0.5)); }

namespace {

std::u16string without(std::u16string_view text, char16_t c) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t x : text)
    if (x != c) out.push_back(x);
  return out;
}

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
      if (roundedAdvance(longer) > width) break;
      advance = longer;
      i = j;
    }
    const size_t start = first < n ? ps[first].start : 0;
    const size_t end = i > first ? ps[i - 1].end : start;
    out.lines.emplace_back(text.substr(start, end - start));
    out.widths.push_back(roundedAdvance(advance));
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

}  // namespace

const TextLayout& layoutText(std::u16string_view text, Backend& backend, const Font& font, int width,
                             LineBreaks breaks) {
  static std::unordered_map<std::u16string, TextLayout> cache;
  const bool single = breaks == LineBreaks::SingleLine;
  const bool wrap = breaks == LineBreaks::Wrapped;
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
    layout.widths.push_back(roundedAdvance(backend.measureText(font, line)));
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

}  // namespace retrax
