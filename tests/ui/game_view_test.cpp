// The game view: Qt events into game events, flushes on screen before sounds, resizes and odd sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <vector>

#include "ui/game_view.h"

namespace retrax {
namespace {

// Records each sound in call order. playSync also calls onSync at once, so a test can look at the
// view at the moment a blocking sound would start.
class RecordingSounds : public SoundPlayer {
 public:
  void playAsync(SoundId id) override { async.push_back(id); }
  void playSync(SoundId id) override {
    sync.push_back(id);
    // onSync is optional; when it is empty the sound is only recorded.
    if (onSync) onSync(id);
  }
  std::vector<SoundId> async, sync;
  std::function<void(SoundId)> onSync;
};

// Counts the paints that reach the widget, so a test can tell what was on screen when.
class CountingView : public CRETRAXView {
 public:
  using CRETRAXView::CRETRAXView;
  // Counts each paint before forwarding it. A value read inside onSync therefore counts every
  // paint that reached the widget up to that sound.
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    CRETRAXView::paintEvent(e);
  }
};

// sounds is declared before view, so it is built first and destroyed after the view that is given
// it.
class GameViewTest : public ::testing::Test {
 protected:
  // Showing the window is not enough: the game's layout catches up with the new width only later,
  // so this waits up to two seconds for clientRect.right to equal w. Any layout read before that
  // could still hold the old size.
  void showAt(int w, int h) {
    view.resize(w, h);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.game().layout().clientRect.right == w; }, 2000));
  }
  QRgb at(int x, int y) const { return view.surface().image().pixel(x, y); }
  // A point a quarter of the way along stroke i. Integer division truncates toward zero, so a
  // stroke from x 100 to x 60 gives 100 + (-40)/4 = 90.
  QPoint quarter(int i) const {
    const GameState& s = view.game().state();
    return QPoint(s.startX[i] + (s.endX[i] - s.startX[i]) / 4, s.startY[i] + (s.endY[i] - s.startY[i]) / 4);
  }
  // A walk may lay the same segment twice; the other copy legitimately keeps it drawn.
  bool sharesSegmentWithPresentStroke(int i) const {
    // Compares exact coordinates in both directions. It skips stroke i itself and any stroke whose
    // present entry is 0.
    const GameState& s = view.game().state();
    for (int j = 0; j < s.segmentCount; ++j) {
      if (j == i || s.present[j] == 0) continue;
      const bool same = s.startX[j] == s.startX[i] && s.startY[j] == s.startY[i] && s.endX[j] == s.endX[i] &&
                        s.endY[j] == s.endY[i];
      const bool reversed = s.startX[j] == s.endX[i] && s.startY[j] == s.endY[i] &&
                            s.endX[j] == s.startX[i] && s.endY[j] == s.startY[i];
      if (same || reversed) return true;
    }
    return false;
  }
  // Builds the key from Key_0 plus the digit, so 7 becomes Key_7, and adds the keypad modifier
  // that keypad digits carry on X11.
  void pressKeypad(int key) {
    QTest::keyClick(&view, static_cast<Qt::Key>(Qt::Key_0 + key), Qt::KeypadModifier);
  }

  RecordingSounds sounds;
  CountingView view{sounds};
};

// Each stroke sound records the paint count at that moment. Every count must exceed the one
// before, so a paint reached the widget between each pair of sounds.
TEST_F(GameViewTest, NewFigureShowsEachStrokeBeforeItsSound) {
  showAt(1000, 640);
  std::vector<int> paintsAtSound;
  sounds.onSync = [&](SoundId id) {
    if (id == SoundId::Stroke) paintsAtSound.push_back(view.paints);
  };
  const int before = view.paints;
  // End starts a new figure from the Home screen.
  QTest::keyClick(&view, Qt::Key_End);
  ASSERT_EQ(view.game().state().screen, Screen::Play);
  ASSERT_EQ(paintsAtSound.size(), 15u);  // Easy: 16 strokes, no sound for stroke 0
  int last = before;
  for (int p : paintsAtSound) {
    EXPECT_GT(p, last) << "a stroke sound started before its stroke was repainted on screen";
    last = p;
  }
  EXPECT_GT(view.paints, last) << "the dot is shown after the last sound";
}

