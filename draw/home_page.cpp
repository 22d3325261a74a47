// The Home page painter: the rules in the largest bold font that fits the panel, and the active name.
#include "draw/home_page.h"

#include <algorithm>
#include <memory>

#include "draw/title.h"

namespace retrax {

const std::u16string homeText = 
    u"   This is the Home Page for RETRAX, which you will see before each game. From here you can start a game "
    u"by pressing the End key. While this page is on the screen, you can change the game difficulty factor. "
    u"Click on the Game Difficulty menu up in the Menu Bar and then select the desired difficulty. Easy is the "
    u"default."
    u"\n   One or two people can play. Their default names are A and B. You can change these by clicking "
    u"anywhere on this screen and typing in the new name(s). At the top of this screen as well as on the Title "
    u"Bar is the name of the active player. You can switch players by pressing the Tab key. To see the scores "
    u"from all the games completed during this session press the F1 key."
    u"\n   A game consists of six rounds, which all have the same difficulty. At the beginning of a round, "
    u"RETRAX will draw an image consisting of 16, 24, 40, or 64 line segments depending on the difficulty "
    u"setting. The end of the last segment will have a red dot. This marks your starting point."
    u"\n   The objective is to erase the drawing by retracing the strokes made by the computer. In other words, "
    u"you need to move the red dot over the line segments, thus erasing the drawing. To move the dot you can "
    u"use the keys in the numeric keypad or you can click on a simulated keypad consisting of blue squares "
    u"drawn near the bottom of the screen. The play screen has the drawing that you must erase as well as some "
    u"instructions, which you should read. You can delete these instructions by pressing the Delete key. You "
    u"can get them back by pressing the Insert key."
    u"\n   When the computer draws the image it may go over a segment more than once. When erasing such a "
    u"segment, you will also need to go over it the same number of times. This is the only tricky part of this "
    u"game: knowing when to go over a segment more than once."
    u"\n   At the top center of the play screen you'll see the Trace Counter. This starts out with the number of "
    u"line segments in the current drawing. Each time you press one of the keys in the numeric keypad or click "
    u"on a key of the simulated keypad, the trace count is decremented. Ideally the trace count becomes zero "
    u"when you erase the last segment. This is a good round, one for which you'll get points. If the trace "
    u"counter goes to zero before the drawing is completely erased, then you have a bad round for which no "
    u"points are awarded. You may get stranded in which case you should abort the round by pressing the End "
    u"key. You can also abort the entire game and return here by pressing the Home key. ";

namespace {

constexpr std::string_view kHomeFace = "Arial Bold";

// Only one fitted font exists at a time: the old one goes before the new one is made.
const Font& remakeHomeFont(GdiResources& res, int32_t height) {
  res.homeTextFont.reset();
  res.homeTextFont = std::make_unique<Font>(kHomeFace, height);
  return *res.homeTextFont;
}

int32_t measuredBottom(Canvas& canvas, const Rect& textRect) {
  Rect probe = textRect;
  canvas.drawText(homeText, probe, DT_CALCRECT | DT_WORDBREAK);
  return probe.bottom;
}

}  // namespace

HomePageResult paintHomePage(PaintContext& ctx) {
  const Rect& client = ctx.layout.clientRect;
  const int32_t w = client.right;
  const int32_t h0 = client.bottom;
  HomePageResult r;
  Rect& frame = r.homeFrameRect;
  Rect& text = r.homeTextRect;
  frame = {w / 24, h0 / 18, w - w / 24, h0 - h0 / 18};
  text = {w / 24 + 4, h0 / 18 + 4, w - w / 24 - 4, h0 - h0 / 18 - 4};

  Canvas canvas(ctx.backend);

  // The top margin follows the width; the bottom limit stays where the margins put it.
  const int32_t t = ((frame.right - frame.left) / 33 * 3) / 2;
  frame.top = t;
  text.top = t + 4;

  // The first height whose text reaches the bottom limit. A text block is at least one line, and a line
  // is about as tall as its font, so heights beyond the text box's own height cannot fit: the cap only
  // guards against a window too small for any of this to mean much.
  const int32_t first = h0 / 34;
  const int32_t cap = first + std::max(0, text.bottom - text.top) + 64;
  int32_t h = first;
  while (true) {
    canvas.selectFont(remakeHomeFont(ctx.res, h));
    ++r.heightsTried;
    if (measuredBottom(canvas, text) >= text.bottom || h >= cap) break;
    ++h;
  }

  const int32_t fitted = std::max(0, h - 2);
  r.fittedHeight = fitted;
  canvas.selectFont(remakeHomeFont(ctx.res, fitted));
  const int32_t b = measuredBottom(canvas, text);
  text.bottom = b + fitted / 2;
  frame.bottom = text.bottom + 4;

  canvas.fillRect(client, ctx.res.blackBrush);
  canvas.selectPen(ctx.res.redPen);
  canvas.selectBrush(ctx.res.beigeBrush);
  canvas.rectangle(frame);
  canvas.setTextColor(Colour(0, 0, 0));
  canvas.drawText(homeText, text, DT_WORDBREAK);

  if (ctx.res.playerNameFont) canvas.selectFont(*ctx.res.playerNameFont);
  canvas.setTextColor(Colour(255, 255, 0));
  const int32_t player = ctx.state.activePlayer == 1 ? 1 : 0;
  canvas.drawText(shownName(ctx.state.playerNames[player]), ctx.layout.nameRect,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  canvas.setTextColor(Colour(0, 0, 0));
  return r;
}

}  // namespace retrax
