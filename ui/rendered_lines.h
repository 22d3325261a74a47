// The rendered-line cache: each line of text rendered once, on a transparent image, in one colour.
//
// Blending a line image costs a tenth of drawing its glyphs, and the instruction texts are drawn again at
// every move. One cache serves every surface of the process (the painting thread only).
#pragma once

#include <QImage>
#include <QPoint>
#include <QtGlobal>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "draw/colour.h"
#include "draw/font.h"

namespace retrax {

struct RenderedLine {
  QImage image;   // only the ink, in device pixels; null when there was no memory to render it
  QPoint offset;  // of the image's top left from the line's cell
};

class RenderedLineCache {
 public:
  static RenderedLineCache& shared();

  // The line in this font and colour at this scale (device pixels per logical pixel), rendered now if it is
  // not kept. Valid until the next call.
  const RenderedLine& line(std::u16string_view text, const Font& font, Colour colour, double scale);

 private:
  struct Style {
    Font font;
    uint32_t argb;
    double scale;
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view t) const { return std::hash<std::u16string_view>{}(t); }
  };
  using Lines = std::unordered_map<std::u16string, RenderedLine, TextHash, std::equal_to<>>;

  // The lines of one font, colour and scale, by text; a text's lines come one after another, so the last
  // style asked for is checked first.
  std::vector<std::pair<Style, Lines>> styles_;
  size_t last_ = 0;
  qsizetype bytes_ = 0;
  size_t count_ = 0;
};

}  // namespace retrax
