// The Play screen painters: the figure, the red dot, the Trace Count box, the keypad and the instructions.
#pragma once

#include <string>

#include "draw/paint_context.h"

namespace retrax {

extern const std::u16string instructionsLeftText;
extern const std::u16string instructionsRightText;

void paintPlayScreen(PaintContext& ctx, bool partial, bool strokeSounds);
void paintCountBox(PaintContext& ctx);
void paintKeypad(PaintContext& ctx);
void paintDot(PaintContext& ctx, int32_t vertex);
// The painting of Insert and Delete; instructionsShown is the game's to set.
void showInstructions(PaintContext& ctx);
void hideInstructions(PaintContext& ctx);

}  // namespace retrax
