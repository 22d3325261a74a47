// Play screen speed: painting a Hardest figure, and a matched key press from the key event to the frame on screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "game/game.h"
#include "ui/game_view.h"
#include "draw/play_screen.h"
#include "ui/surface.h"
#include "tests/support/null_presenter.h"

namespace retrax {
namespace {

class QuietSounds : public SoundPlayer {
 public:
  void playAsync(SoundId) override {}
  void playSync(SoundId) override {}
};

// A Hardest figure laid out for a w x h client, painted once into a framebuffer at `scale` whose flushes go
// nowhere.
struct PaintedPlayScreen {
  PaintedPlayScreen(int w, int h, qreal scale) {
    game.paint({0, 0, w, h});
    game.mutableState().difficulty = Hardest;
    game.startGame();
    res.recreateLayoutFonts(h);
    surface.setScale(scale);
    surface.resize(QSize(static_cast<int>(w * scale + 0.5), static_cast<int>(h * scale + 0.5)));
    paintPlayScreen(ctx, false, false);
  }
  NullPresenter presenter;
  CRand random{7};
  Game game{presenter, random, [] { return int64_t{0}; }};
  GdiResources res;
  Surface surface{[](const QRegion&) {}};
  PaintContext ctx{surface, game.state(), game.layout(), res, [](SoundId) {}};
};

// The painters alone.
void BM_PaintPlayScreen(benchmark::State& st) {
  PaintedPlayScreen screen(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), 1.0);
  const bool partial = st.range(2) != 0;
  for (auto _ : st) {
    paintPlayScreen(screen.ctx, partial, false);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintPlayScreen)
    ->ArgNames({"w", "h", "partial"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMicrosecond);

// The same at a high-DPI scale: a logical layout drawn at device resolution (1920 x 1080 at 2 is a 4K
// framebuffer, to set beside the 3840 x 2160 figures at scale 1).
void BM_PaintPlayScreenScaled(benchmark::State& st) {
  PaintedPlayScreen screen(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
                           static_cast<qreal>(st.range(2)) / 10);
  for (auto _ : st) {
    paintPlayScreen(screen.ctx, false, false);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintPlayScreenScaled)
    ->ArgNames({"w", "h", "scale_x10"})
    ->Args({1920, 1080, 20})
    ->Args({2560, 1440, 15})
    ->Unit(benchmark::kMicrosecond);

struct ShownView {
  explicit ShownView(int w, int h) : view(sounds) {
    view.resize(w, h);
    view.show();
    for (int i = 0; i < 1000 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i) {
      QApplication::processEvents();
    }
    QApplication::processEvents();
  }
  QuietSounds sounds;
  CRETRAXView view;
};

// The whole way through the view: the painters, the flush and the repaint onto the window's backing store.
void BM_ViewPaintPlayScreen(benchmark::State& st) {
  ShownView shown(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  CRETRAXView& view = shown.view;
  view.game().mutableState().difficulty = Hardest;
  view.game().keyDown(vk::End);
  const bool partial = st.range(2) != 0;
  for (auto _ : st) view.paintPlayScreen(partial, false);
}
BENCHMARK(BM_ViewPaintPlayScreen)
    ->ArgNames({"w", "h", "partial"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMicrosecond);

// A keypad key that retraces a stroke: the key event, the game's match, the partial repaint and its flush.
void BM_MatchedKeyToFrame(benchmark::State& st) {
  ShownView shown(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  CRETRAXView& view = shown.view;
  Game& game = view.game();
  game.mutableState().difficulty = Hardest;
  game.keyDown(vk::End);
  const GameState fresh = game.state();
  int64_t matched = 0;
  for (auto _ : st) {
    const GameState& s = game.state();
    if (s.currentVertex <= 1 || s.present[s.currentVertex - 1] <= 0) {
      st.PauseTiming();
      game.mutableState() = fresh;
      st.ResumeTiming();
    }
    const int key = kKeyOfDirection[(s.direction[s.currentVertex - 1] + 4) % 8];
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + key, Qt::KeypadModifier);
    QApplication::sendEvent(&view, &press);
    matched += s.moveMatched;
  }
  st.counters["matched"] = benchmark::Counter(static_cast<double>(matched) / static_cast<double>(st.iterations()));
}
BENCHMARK(BM_MatchedKeyToFrame)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace retrax
