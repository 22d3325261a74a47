// The game view on a screen with two device pixels per logical pixel: the game works in device pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "ui/game_view.h"

namespace retrax {
namespace {

class SilentSounds : public SoundPlayer {
 public:
  void playAsync(SoundId) override {}
  void playSync(SoundId) override {}
};

TEST(ScaledView, ClientAreaClicksAndScreenAreInDevicePixels) {
  SilentSounds sounds;
  CRETRAXView view(sounds);
  view.resize(500, 320);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_EQ(view.devicePixelRatioF(), 2.0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.game().layout().clientRect.right == 1000; }, 2000));
  EXPECT_EQ(view.game().layout().clientRect, (Rect{0, 0, 1000, 640}));
  EXPECT_EQ(view.surface().size(), QSize(1000, 640));

  QTest::keyClick(&view, Qt::Key_End);
  const GameState& s = view.game().state();
  const int32_t count = s.traceCount;
  const Rect square = view.game().layout().keypadRect[9];  // (732, 579, 750, 597) at 1000 x 640
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(square.left / 2 + 1, square.top / 2 + 1));
  EXPECT_EQ(s.traceCount, count - 1);

  const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), view.surface().size());
  EXPECT_EQ(shown, view.surface().image());
}

}  // namespace
}  // namespace retrax

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "2", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
