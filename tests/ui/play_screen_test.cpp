// The Play screen painters, pixel by pixel on a framebuffer, for figures the game itself placed.
#include <gtest/gtest.h>

#include <QColor>
#include <vector>

#include "game/game.h"
#include "draw/play_screen.h"
#include "ui/surface.h"
#include "tests/support/null_presenter.h"

namespace retrax {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
// The colour the keypad squares are outlined in. It is told apart from every other colour the
// tests read.
const QRgb kKeypad = qRgb(0, 201, 255);
const QRgb kBeige = qRgb(248, 232, 212);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kYellow = qRgb(255, 255, 0);
// Magenta is used only as a background the painters never draw. Any pixel still magenta after
// painting was not touched.
const QRgb kMagenta = qRgb(255, 0, 255);


// QRect takes a width and height rather than right and bottom edges. Those come from Rect's
// width() and height().
QRect q(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// A round in progress, placed by the game for a client size, painted by the painters under test.
struct Scene {
  // paint() places the layout for the client size first. The difficulty must be set before
  // startGame, which then lays out a round of that difficulty from the seeded random source.
  Scene(int w, int h, int32_t difficulty = Easy, uint32_t seed = 7) : random(seed) {
    surface.resize(QSize(w, h));
    game.paint({0, 0, w, h});
    res.recreateLayoutFonts(h);
    game.mutableState().difficulty = difficulty;
    game.startGame();
  }
  PaintContext ctx() {
    // The sound callback goes through onSound on each call. A test that assigns onSound after
    // making a context still changes what that context does.
    return PaintContext{surface, game.state(), game.layout(), res, [this](SoundId id) { onSound(id); }};
  }
  GameState& state() { return game.mutableState(); }
  const ScreenLayout& layout() const { return game.layout(); }
  QRgb at(int x, int y) const { return surface.image().pixel(x, y); }
  QRgb at(QPoint p) const { return at(p.x(), p.y()); }
  // A pixel only stroke i covers: a quarter of the way along it.
  QPoint quarter(int i) const {
    const GameState& s = game.state();
    return QPoint(s.startX[i] + (s.endX[i] - s.startX[i]) / 4, s.startY[i] + (s.endY[i] - s.startY[i]) / 4);
  }
  void fill(QRgb colour) {
    Canvas c(surface);
    c.fillRect({0, 0, surface.size().width(), surface.size().height()}, Colour::fromRgb(colour));
  }
  bool hasInk(const Rect& r) const {
    // Scans the half-open rectangle. A pixel counts as ink when its grey level is below 128.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (qGray(at(x, y)) < 128) return true;
    return false;
  }

  NullPresenter presenter;
  CRand random;
  // The clock is fixed at 0. The game is built after presenter and random because it takes both.
  Game game{presenter, random, [] { return int64_t{0}; }};
  GdiResources res;
  // The union of every region flushed so far; nothing clears it.
  QRegion flushed;
  Surface surface{[this](const QRegion& r) { flushed += r; }};
  std::function<void(SoundId)> onSound = [](SoundId) {};
};

struct Size {
  int w, h;
};
const Size kSizes[] = {{1000, 640}, {1920, 1080}};

TEST(PlayScreen, CountBoxCellsAndRedOutline) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.w);
    Scene s(size.w, size.h);
    s.state().gamePoints = 40;
    PaintContext ctx = s.ctx();
    paintPlayScreen(ctx, false, false);
    const ScreenLayout& l = s.layout();
    // The outline runs from the label cell's top to the points cell's bottom. Both edges are drawn
    // inclusive, so the loops below include R and bottom.
    const int L = l.countLabelRect.left, R = l.countLabelRect.right;
    const int top = l.countLabelRect.top, bottom = l.pointsRect.bottom;
    EXPECT_EQ(s.at(L + 1, top + 1), kBeige);
    EXPECT_EQ(s.at(L + 1, l.countValueRect.bottom - 1), kBeige);
    EXPECT_EQ(s.at(R - 1, l.countValueRect.top), kBeige);
    EXPECT_EQ(s.at(L + 1, l.roundRect.top), kGreen);
    EXPECT_EQ(s.at(R - 1, l.roundRect.bottom - 1), kGreen);
    EXPECT_EQ(s.at(L + 1, l.pointsRect.top), kYellow);
    EXPECT_EQ(s.at(R - 1, bottom - 1), kYellow);
    for (int x = L; x <= R; ++x) {
      ASSERT_EQ(s.at(x, top), kRed) << x;
      ASSERT_EQ(s.at(x, bottom), kRed) << x;
    }
    for (int y = top; y <= bottom; ++y) {
      ASSERT_EQ(s.at(L, y), kRed) << y;
      ASSERT_EQ(s.at(R, y), kRed) << y;
    }
    // The pixels just outside the outline stay white, so the outline is exactly one pixel wide on
    // each side.
    EXPECT_EQ(s.at(L - 1, top), kWhite);
    EXPECT_EQ(s.at(R + 1, bottom + 1), kWhite);
    for (const Rect& cell : {l.countLabelRect, l.countValueRect, l.roundRect, l.pointsRect}) {
      EXPECT_TRUE(s.hasInk(cell)) << "text missing";
    }
  }
}

