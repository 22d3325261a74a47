// Text layout for the canvas: a text cut into lines at its line breaks, or wrapped at blanks to a width, each
// line with its advance, measured through the backend.
//
// Layouts and the measured advances of words are kept across calls (the instruction texts are laid out again
// at every move, the Home page at many heights per paint), by text, font, width and the backend's
// measureDomain(); the caches are bounded and process-wide, for the painting thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "draw/backend.h"
#include "draw/font.h"

namespace retrax {

struct TextLayout {
  std::vector<std::u16string> lines;
  std::vector<int> widths;  // each line's advance, rounded
  int maxWidth = 0;
};

enum class LineBreaks {
  SingleLine,  // one line: line breaks dropped
  AtNewlines,  // a line per "\n"
  Wrapped      // a line per "\n", wrapped greedily at blanks to the width
};

// A logical advance rounded to whole pixels, as a line's width is.
int roundedAdvance(double advance);

// Measuring and drawing share this, so measuring always agrees with what is drawn. "\r" is ignored. When
// wrapping, a paragraph's leading blanks stay, the blanks at a break are dropped, and a word wider than the
// width stands alone on its line. Valid until the next call.
const TextLayout& layoutText(std::u16string_view text, Backend& backend, const Font& font, int width,
                             LineBreaks breaks);

}  // namespace retrax
