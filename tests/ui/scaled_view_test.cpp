// The game view on a high-DPI screen (QT_SCALE_FACTOR from the build: 2 or 1.5 device pixels per logical
// pixel): the game lays out in logical pixels and the view renders them at device resolution.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <cstdlib>

#include "ui/game_view.h"

#ifndef RETRAX_TEST_SCALE
#error "RETRAX_TEST_SCALE names the scale factor"
#endif

namespace retrax {

constexpr double kScale = RETRAX_TEST_SCALE;

namespace {

class SilentSounds : public SoundPlayer {
 public:
  void playAsync(SoundId) override {}
  void playSync(SoundId) override {}
};

// The device pixels of logical coordinate v, as the surface maps them.
int device(int v) { return static_cast<int>(std::floor(v * kScale + 0.5)); }

class ScaledView : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(500, 320);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.devicePixelRatioF(), kScale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.game().layout().clientRect.right == 500; }, 2000));
    QTest::keyClick(&view, Qt::Key_End);
  }
  QRgb at(int x, int y) const { return view.surface().image().pixel(x, y) & 0xFFFFFFu; }
  // A left click at a device pixel of the view, as the platform reports it: in logical coordinates.
  void clickDevice(int x, int y) {
    const QPointF p((x + 0.5) / kScale, (y + 0.5) / kScale);
    QMouseEvent press(QEvent::MouseButtonPress, p, view.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, view.mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
  }

  SilentSounds sounds;
  CRETRAXView view{sounds};
};

TEST_F(ScaledView, LogicalLayoutRenderedAtDeviceResolution) {
  EXPECT_EQ(view.game().layout().clientRect, (Rect{0, 0, 500, 320}));
  EXPECT_EQ(view.surface().size(), QSize(device(500), device(320)));
  const GameState& s = view.game().state();

  // Stroke 0 runs right from the centre: across its middle it is one logical pixel thick.
  const int x = device((s.startX[0] + s.endX[0]) / 2);
  const int y = s.startY[0];
  for (int dy = device(y) - 2; dy < device(y + 1) + 2; ++dy) {
    const bool inside = dy >= device(y) && dy < device(y + 1);
    EXPECT_EQ(at(x, dy), inside ? 0x000000u : 0xFFFFFFu) << "device row " << dy;
  }

  // The dot: 3 x 3 logical pixels of red, nothing red around it.
  const int dotX = s.startX[s.currentVertex], dotY = s.startY[s.currentVertex];
  int red = 0;
  for (int dy = device(dotY - 3); dy < device(dotY + 4); ++dy) {
    for (int dx = device(dotX - 3); dx < device(dotX + 4); ++dx) {
      const bool inDot = dx >= device(dotX - 1) && dx < device(dotX + 2) && dy >= device(dotY - 1) && dy < device(dotY + 2);
      red += at(dx, dy) == 0xFF0000u;
      if (inDot) {
        EXPECT_EQ(at(dx, dy), 0xFF0000u) << dx << "," << dy;
      }
    }
  }
  EXPECT_EQ(red, (device(dotX + 2) - device(dotX - 1)) * (device(dotY + 2) - device(dotY - 1)));

  const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), view.surface().size());
  EXPECT_EQ(shown, view.surface().image());
}

#ifdef RETRAX_TEST_WHOLE_SCALE
// Text is drawn from glyphs at device resolution, not blown up from logical pixels: at twice the density
// the ink of "Trace Count" has edges inside the 2 x 2 squares of logical pixels.
TEST_F(ScaledView, TextIsRenderedAtDeviceResolution) {
  ASSERT_EQ(kScale, 2.0);
  const Rect cell = view.game().layout().countLabelRect;
  int mixed = 0, inked = 0;
  for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {
    for (int x = cell.left + 1; x < cell.right - 1; ++x) {
      const QRgb a = at(2 * x, 2 * y), b = at(2 * x + 1, 2 * y), c = at(2 * x, 2 * y + 1), d = at(2 * x + 1, 2 * y + 1);
      if (a != 0xF8E8D4u || b != 0xF8E8D4u || c != 0xF8E8D4u || d != 0xF8E8D4u) ++inked;
      if (a != b || a != c || a != d) ++mixed;
    }
  }
  EXPECT_GT(inked, 20);
  EXPECT_GT(mixed * 4, inked);
}
#endif

// A click on the first device pixel of a keypad square, or the last of its right or bottom edge (which the
// game counts as the square's), is on the square; one device pixel further out is not.
TEST_F(ScaledView, ClicksOnSquareEdgesLandOnTheRightPixel) {
  const GameState& s = view.game().state();
  const Rect sq = view.game().layout().keypadRect[9];
  const int midY = device((sq.top + sq.bottom) / 2), midX = device((sq.left + sq.right) / 2);
  struct Case {
    int x, y;
    bool hits;
  };
  const Case cases[] = {{device(sq.left), midY, true},       {device(sq.left) - 1, midY, false},
                        {device(sq.right + 1) - 1, midY, true},  {device(sq.right + 1), midY, false},
                        {midX, device(sq.top), true},            {midX, device(sq.top) - 1, false},
                        {midX, device(sq.bottom + 1) - 1, true}, {midX, device(sq.bottom + 1), false}};
  for (const Case& c : cases) {
    const int32_t before = s.traceCount;
    clickDevice(c.x, c.y);
    EXPECT_EQ(s.traceCount, c.hits ? before - 1 : before) << "device pixel " << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace retrax

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", QByteArray::number(retrax::kScale).constData(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
