// The Home page painter: the rules in the largest font that fits, and the active player's name.
#pragma once

#include <string>

#include "draw/paint_context.h"

namespace retrax {

extern const std::u16string homeText;

// What one paint chose, for tests and benchmarks.
struct HomePageResult {
  Rect homeFrameRect;
  Rect homeTextRect;
  int32_t fittedHeight = 0;  // F
  int32_t heightsTried = 0;
};

HomePageResult paintHomePage(PaintContext& ctx);

}  // namespace retrax
