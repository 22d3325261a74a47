// Screen geometry derived from the client area.
#include "layout.h"

namespace retrax {

// The unit is one 32nd of clientRect.bottom, and the inner area is inset by one unit on each side.
// For example, a bottom of 640 gives a unit of 20.
void computeLayout(ScreenLayout& layout, const Rect& clientRect) {
  layout.clientRect = clientRect;
  layout.lastClientRect = clientRect;
  const int32_t u = clientRect.bottom / 32;
  layout.unit = u;
  layout.innerRect = {clientRect.left + u, clientRect.top + u, clientRect.right - u, clientRect.bottom - u};
  const Rect& in = layout.innerRect;
  layout.centre = {(in.left + in.right) / 2, (in.top + in.bottom) / 2};
  layout.nameRect = {clientRect.left, clientRect.top, clientRect.right, clientRect.top + (u * 3) / 2};

  const int32_t iw = in.right - in.left;
  const int32_t b = in.bottom - 3;
  const int32_t t = b - u + 2;
  // Squares are u - 2 pixels wide, 2 pixels apart, with x as the right column's left edge. With u
  // = 20, the columns start at x - 40, x - 20 and x. The centre square (5) stays empty.
  const int32_t x = in.left + (iw * 7) / 10 + 2 * u;
  auto& k = layout.keypadRect;
  k[0] = {};
  k[5] = {};
  k[7] = {x - 2 * u, t - u, x - u - 2, t - 2};
  k[8] = {x - u, t - u, x - 2, t - 2};
  k[9] = {x, t - u, x + u - 2, t - 2};
  k[4] = {x - 2 * u, t, x - u - 2, b};
  k[6] = {x, t, x + u - 2, b};
  k[1] = {x - 2 * u, b + 2, x - u - 2, b + u};
  k[2] = {x - u, b + 2, x - 2, b + u};
  k[3] = {x, b + 2, x + u - 2, b + u};
}

}  // namespace retrax
