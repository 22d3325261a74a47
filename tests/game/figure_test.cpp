// The figure generator and its placement: walks, the fit test, the bound on attempts and the rectangles.
#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "game_fixture.h"

namespace retrax::test {
namespace {

struct Box {
  int32_t minX, maxX, minY, maxY;
};

Box placedBox(const GameState& s) {
  Box b{s.startX[0], s.startX[0], s.startY[0], s.startY[0]};
  for (int32_t i = 0; i <= s.segmentCount; ++i) {
    b.minX = std::min(b.minX, s.startX[i]);
    b.maxX = std::max(b.maxX, s.startX[i]);
    b.minY = std::min(b.minY, s.startY[i]);
    b.maxY = std::max(b.maxY, s.startY[i]);
  }
  return b;
}

// Scripted draws for strokes 1 to N - 1; stroke 0 takes none.
std::vector<int32_t> walk(std::initializer_list<std::pair<int32_t, int32_t>> runs) {
  std::vector<int32_t> v;
  for (auto [direction, count] : runs) v.insert(v.end(), static_cast<size_t>(count), direction);
  return v;
}

class FigureTest : public GameFixture {
 protected:
  void newFigure(int32_t w, int32_t h, int32_t difficulty, std::vector<int32_t> script) {
    showAt(w, h);
    game.mutableState().difficulty = difficulty;
    random.script = std::move(script);
    random.draws = 0;
    game.keyDown(vk::End);
  }
};

TEST_F(FigureTest, WorkedExampleAt1000x640) {
  // Box before placement: x from centre - 1 to centre + 6 units, y from centre - 3 to centre + 3 units.
  // Values above 7 and the largest rand() value check that only the remainder by 8 counts.
  newFigure(1000, 640, Easy, {5, 13, 7 + 8 * 100, 0, 0, 1, 1, 1, 32767 - 6, 2, 2, 4, 4, 4, 4});
  EXPECT_EQ(presenter.calls, (Calls{"title", "play(0,1)"}));
  EXPECT_EQ(random.draws, 15u);
  EXPECT_EQ(game.walkAttempts(), 1);
  const ScreenLayout& l = game.layout();
  EXPECT_EQ(l.figureRect, (Rect{428, 322, 572, 446}));
  EXPECT_EQ(s().startX[0], 500 - 50);
  EXPECT_EQ(s().startY[0], 320 + 64);
  EXPECT_EQ(l.instructionLeftRect, (Rect{20, 20, 308, 640}));
  EXPECT_EQ(l.instructionRightRect, (Rect{692, 20, 980, 640}));
  EXPECT_EQ(l.countLabelRect, (Rect{310, 20, 686, 43}));
  EXPECT_EQ(l.countValueRect, (Rect{310, 43, 686, 66}));
  EXPECT_EQ(l.roundRect, (Rect{310, 66, 686, 89}));
  EXPECT_EQ(l.pointsRect, (Rect{310, 89, 686, 112}));
  EXPECT_EQ(s().segmentCount, 16);
  EXPECT_EQ(s().currentVertex, 16);
  EXPECT_EQ(s().traceCount, 16);
  EXPECT_EQ(s().startX[16], s().endX[15]);
  EXPECT_EQ(s().startY[16], s().endY[15]);
}

TEST_F(FigureTest, ReversedDrawIsRedrawnAndUsesUpItsNumber) {
  // After right: left refused; after down: up refused; after up-left: down-right refused.
  newFigure(1000, 640, Easy, {4, 2, 6, 14, 3, 0, 5, 1, 9, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(random.draws, 15u + 5u);
  const std::vector<int32_t> expected{Right, Down, DownLeft, Right, UpLeft, UpLeft, Right};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s().direction[i], expected[i]) << i;
}

TEST_F(FigureTest, SeededFiguresKeepEveryRule) {
  const std::pair<int32_t, int32_t> clients[] = {{1000, 640}, {1920, 1080}, {400, 1080}, {7680, 4320}};
  for (const auto& [w, h] : clients) {
    for (int32_t difficulty = Easy; difficulty <= Hardest; ++difficulty) {
      showAt(w, h);
      game.mutableState().difficulty = difficulty;
      const int32_t n = kDifficultyTable[difficulty];
      const ScreenLayout& l = game.layout();
      const int32_t iw = l.innerRect.width();
      const int32_t ih = l.innerRect.height();
      for (int figure = 0; figure < 50; ++figure) {
        game.mutableState().startX[MOVE_SLOT] = -7;
        game.keyDown(vk::End);  // Home: a new game; Play: the next round
        if (s().screen == Screen::Home) game.keyDown(vk::End);
        const GameState& g = s();
        ASSERT_EQ(g.segmentCount, n);
        ASSERT_EQ(g.currentVertex, n);
        ASSERT_EQ(g.traceCount, n);
        EXPECT_EQ(g.direction[0], Right);
        EXPECT_EQ(g.endX[0] - g.startX[0], l.unit);
        EXPECT_EQ(g.endY[0], g.startY[0]);
        for (int32_t i = 0; i < n; ++i) {
          EXPECT_EQ(g.present[i], 1);
          if (i > 0) {
            EXPECT_NE(std::abs(g.direction[i] - g.direction[i - 1]), 4) << i;
          }
          const Step step = kDirectionStep[g.direction[i]];
          EXPECT_EQ(g.endX[i] - g.startX[i], step.dx * l.unit);
          EXPECT_EQ(g.endY[i] - g.startY[i], step.dy * l.unit);
          EXPECT_EQ(g.startX[i + 1], g.endX[i]);
          EXPECT_EQ(g.startY[i + 1], g.endY[i]);
        }
        const Box b = placedBox(g);
        EXPECT_LE(b.maxX - b.minX, (2 * iw) / 5);
        EXPECT_LE(b.maxY - b.minY, (4 * ih) / 5);
        EXPECT_EQ(l.figureRect, (Rect{b.minX - 2, b.minY - 2, b.maxX + 2, b.maxY + 2}));
        EXPECT_EQ(g.startX[MOVE_SLOT], -7);
      }
      game.keyDown(vk::Home);
    }
  }
}

struct FitCase {
  const char* name;
  int32_t w, h, difficulty;
  std::vector<int32_t> first;
  bool fits;
};

TEST_F(FigureTest, FitTestLimitsWidthToTwoFifthsAndHeightToFourFifths) {
  // 290 x 640: inner width 250, width limit 100 = 5 units. 1000 x 640: height limit 480 = 24 units.
  const FitCase cases[] = {
      {"width at the limit", 290, 640, Easy, walk({{Right, 4}, {Up, 11}}), true},
      {"width over the limit", 290, 640, Easy, walk({{Right, 5}, {Up, 10}}), false},
      {"height at the limit", 1000, 640, Hard, walk({{Down, 24}, {Right, 15}}), true},
      {"height over the limit", 1000, 640, Hard, walk({{Down, 25}, {Right, 14}}), false},
  };
  for (const FitCase& c : cases) {
    const int32_t n = kDifficultyTable[c.difficulty];
    std::vector<int32_t> script = c.first;
    // The second walk circles one square: it fits anywhere.
    for (int32_t i = 0; i < n - 1; ++i) script.push_back(std::array{Down, Left, Up, Right}[i % 4]);
    newFigure(c.w, c.h, c.difficulty, script);
    EXPECT_EQ(game.walkAttempts(), c.fits ? 1 : 2) << c.name;
    EXPECT_EQ(random.draws, static_cast<size_t>((c.fits ? 1 : 2) * (n - 1))) << c.name;
    EXPECT_EQ(s().direction[1], c.fits ? c.first[0] : Down) << c.name;
    game.keyDown(vk::Home);
  }
}

TEST_F(FigureTest, HalvingTruncatesTowardZero) {
  // 1001 x 544: unit 17, inner left + right 1001, box x from 500 to 602: (1001 - 1102) / 2 = -50, not -51.
  newFigure(1001, 544, Easy, walk({{Right, 5}, {Up, 10}}));
  EXPECT_EQ(s().startX[0], 450);
  EXPECT_EQ(game.layout().figureRect.left, 448);
  // (17 + 527) * 6 / 5 = 652; y from 102 to 272: (652 - 374) / 2 = 139.
  EXPECT_EQ(s().startY[0], 272 + 139);
}

TEST_F(FigureTest, UnitZeroPutsEveryVertexOnOnePoint) {
  newFigure(100, 31, Hardest, {});
  EXPECT_EQ(game.walkAttempts(), 1);
  EXPECT_EQ(game.layout().figureRect, (Rect{48, 16, 52, 20}));
  for (int32_t i = 0; i <= 64; ++i) {
    EXPECT_EQ(s().startX[i], 50);
    EXPECT_EQ(s().startY[i], 18);
  }
}

TEST_F(FigureTest, NoWalkCanFitSoTheFirstOneIsPlaced) {
  newFigure(40, 640, Medium, walk({{Up, 23}}));  // inner width 0: the limit 0 is below one unit
  EXPECT_EQ(game.walkAttempts(), 1);
  EXPECT_EQ(random.draws, 23u);
  EXPECT_EQ(s().segmentCount, 24);
  EXPECT_EQ(presenter.calls.back(), "play(0,1)");
}

TEST_F(FigureTest, AWalkThatIsNeverDrawnEndsAfterTheBound) {
  // Every draw says right: a straight walk, possible in principle, but wider than the limit every time.
  struct Case {
    int32_t w, h, difficulty;
  };
  for (const Case& c : {Case{300, 640, Easy}, Case{1000, 640, Hardest}}) {
    ConstantRandom straight(Right);
    Game g(presenter, straight, [] { return int64_t{0}; });
    g.paint({0, 0, c.w, c.h});
    g.command(cmd::DifficultyEasy + c.difficulty);
    g.keyDown(vk::End);
    const int32_t n = kDifficultyTable[c.difficulty];
    EXPECT_EQ(g.walkAttempts(), maxWalkAttempts(n));
    EXPECT_EQ(straight.draws, static_cast<size_t>(maxWalkAttempts(n)) * static_cast<size_t>(n - 1));
    EXPECT_EQ(g.state().segmentCount, n);
    EXPECT_EQ(g.layout().figureRect.width(), n * g.layout().unit + 4);
  }
}

// Where nearly every walk is rejected, each round still draws walks of its own: the generator's low bits
// (value % 8) must not fall into a short cycle.
TEST_F(FigureTest, NarrowWindowsStillGiveManyDistinctFigures) {
  struct Case {
    int32_t w, h, difficulty;
  };
  for (const Case& c : {Case{140, 640, Hard}, Case{240, 640, Hardest}}) {
    for (const uint64_t seed : {uint64_t{1}, uint64_t{1'700'000'000}}) {
      PcgRandom seeded(seed);
      Game g(presenter, seeded, [] { return int64_t{0}; });
      g.paint({0, 0, c.w, c.h});
      g.command(cmd::DifficultyEasy + c.difficulty);
      g.keyDown(vk::End);
      std::set<std::vector<int32_t>> figures;
      for (int round = 0; round < 60; ++round) {
        g.placeFigure(PlaceMode::NewFigure);
        const GameState& st = g.state();
        figures.emplace(st.direction.begin(), st.direction.begin() + st.segmentCount);
      }
      EXPECT_GE(figures.size(), 50u) << c.w << "x" << c.h << " difficulty " << c.difficulty << " seed " << seed;
    }
  }
}

TEST_F(FigureTest, RepositionKeepsTheRoundAndDrawsNoNumbers) {
  newFigure(1000, 640, Hard, {});
  retrace(7);
  game.keyDown(missKey());
  const GameState before = s();
  const size_t draws = random.draws;
  presenter.clear();
  game.paint({0, 0, 300, 800});  // far too narrow for this figure now: it is laid again, not redrawn
  EXPECT_EQ(presenter.calls, (Calls{"title", "fonts", "play(0,0)"}));
  EXPECT_EQ(random.draws, draws);
  EXPECT_EQ(s().direction, before.direction);
  EXPECT_EQ(s().present, before.present);
  EXPECT_EQ(s().currentVertex, before.currentVertex);
  EXPECT_EQ(s().traceCount, before.traceCount);
  EXPECT_EQ(s().startX[MOVE_SLOT], before.startX[MOVE_SLOT]);
  const ScreenLayout& l = game.layout();
  const Box b = placedBox(s());
  EXPECT_EQ(l.figureRect, (Rect{b.minX - 2, b.minY - 2, b.maxX + 2, b.maxY + 2}));
  // Centred horizontally in the new inner area, to within the halving.
  EXPECT_LE(std::abs((b.minX + b.maxX) - (l.innerRect.left + l.innerRect.right)), 1);
  EXPECT_EQ(l.instructionRightRect, (Rect{25 + (250 * 7) / 10, 25, 275, 800}));

  // Back at the old size the figure lands exactly where it was first placed.
  game.paint({0, 0, 1000, 640});
  EXPECT_EQ(summary(s()), summary(before));
}

}  // namespace
}  // namespace retrax::test
