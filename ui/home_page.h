// The Home page painter: the rules in the largest font that fits, and the active player's name.
#pragma once

#include <QString>

#include "paint_context.h"

namespace retrax {

extern const QString homeText;

// What one paint chose, for tests and benchmarks.
struct HomePageResult {
  Rect homeFrameRect;
  Rect homeTextRect;
  int32_t fittedHeight = 0;  // F
  int32_t heightsTried = 0;
};

HomePageResult paintHomePage(PaintContext& ctx);

}  // namespace retrax
