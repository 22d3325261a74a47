// The Play screen painters: the figure, the red dot, the Trace Count box, the keypad and the instructions.
#include "draw/play_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "game/tables.h"

namespace retrax {

// Left column of the Play screen instructions, drawn word-wrapped into instructionLeftRect by
// drawInstructionTexts; each "\n\n" ends a paragraph and leaves a blank line before the next.
const std::u16string instructionsLeftText = 
    u"To get rid of this text press the Delete key. To bring it back press the Insert key."
    u"\n\nThe object of this game is to erase the drawing displayed on the screen by retracing the line "
    u"segments starting at the red dot. This is accomplished by means of the keys in the numeric key pad as "
    u"explained below."
    u"\n\nMake sure that the Numeric Lock is on because you'll have to use the keys in the numeric keypad, "
    u"located on the far right of your keyboard. The red dot shows where you are at any given time. The "
    u"function of the keys in the numeric keypad is as follows:"
    u"\n   The six (6) key will move the dot to the right. The three (3) key will move it towards the lower "
    u"right corner of the screen, The two (2) key will move it down. The one (1) key will move it toward the "
    u"lower left corner. The four (4) key will move it to the left. The seven (7) key will move it toward the "
    u"upper left corner. The eight (8) key will move it up. The nine (9) key will move it toward the upper "
    u"right corner. If you would rather use the mouse, then click on one of the eight blue squares that "
    u"represent the keys of the numeric keypad."
    u"\n\nThe dot must be moved over the line segments that make up the drawing displayed on the screen. By "
    u"doing so, you will erase the image. In some cases you may have to go over a line segment more than "
    u"once in order to erase it. This happens when the computer drew that segment more than once. ";

// Right column of the instructions, drawn the same way into instructionRightRect in the same call.
const std::u16string instructionsRightText = 
    u"Every time you press one of the keys listed previously, the Trace Count will be decremented by one. If "
    u"this should reach zero before the drawing is erased, the round is a loss resulting in no points being "
    u"awarded to you. The next round, if there is one, will start automatically, otherwise you'll be returned "
    u"to the Home page where you can start a new game. A good round is one where the entire drawing is "
    u"erased before the Trace Count reaches zero. This is worth 10 points for the easy game, 20 for the "
    u"medium game, 40 for the hard game, and 100 for the hardest game. A perfect game is worth six times the "
    u"round points."
    u"\n\nA game consists of six rounds that have the same difficulty. At the end of the sixth round, you'll "
    u"be returned to the Home page where you may start a new game of the same or different difficulty."
    u"\n\nTo abort a round press the End key. You might do this if you find yourself stranded. This is a "
    u"situation where the red dot is not on any line, in which case none of the keys will do anything."
    u"\n\nTo look at the scores of completed games press the F1 key"
    u"\n\nTo abort a game and return to the Home page press the Home key."
    u"\n\nTo exit at any time press the Alt and F4 keys or click on the Exit item of the File Menu.";

namespace {

// The fonts exist once the first paint has computed the layout; before that the default font stands in.
void selectIfMade(Canvas& canvas, const std::unique_ptr<Font>& font) {
  // A null pointer leaves whatever font the canvas already has selected.
  if (font) canvas.selectFont(*font);
}

// Selects instructionFont and then draws both columns with it; the font stays selected on this
// canvas after the call.
void drawInstructionTexts(PaintContext& ctx, Canvas& canvas) {
  selectIfMade(canvas, ctx.res.instructionFont);
  canvas.drawText(instructionsLeftText, ctx.layout.instructionLeftRect, DT_WORDBREAK);
  canvas.drawText(instructionsRightText, ctx.layout.instructionRightRect, DT_WORDBREAK);
}

// Both instruction columns white again, before the keypad between them is painted; the texts come back
// only where the caller draws them.
void clearInstructionColumns(PaintContext& ctx, Canvas& canvas) {
  // Filling with white both erases any text and gives the columns their background, so showing and
  // hiding can share this step.
  canvas.fillRect(ctx.layout.instructionLeftRect, ctx.res.whiteBrush);
  canvas.fillRect(ctx.layout.instructionRightRect, ctx.res.whiteBrush);
}

// The strokes the arrays can hold for a figure; the attempted move's slot is never a stroke.
int32_t strokeCount(const GameState& s) { return std::clamp(s.segmentCount, 0, MOVE_SLOT); }

}  // namespace

// Paints in a fixed order: background, count box, instruction columns, keypad, optional texts,
// then the strokes, and last the dot. The dot comes last so that no stroke covers it.
// paintCountBox and paintKeypad each open their own Canvas on the same backend.
void paintPlayScreen(PaintContext& ctx, bool partial, bool strokeSounds) {
  Canvas canvas(ctx.backend);
  const GameState& s = ctx.state;
  // A partial paint whitens only figureRect and keeps the rest of the client area. A full paint
  // whitens the whole client area first.
  canvas.fillRect(partial ? ctx.layout.figureRect : ctx.layout.clientRect, ctx.res.whiteBrush);
  paintCountBox(ctx);
  clearInstructionColumns(ctx, canvas);
  paintKeypad(ctx);
  // Only the value 1 brings the texts back. Any other value leaves the freshly whitened columns
  // empty.
  if (s.instructionsShown == 1) drawInstructionTexts(ctx, canvas);

  const int32_t n = strokeCount(s);
  // Stroke 0 is drawn without a sound, so with n = 16 and every stroke present, a new figure plays
  // 15 stroke sounds.
  if (n > 0 && s.present[0] > 0) {
    canvas.moveTo(s.startX[0], s.startY[0]);
    canvas.lineTo(s.endX[0], s.endY[0]);
  }
  // A slot whose present count is 0 or less is skipped, so erased strokes vanish on repaint. Each
  // stroke that is drawn blocks on its sound, which makes a new figure appear one stroke at a
  // time.
  for (int32_t i = 1; i < n; ++i) {
    if (s.present[i] <= 0) continue;
    canvas.moveTo(s.startX[i], s.startY[i]);
    canvas.lineTo(s.endX[i], s.endY[i]);
    if (strokeSounds) {
      // The stroke must be on screen while its sound plays.
      canvas.flush();
      // playSoundSync may be an empty std::function, and calling that would throw
      // std::bad_function_call.
      if (ctx.playSoundSync) ctx.playSoundSync(SoundId::Stroke);
    }
  }
  // currentVertex picks the stroke whose start point the dot marks; paintDot ignores an index
  // outside the stroke arrays.
  paintDot(ctx, s.currentVertex);
}

// Fills the four count-box areas: value and label in beige, round in green and points in yellow. A
// red outline then goes around the label's width, from the label's top down to the points' bottom.
// The texts are drawn over all of this in countBoxFont.
void paintCountBox(PaintContext& ctx) {
  Canvas canvas(ctx.backend);
  const GameState& s = ctx.state;
  const ScreenLayout& l = ctx.layout;
  canvas.fillRect(l.countValueRect, ctx.res.beigeBrush);
  canvas.fillRect(l.countLabelRect, ctx.res.beigeBrush);
  canvas.fillRect(l.roundRect, ctx.res.greenBrush);
  canvas.fillRect(l.pointsRect, ctx.res.yellowBrush);

  canvas.selectPen(ctx.res.redPen);
  // The outline is one closed path: a moveTo, then four lineTo calls that end back at the starting
  // corner.
  canvas.moveTo(l.countLabelRect.left, l.countLabelRect.top);
  canvas.lineTo(l.countLabelRect.right, l.countLabelRect.top);
  canvas.lineTo(l.countLabelRect.right, l.pointsRect.bottom);
  canvas.lineTo(l.countLabelRect.left, l.pointsRect.bottom);
  canvas.lineTo(l.countLabelRect.left, l.countLabelRect.top);

  selectIfMade(canvas, ctx.res.countBoxFont);
  // The label sits at the bottom of its rect. The value has no DT_VCENTER, so a traceCount of 16
  // is drawn as "16" at the top of countValueRect.
  canvas.drawText(u"Trace Count", l.countLabelRect, DT_SINGLELINE | DT_BOTTOM | DT_CENTER);
  canvas.drawText(std::to_string(s.traceCount), l.countValueRect, DT_SINGLELINE | DT_CENTER);
  canvas.drawText("Round: " + std::to_string(s.roundNumber), l.roundRect,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  // With gamePoints 40 the line reads "Points: 40  (" plus this name plus ")".
  const std::string_view name = difficultyInfo(s.difficulty).name;
  canvas.drawText("Points: " + std::to_string(s.gamePoints) + "  (" + std::string(name) + ")",
                  l.pointsRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  // Puts the black pen back after the red outline.
  canvas.selectPen(ctx.res.blackPen);
}

// keypadRect is indexed by the key's digit. Key 5 is never filled or labelled, because it moves
// the dot nowhere.
void paintKeypad(PaintContext& ctx) {
  Canvas canvas(ctx.backend);
  const ScreenLayout& l = ctx.layout;
  for (int key : {8, 2, 6, 4, 9, 7, 3, 1}) canvas.fillRect(l.keypadRect[key], ctx.res.keypadBrush);
  // The key digits share the instruction font; before the layout fonts exist, the default font is
  // used.
  selectIfMade(canvas, ctx.res.instructionFont);
  for (int key : {8, 2, 6, 4, 9, 3, 7, 1}) {
    canvas.drawText(std::to_string(key), l.keypadRect[key], DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
}

// Draws the dot as a 3×3 pixel block centred on the vertex's start point. An index below 0 or at
// or beyond kStrokeSlots draws nothing.
void paintDot(PaintContext& ctx, int32_t vertex) {
  if (vertex < 0 || vertex >= kStrokeSlots) return;
  Canvas canvas(ctx.backend);
  const int32_t x = ctx.state.startX[vertex];
  const int32_t y = ctx.state.startY[vertex];
  // The colour is read as an RGB value from the entry kDotColourEntry of the difficulty table.
  const Colour red = Colour::fromRgb(static_cast<uint32_t>(kDifficultyTable[kDotColourEntry]));
  // The centre pixel, then its four side neighbours, then the four diagonal ones: nine pixels,
  // each set once.
  const Point order[] = {{x, y},         {x + 1, y},     {x - 1, y},     {x, y + 1},    {x, y - 1},
                         {x + 1, y + 1}, {x - 1, y - 1}, {x + 1, y - 1}, {x - 1, y + 1}};
  for (const Point& p : order) canvas.setPixel(p.x, p.y, red);
}

// Repaints the keypad because clearing the columns whitens over it. The texts are then drawn on
// top.
void showInstructions(PaintContext& ctx) {
  Canvas canvas(ctx.backend);
  clearInstructionColumns(ctx, canvas);
  paintKeypad(ctx);
  drawInstructionTexts(ctx, canvas);
}

// The same as showInstructions but without the texts; the keypad still has to be repainted after
// the clear.
void hideInstructions(PaintContext& ctx) {
  Canvas canvas(ctx.backend);
  clearInstructionColumns(ctx, canvas);
  paintKeypad(ctx);
}

}  // namespace retrax
