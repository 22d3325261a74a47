// <windows.h> for the front end. GDI's DrawText flags are macros that would rewrite the canvas' own
// DT_ constants (same names and values, in namespace retrax); the front end never calls GDI's DrawText.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#undef DT_LEFT
#undef DT_TOP
#undef DT_CENTER
#undef DT_RIGHT
#undef DT_VCENTER
#undef DT_BOTTOM
#undef DT_WORDBREAK
#undef DT_SINGLELINE
#undef DT_CALCRECT