TEST(PlayScreen, CountBoxTextsAreTheGameValues) {
  // Drawing the expected texts by hand over the same cells must give the same pixels.
  Scene s(1000, 640, Hard);
  s.state().gamePoints = 40;
  s.state().roundNumber = 3;
  // A negative count must be shown with its sign, as "-2".
  s.state().traceCount = -2;
  PaintContext ctx = s.ctx();
  paintCountBox(ctx);
  const QImage painted = s.surface.image().copy();
  {
    Canvas c(s.surface);
    c.selectFont(*s.res.countBoxFont);
    const ScreenLayout& l = s.layout();
    c.fillRect(l.countValueRect, Colour::fromRgb(kBeige));
    c.fillRect(l.countLabelRect, Colour::fromRgb(kBeige));
    c.fillRect(l.roundRect, Colour::fromRgb(kGreen));
    c.fillRect(l.pointsRect, Colour::fromRgb(kYellow));
    c.drawText(u"Trace Count", l.countLabelRect, DT_SINGLELINE | DT_BOTTOM | DT_CENTER);
    c.drawText(u"-2", l.countValueRect, DT_SINGLELINE | DT_CENTER);
    c.drawText(u"Round: 3", l.roundRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    c.drawText(u"Points: 40  (Hard)", l.pointsRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  // Takes the union of the four cells and moves the top-left edge in by one. This leaves out the
  // red outline, which the hand drawing does not repeat.
  const QRect box = q(s.layout().countLabelRect).united(q(s.layout().pointsRect)).adjusted(1, 1, 0, 0);
  EXPECT_EQ(painted.copy(box), s.surface.image().copy(box));
}

TEST(PlayScreen, KeypadSquaresExactlyOnTheirRectangles) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.w);
    Scene s(size.w, size.h);
    s.state().instructionsShown = 0;
    PaintContext ctx = s.ctx();
    paintPlayScreen(ctx, false, false);
    const ScreenLayout& l = s.layout();
    QRegion squares;
    // Eight squares, one for each direction; there is none for 5.
    for (int key : {1, 2, 3, 4, 6, 7, 8, 9}) {
      const QRect r = q(l.keypadRect[key]);
      ASSERT_FALSE(r.isEmpty());
      squares += r;
      // QRect's right() and bottom() are inclusive, so these loops walk the square's own border
      // pixels.
      for (int x = r.left(); x <= r.right(); ++x) {
        EXPECT_EQ(s.at(x, r.top()), kKeypad);
        EXPECT_EQ(s.at(x, r.bottom()), kKeypad);
      }
      for (int y = r.top(); y <= r.bottom(); ++y) {
        EXPECT_EQ(s.at(r.left(), y), kKeypad);
        EXPECT_EQ(s.at(r.right(), y), kKeypad);
      }
      EXPECT_TRUE(s.hasInk(l.keypadRect[key])) << "digit " << key;
    }
    // Nothing of the keypad colour outside the eight squares; in particular nothing for key 5.
    const QRect column = q(l.instructionRightRect);
    for (int y = column.top(); y <= column.bottom(); ++y)
      for (int x = column.left(); x <= column.right(); ++x)
        if (!squares.contains(QPoint(x, y))) {
          ASSERT_EQ(s.at(x, y), kWhite) << x << "," << y;
        }
  }
}

