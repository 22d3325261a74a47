// Screen geometry derived from the client area: unit, inner area, centre, name band and keypad squares.
#pragma once

#include "game_state.h"

namespace retrax {

// Fills everything but the rectangles that the figure placement computes.
void computeLayout(ScreenLayout& layout, const Rect& clientRect);

}  // namespace retrax