TEST_F(GameViewTest, KeysAndClicksReachTheGame) {
  showAt(1000, 640);
  QTest::keyClick(&view, Qt::Key_Tab);
  // Tab changes the active player. Shift+Tab must turn it back.
  EXPECT_EQ(view.game().state().activePlayer, 1) << "Tab must not move the focus away";
  QTest::keyClick(&view, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(view.game().state().activePlayer, 0);
  QTest::keyClick(&view, Qt::Key_1);  // a main-row digit is no move
  // Alt+End and the main-row digit leave the game on Home.
  QTest::keyClick(&view, Qt::Key_End, Qt::AltModifier);  // the system's key, not the game's
  const GameState& s = view.game().state();
  EXPECT_EQ(s.screen, Screen::Home);
  QTest::keyClick(&view, Qt::Key_End);
  const int32_t count = s.traceCount;
  // Alt on a keypad digit must not count as a move, so traceCount is unchanged.
  QTest::keyClick(&view, Qt::Key_8, Qt::AltModifier | Qt::KeypadModifier);
  EXPECT_EQ(s.traceCount, count);
  // Qt on Wayland sends keypad digits with their keysym and no keypad modifier.
  QKeyEvent wayland(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, 0, 0xffb9, 0, QStringLiteral("9"));
  QApplication::sendEvent(&view, &wayland);
  // An accepted direction press lowers traceCount by one, whether it came from the Wayland event
  // or from a keypad digit.
  EXPECT_EQ(s.traceCount, count - 1);
  QTest::keyClick(&view, Qt::Key_1);
  EXPECT_EQ(s.traceCount, count - 1);
  // Keypad 5 is no direction, so it leaves traceCount as it is.
  pressKeypad(5);
  EXPECT_EQ(s.traceCount, count - 1);
  pressKeypad(1);
  EXPECT_EQ(s.traceCount, count - 2);
  const Rect square = view.game().layout().keypadRect[9];
  // A right click on keypad square 9 is ignored. The left click just below counts as a press of 9.
  QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(square.left + 1, square.top + 1));
  EXPECT_EQ(s.traceCount, count - 2);
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(square.left + 1, square.top + 1));
  EXPECT_EQ(s.traceCount, count - 3);
  // Delete hides the instructions. Keypad Insert, with or without Num Lock, shows them again.
  QTest::keyClick(&view, Qt::Key_Delete);
  EXPECT_EQ(s.instructionsShown, 0);
  QTest::keyClick(&view, Qt::Key_Insert, Qt::KeypadModifier);  // keypad Ins with Num Lock off
  EXPECT_EQ(s.instructionsShown, 1);
}

TEST_F(GameViewTest, ResizeReplacesTheFigureWithErasedStrokesStillErased) {
  showAt(1000, 640);
  QTest::keyClick(&view, Qt::Key_End);
  const GameState& s = view.game().state();
  // The figure is random: take a round whose last stroke was laid once, so erasing it leaves a gap.
  for (int round = 1; round < 6 && sharesSegmentWithPresentStroke(s.segmentCount - 1); ++round) {
    QTest::keyClick(&view, Qt::Key_End);
  }
  ASSERT_FALSE(sharesSegmentWithPresentStroke(s.segmentCount - 1));
  const int n = s.segmentCount;
  // Retrace the last stroke backwards from the dot.
  pressKeypad(kKeyOfDirection[(s.direction[n - 1] + 4) % 8]);
  ASSERT_EQ(s.moveMatched, 1);
  // Takes a snapshot of the figure's progress, so the resize can be shown to keep it without
  // change.
  const auto present = s.present;
  const int32_t vertex = s.currentVertex, count = s.traceCount;
  const size_t soundsBefore = sounds.sync.size();

  view.resize(1400, 900);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.game().layout().clientRect.right == 1400; }, 2000));
  QApplication::processEvents();
  // The unit is the client height over 32, so 900 gives 28.
  EXPECT_EQ(view.game().layout().unit, 900 / 32);
  EXPECT_EQ(s.present, present);
  EXPECT_EQ(s.currentVertex, vertex);
  EXPECT_EQ(s.traceCount, count);
  EXPECT_EQ(sounds.sync.size(), soundsBefore) << "a re-placed figure is drawn without stroke sounds";
  int erased = 0;
  for (int i = 0; i < n; ++i) {
    const QPoint p = quarter(i);
    if (s.present[i] > 0) {
      EXPECT_EQ(at(p.x(), p.y()), qRgb(0, 0, 0)) << "stroke " << i;
    } else if (!sharesSegmentWithPresentStroke(i)) {
      ++erased;
      EXPECT_EQ(at(p.x(), p.y()), qRgb(255, 255, 255)) << "erased stroke " << i << " drawn again";
    }
  }
  EXPECT_GE(erased, 1);
  const int dx = s.startX[vertex], dy = s.startY[vertex];
  // The red dot sits at the start point of the current vertex after the figure is placed again.
  EXPECT_EQ(at(dx, dy), qRgb(255, 0, 0));
}