TEST(PlayScreen, DotIsNineRedPixels) {
  for (const Size& size : kSizes) {
    Scene s(size.w, size.h);
    PaintContext ctx = s.ctx();
    paintPlayScreen(ctx, false, false);
    const int x = s.state().startX[s.state().currentVertex], y = s.state().startY[s.state().currentVertex];
    // A 5 by 5 window around the vertex: exactly the inner 3 by 3 must be red, and the outer ring
    // must not be.
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const bool inDot = std::abs(dx) <= 1 && std::abs(dy) <= 1;
        EXPECT_EQ(s.at(x + dx, y + dy) == kRed, inDot) << dx << "," << dy;
      }
    }
  }
}

TEST(PlayScreen, StrokeCoversItsStartButNotItsEndPoint) {
  Scene s(1000, 640);
  GameState& st = s.state();
  const int u = s.layout().unit;
  const Point c = s.layout().centre;
  for (int d = 0; d < 8; ++d) {
    SCOPED_TRACE(d);
    // One stroke; the dot sits well away from it.
    st.segmentCount = 2;
    st.present[0] = 1;
    st.present[1] = 0;
    st.startX[0] = c.x;
    st.startY[0] = c.y;
    st.endX[0] = c.x + kDirectionStep[d].dx * u;
    st.endY[0] = c.y + kDirectionStep[d].dy * u;
    st.currentVertex = 2;
    st.startX[2] = c.x;
    st.startY[2] = c.y + 5 * u;
    PaintContext ctx = s.ctx();
    paintPlayScreen(ctx, false, false);
    // For a step of (1, 0), the pixels from c.x to c.x + u - 1 must be black and c.x + u must be
    // white. The end point belongs to the next stroke.
    for (int i = 0; i < u; ++i) {
      ASSERT_EQ(s.at(c.x + kDirectionStep[d].dx * i, c.y + kDirectionStep[d].dy * i), kBlack) << i;
    }
    EXPECT_EQ(s.at(st.endX[0], st.endY[0]), kWhite);
  }
}

TEST(PlayScreen, PartialRepaintTouchesOnlyItsAreas) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.w);
    Scene s(size.w, size.h, Hardest);
    s.fill(kMagenta);
    PaintContext ctx = s.ctx();
    // The true flag asks for a partial repaint. Only the figure, the count box and the two
    // instruction columns may change.
    paintPlayScreen(ctx, true, false);
    const ScreenLayout& l = s.layout();
    const QRect figure = q(l.figureRect);
    const QRect box(QPoint(l.countLabelRect.left, l.countLabelRect.top),
                    QPoint(l.countLabelRect.right, l.pointsRect.bottom));  // the outline is inclusive
    const QRect allowed[] = {figure, box, q(l.instructionLeftRect), q(l.instructionRightRect)};
    int touchedInFigure = 0;
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.w; ++x) {
        const QPoint p(x, y);
        const bool inside = std::any_of(std::begin(allowed), std::end(allowed),
                                        [&](const QRect& r) { return r.contains(p); });
        if (!inside) {
          ASSERT_EQ(s.at(p), kMagenta) << x << "," << y;
        }
        if (figure.contains(p)) touchedInFigure += s.at(p) != kMagenta;
      }
    }
    // Every pixel of figureRect must lose the magenta, so the partial repaint clears the whole
    // figure area.
    EXPECT_EQ(touchedInFigure, figure.width() * figure.height()) << "figureRect not cleared";
  }
}

TEST(PlayScreen, HiddenInstructionsLeaveColumnsWhiteAndInsertTwiceDrawsOnce) {
  Scene s(1000, 640);
  const ScreenLayout& l = s.layout();
  s.state().instructionsShown = 0;
  PaintContext ctx = s.ctx();
  paintPlayScreen(ctx, false, false);
  QRegion squares;
  for (int key : {1, 2, 3, 4, 6, 7, 8, 9}) squares += q(l.keypadRect[key]);
  // The keypad squares stay drawn while the instructions are hidden, so they are left out of the
  // check.
  auto columnsBlank = [&] {
    for (const Rect& col : {l.instructionLeftRect, l.instructionRightRect})
      for (int y = col.top; y < col.bottom; ++y)
        for (int x = col.left; x < col.right; ++x)
          if (!squares.contains(QPoint(x, y)) && s.at(x, y) != kWhite) return false;
    return true;
  };
  EXPECT_TRUE(columnsBlank());

  showInstructions(ctx);
  EXPECT_TRUE(s.hasInk(l.instructionLeftRect));
  const QImage once = s.surface.image().copy();
  // Drawing the text again must give the same image. Smoothed text drawn over itself would darken
  // its edges.
  showInstructions(ctx);
  EXPECT_EQ(s.surface.image(), once) << "text drawn twice over itself";

  hideInstructions(ctx);
  EXPECT_TRUE(columnsBlank());
  // Neither step touches the figure.
  const QRect figure = q(l.figureRect);
  EXPECT_EQ(s.surface.image().copy(figure), once.copy(figure));
}

