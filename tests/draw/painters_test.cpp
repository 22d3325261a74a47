// Every painter draws through any backend: the three screens on the headless one, no toolkit involved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/home_page.h"
#include "draw/play_screen.h"
#include "draw/scores_screen.h"
#include "game/game.h"
#include "game/random.h"
#include "tests/draw/pixel_backend.h"
#include "tests/support/null_presenter.h"

namespace retrax {
namespace {

// True when some text call drew exactly this string, as a whole drawn line.
bool drew(const test::PixelBackend& b, std::u16string_view text) {
  const auto texts = b.callsOf("text");
  return std::any_of(texts.begin(), texts.end(), [&](const auto& c) { return c.text == text; });
}

TEST(DrawPainters, EveryScreenDrawsOnTheHeadlessBackend) {
  struct Case { Screen screen; double scale; std::vector<std::u16string_view> texts; };
  const Case cases[] = {
      {Screen::Play, 1.0, {u"Trace Count", u"Round: 1", u"Points: 0  (Hardest)", u"8", u"1"}},
      {Screen::Play, 1.5, {u"Trace Count", u"Round: 1"}},
      {Screen::Home, 1.0, {u"A"}},
      {Screen::Scores, 2.0, {u"Game Scores", u"Cum. Scores", u"Performance%", u"Time", u"A", u"B"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.screen));
    NullPresenter presenter;
    CRand random(7);
    // A fixed seed and a function that always returns 0 make each run draw the same game.
    Game game(presenter, random, [] { return int64_t{0}; });
    const int w = 1000, h = 640;
    game.paint({0, 0, w, h});
    GdiResources res;
    res.recreateLayoutFonts(h);
    // The device size is the 1000 x 640 area times the scale, rounded; at 1.5 that is 1500 x 960.
    test::PixelBackend b(static_cast<int>(w * k.scale + 0.5), static_cast<int>(h * k.scale + 0.5), k.scale);
    PaintContext ctx{b, game.state(), game.layout(), res, {}};
    if (k.screen == Screen::Play) {
      // The expected Points text names Hardest, the difficulty set here.
      game.mutableState().difficulty = Hardest;
      game.startGame();
      paintPlayScreen(ctx, false, false);
      const int32_t v = game.state().currentVertex;
      // The current vertex's start point, scaled and rounded to the device pixel that the red dot
      // must cover.
      const auto x = static_cast<int32_t>(game.state().startX[v] * k.scale + 0.5);
      const auto y = static_cast<int32_t>(game.state().startY[v] * k.scale + 0.5);
      EXPECT_EQ(b.at(x, y), 0xFFFF0000u) << "the red dot";
      // A stroke reaches the backend either as a line call or as a pixels call.
      EXPECT_FALSE(b.callsOf("line").empty() && b.callsOf("pixels").empty()) << "no strokes";
    } else if (k.screen == Screen::Home) {
      const HomePageResult r = paintHomePage(ctx);
      EXPECT_GT(r.fittedHeight, 0);
      EXPECT_GT(b.callsOf("text").size(), 10u) << "the rules, wrapped";
    } else {
      // The scores screen is expected to draw both of these player names.
      game.mutableState().playerNames = {"A", "B"};
      paintScoresScreen(ctx);
    }
    for (std::u16string_view t : k.texts) EXPECT_TRUE(drew(b, t)) << std::string(t.begin(), t.end());
    // No painter drew off the device, and every screen flushed at least once.
    EXPECT_EQ(b.outside, 0);
    EXPECT_GE(b.flushes, 1);
  }
}

}  // namespace
}  // namespace retrax