TEST_F(GameViewTest, TinyClientsPlayWithoutFault) {
  for (const QSize size : {QSize(1, 1), QSize(31, 31), QSize(0, 0), QSize(3, 200)}) {
    SCOPED_TRACE(size.width());
    view.resize(size);
    view.show();
    QApplication::processEvents();
    const GameState& s = view.game().state();
    const QRgb kRed = qRgb(255, 0, 0);
    QTest::keyClick(&view, Qt::Key_End);
    // A player sees a round begin, with the red dot wherever the figure is on the window.
    ASSERT_EQ(s.screen, Screen::Play);
    EXPECT_EQ(s.roundNumber, 1);
    const QPoint dot(s.startX[s.currentVertex], s.startY[s.currentVertex]);
    // At these sizes the dot can fall outside the window. It is checked only when it lands on the
    // image.
    if (view.surface().image().rect().contains(dot)) {
      EXPECT_EQ(at(dot.x(), dot.y()), kRed);
    }
    for (int key : {1, 2, 3, 4, 6, 7, 8, 9}) pressKeypad(key);
    // Clicks at the corner and the Delete, Insert and Home keys must all still work after moves on
    // a window with almost no room.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(0, 0));
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(s.instructionsShown, 0);
    QTest::keyClick(&view, Qt::Key_Insert);
    EXPECT_EQ(s.instructionsShown, 1);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(s.screen, Screen::Home) << "the view stopped answering keys";
    QApplication::processEvents();
  }
}

// Only what changed is sent to the window, so a missed piece would stay stale there: after every step
// the window (its backing store, not a fresh rendering) must show the whole framebuffer.
TEST_F(GameViewTest, WindowShowsTheWholeFramebufferAfterEveryStep) {
  showAt(1000, 640);
  // Hardest gives the most strokes, so each step changes the most pixels.
  view.game().command(cmd::DifficultyHardest);
  const GameState& s = view.game().state();
  // Walks back along the stroke before the current vertex. It does nothing at vertex 0, where no
  // stroke leads in.
  const auto retrace = [&] {
    if (s.currentVertex > 0) pressKeypad(kKeyOfDirection[(s.direction[s.currentVertex - 1] + 4) % 8]);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"new figure", [&] { QTest::keyClick(&view, Qt::Key_End); }},
      {"three matched moves", [&] { for (int i = 0; i < 3; ++i) retrace(); }},
      {"a miss", [&] { pressKeypad(kKeyOfDirection[s.direction[s.currentVertex - 1]]); }},
      {"instructions hidden", [&] { QTest::keyClick(&view, Qt::Key_Delete); }},
      {"a matched move", retrace},
      {"instructions shown", [&] { QTest::keyClick(&view, Qt::Key_Insert); }},
      {"next figure", [&] { QTest::keyClick(&view, Qt::Key_End); }},
      {"scores", [&] { QTest::keyClick(&view, Qt::Key_F1); }},
      {"back to play", [&] { QTest::keyClick(&view, Qt::Key_F1); }},
      {"resized", [&] { view.resize(900, 700); }},
      {"home", [&] { QTest::keyClick(&view, Qt::Key_Home); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    // After the resize step the surface takes the new size only once the resize has been handled.
    // Comparing before that would compare images of different sizes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.surface().size() == view.size(); }, 2000));
    QApplication::processEvents();
    // grabWindow reads back what the window really shows. The result is converted to RGB32 so it
    // can be compared with the surface image pixel for pixel.
    const QImage shown = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), view.surface().size());
    EXPECT_EQ(shown, view.surface().image());
  }
}

TEST_F(GameViewTest, RoundTimerStartsAndStops) {
  // Only checks that the timer starts. Stopping it keeps it from running past the test.
  EXPECT_TRUE(view.startRoundTimer());
  view.stopRoundTimer();
}

}  // namespace
}  // namespace retrax