TEST(PlayScreen, EachStrokeIsOnScreenBeforeItsSound) {
  Scene s(1000, 640, Medium);
  GameState& st = s.state();
  const int n = st.segmentCount;
  // With seed 7, a Medium round always lays 24 segments. Strokes 3 and 10 are then removed so that
  // missing strokes are skipped.
  ASSERT_EQ(n, 24);
  st.present[3] = 0;
  st.present[10] = 0;
  std::vector<int> expected;
  for (int i = 1; i < n; ++i)
    if (st.present[i] > 0) expected.push_back(i);
  // Offset by one pixel, but still inside the 3 by 3 dot.
  const QPoint dot(st.startX[st.currentVertex] + 1, st.startY[st.currentVertex] + 1);

  size_t sounds = 0;
  s.onSound = [&](SoundId id) {
    EXPECT_EQ(id, SoundId::Stroke);
    // An ASSERT here returns only from the callback. paintPlayScreen goes on, and the count check
    // after it reports the excess.
    ASSERT_LT(sounds, expected.size());
    const QPoint p = s.quarter(expected[sounds]);
    EXPECT_EQ(s.at(p), kBlack) << "stroke " << expected[sounds] << " not drawn before its sound";
    // The stroke must have reached the window too, not only the framebuffer, before its sound
    // starts.
    EXPECT_TRUE(s.flushed.contains(p)) << "stroke " << expected[sounds] << " not flushed before its sound";
    EXPECT_NE(s.at(dot), kRed) << "the dot comes last";
    ++sounds;
  };
  PaintContext ctx = s.ctx();
  paintPlayScreen(ctx, false, true);
  EXPECT_EQ(sounds, expected.size());
  EXPECT_EQ(s.at(dot), kRed);

  // Without the third flag, neither a full repaint nor a partial one may play any sound.
  s.onSound = [&](SoundId) { ADD_FAILURE() << "no sounds without strokeSounds"; };
  paintPlayScreen(ctx, false, false);
  paintPlayScreen(ctx, true, false);
}

TEST(PlayScreen, AnyClientSizeDrawsWithoutFault) {
  // Covers sizes from a single pixel up to 7680 by 4320, together with heights and widths too
  // small for a unit.
  const Size sizes[] = {{1, 1}, {1, 40}, {40, 1}, {31, 31}, {32, 32}, {200, 1080}, {7680, 4320}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.w);
    Scene s(size.w, size.h, Hardest);
    PaintContext ctx = s.ctx();
    paintPlayScreen(ctx, false, true);
    // What a player must see whatever the size: the red dot, where it falls on the window, and the top
    // left corner of the keypad's first square, painted last on its spot.
    const QPoint dot(s.state().startX[s.state().currentVertex], s.state().startY[s.state().currentVertex]);
    if (s.surface.image().rect().contains(dot)) {
      EXPECT_EQ(s.at(dot), kRed);
    }
    const QRect key = q(s.layout().keypadRect[8]);
    if (!key.isEmpty() && s.surface.image().rect().contains(key.topLeft())) {
      EXPECT_EQ(s.at(key.topLeft()), kKeypad);
    }
    paintPlayScreen(ctx, true, false);
    showInstructions(ctx);
    hideInstructions(ctx);
    // Indices outside the figure and a segment count far beyond the stroke slots must draw without
    // fault.
    paintDot(ctx, -1);
    paintDot(ctx, kStrokeSlots);
    s.state().segmentCount = 100000;
    paintPlayScreen(ctx, true, false);
  }
  // A zero-sized client gets a surface with no pixels at all.
  Scene none(0, 0);
  PaintContext ctx = none.ctx();
  paintPlayScreen(ctx, false, false);
}

}  // namespace
}  // namespace retrax
