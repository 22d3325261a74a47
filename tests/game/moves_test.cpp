// Matching a press against the strokes and the end of a round: order of paints, sounds and the timer.
#include "game_fixture.h"

namespace retrax::test {
namespace {

// Builds figures by hand on top of a started round, so each test sets exactly the strokes and the
// dot it needs.
class MovesTest : public GameFixture {
 protected:
  // Replaces the running round's figure with one through the given vertices, in units, the dot at its end.
  void setFigure(std::vector<Point> vertices) {
    // Starting a round first gives a real layout unit, and only entries 0 to n are overwritten.
    // Vertex i lies 300 pixels plus its units from the corner, stroke i runs from vertex i to
    // vertex i+1, and entry n holds only the dot's point. With five vertices n is 4: four strokes,
    // the dot on vertex 4, and four counts, so retracing the last stroke uses the last count.
    toPlay();
    GameState& g = game.mutableState();
    const int32_t u = game.layout().unit;
    const int32_t n = static_cast<int32_t>(vertices.size()) - 1;
    for (int32_t i = 0; i <= n; ++i) {
      g.startX[i] = 300 + vertices[i].x * u;
      g.startY[i] = 300 + vertices[i].y * u;
    }
    for (int32_t i = 0; i < n; ++i) {
      g.endX[i] = g.startX[i + 1];
      g.endY[i] = g.startY[i + 1];
      g.present[i] = 1;
    }
    g.segmentCount = n;
    g.currentVertex = n;
    g.traceCount = n;
  }
  // Only the figure's flags, since entries past segmentCount keep whatever the started round left
  // there.
  std::vector<int32_t> present() const {
    return {s().present.begin(), s().present.begin() + s().segmentCount};
  }
};

// One press and what it must leave behind: the present flags, the dot's vertex and moveMatched.
struct Press {
  int32_t direction;
  std::vector<int32_t> present;
  int32_t dot;
  int32_t matched;
};

TEST_F(MovesTest, AStrokeLaidTwiceIsRetracedTwice) {
  // Right, down, up-left, right: strokes 0 and 3 both join (0,0) and (1,0); the dot stands on (1,0).
  setFigure({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 0}});
  // Left from (1,0) reaches (0,0) along stroke 3, which leads to the dot, so stroke 3 goes and the
  // dot moves back to vertex 3. Right from (0,0) matches no stroke leading to vertex 3, because
  // stroke 2 comes from (1,1). The scan then finds stroke 0, erases it and puts the dot at its far
  // end, vertex 1.
  for (const Press& p : {Press{Left, {1, 1, 1, 0}, 3, 1}, Press{Right, {0, 1, 1, 0}, 1, 1}}) {
    game.keyDown(keyOfDirection(p.direction));
    EXPECT_EQ(present(), p.present);
    EXPECT_EQ(s().currentVertex, p.dot);
    EXPECT_EQ(s().moveMatched, p.matched);
  }
  EXPECT_EQ(presenter.calls, (Calls{"title", "play(1,0)", "title", "play(1,0)"}));
}

TEST_F(MovesTest, OfTwoStrokesAwayFromTheDotTheHighestIndexGoesFirst) {
  // R, D, UL, R, DR, U, L: strokes 0 and 3 join (0,0)-(1,0); stroke 6 leads to the dot at (1,0) from (2,0).
  setFigure({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 0}, {2, 1}, {2, 0}, {1, 0}});
  // Left from (1,0) passes stroke 6 over, since it joins (2,0), and of strokes 0 and 3 erases 3,
  // leaving the dot on vertex 3. By the third press both (0,0)-(1,0) strokes are gone.
  const Press presses[] = {
      {Left, {1, 1, 1, 0, 1, 1, 1}, 3, 1},
      {Right, {0, 1, 1, 0, 1, 1, 1}, 1, 1},
      {Left, {0, 1, 1, 0, 1, 1, 1}, 1, 0},  // that edge is gone now
  };
  for (const Press& p : presses) {
    game.keyDown(keyOfDirection(p.direction));
    EXPECT_EQ(present(), p.present);
    EXPECT_EQ(s().currentVertex, p.dot);
    EXPECT_EQ(s().moveMatched, p.matched);
  }
}

TEST_F(MovesTest, TheStrokeLeadingToTheDotWinsOverAHigherIndex) {
  // Strokes 0 and 3 join (0,0)-(1,0); the dot stands on vertex 1, so stroke 0 leads to it.
  setFigure({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 0}});
  game.mutableState().currentVertex = 1;
  game.keyDown(keyOfDirection(Left));
  EXPECT_EQ(present(), (std::vector<int32_t>{0, 1, 1, 1}));
  EXPECT_EQ(s().currentVertex, 0);
}

TEST_F(MovesTest, WithTheDotAtVertexZeroOnlyTheScanMatches) {
  // R, D, UL back to the start; stroke 0 erased, the dot on vertex 0.
  const Press presses[] = {
      {DownRight, {0, 1, 0}, 2, 1},  // stroke 2 backwards
      {Right, {0, 1, 1}, 0, 0},
      {Down, {0, 1, 1}, 0, 0},
  };
  for (const Press& p : presses) {
    // Each press starts from a freshly built figure, so earlier presses leave nothing behind. At
    // vertex 0 no stroke leads to the dot, and matches come only from the scan. DownRight reaches
    // (1,1) over stroke 2 and leaves the dot at that stroke's start, vertex 2. Right's stroke 0 is
    // already erased, and Down joins nothing.
    setFigure({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    game.mutableState().present[0] = 0;
    game.mutableState().currentVertex = 0;
    game.keyDown(keyOfDirection(p.direction));
    EXPECT_EQ(present(), p.present) << p.direction;
    EXPECT_EQ(s().currentVertex, p.dot) << p.direction;
    EXPECT_EQ(s().moveMatched, p.matched) << p.direction;
  }
}

TEST_F(MovesTest, AMissCostsACountAndRepaintsOnlyTheCountBox) {
  toPlay();
  const GameState before = s();
  game.keyDown(missKey());
  EXPECT_EQ(presenter.calls, (Calls{"title", "async(102)", "count"}));
  // The round starts with 16 counts on Easy, so one miss leaves 15.
  EXPECT_EQ(s().traceCount, 15);
  EXPECT_EQ(s().currentVertex, before.currentVertex);
  EXPECT_EQ(s().present, before.present);
  EXPECT_EQ(s().moveMatched, 0);
  EXPECT_EQ(s().timerPending, 0);
}

TEST_F(MovesTest, WinOnTheLastCountAddsPointsThenSoundsThenPauses) {
  for (int32_t difficulty = Easy; difficulty <= Hardest; ++difficulty) {
    showAt(1000, 640);
    game.command(cmd::DifficultyEasy + difficulty);
    game.keyDown(vk::End);
    const int32_t n = kDifficultyTable[difficulty];
    // Leaves one stroke and one count, so the next press is both the last stroke and the last
    // count.
    retrace(n - 1);
    presenter.clear();
    int32_t pointsOnCountBox = -1;
    // Takes the points at the moment the count box is painted, which shows they are added before
    // that paint.
    presenter.onCall = [&](const std::string& call) {
      if (call == "count") pointsOnCountBox = s().gamePoints;
    };
    game.keyDown(retraceKey());
    presenter.onCall = nullptr;
    const int32_t points = kDifficultyTable[kPointsEntry + difficulty];
    EXPECT_EQ(presenter.calls, (Calls{"title", "play(1,0)", "count", "sync(103)", "timerStart"}));
    EXPECT_EQ(pointsOnCountBox, points);
    EXPECT_EQ(s().traceCount, 0);
    EXPECT_EQ(s().timerPending, 1);
    EXPECT_EQ(s().roundOutcome, Won);

    presenter.clear();
    // The pause ends: the timer stops itself, the next round is painted in full with stroke
    // sounds, and the points stay.
    game.timer();
    EXPECT_EQ(presenter.calls, (Calls{"timerStop", "play(0,1)"}));
    EXPECT_EQ(s().roundNumber, 2);
    EXPECT_EQ(s().gamePoints, points);
    EXPECT_EQ(s().timerPending, 0);
    game.keyDown(vk::Home);
  }
}

TEST_F(MovesTest, ALossByAMatchingLastPressPaintsTheFigureFirst) {
  toPlay();
  // One miss first, so after 14 retraces one count remains with strokes 0 and 1 still present. The
  // last press erases stroke 1 and leaves stroke 0.
  game.keyDown(missKey());
  retrace(14);
  presenter.clear();
  game.keyDown(retraceKey());
  EXPECT_EQ(presenter.calls, (Calls{"title", "play(1,0)", "sync(104)", "timerStart"}));
  EXPECT_EQ(s().traceCount, 0);
  EXPECT_EQ(present(), (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s().roundOutcome, Lost);
  EXPECT_EQ(s().gamePoints, 0);
  game.timer();
  EXPECT_EQ(s().roundNumber, 2);
}

TEST_F(MovesTest, ALossByAMissingLastPressShowsTheCountThenSounds) {
  toPlay();
  retrace(15);
  presenter.clear();
  game.keyDown(missKey());
  EXPECT_EQ(presenter.calls, (Calls{"title", "async(102)", "count", "sync(104)", "timerStart"}));
  EXPECT_EQ(s().traceCount, 0);
  EXPECT_EQ(s().roundOutcome, Lost);
}

TEST_F(MovesTest, AWonSixthRoundEndsTheGameAfterThePause) {
  toPlay();
  for (int round = 1; round < 6; ++round) game.keyDown(vk::End);
  ASSERT_EQ(s().roundNumber, 6);
  retrace(16);
  presenter.clear();
  // Moving the clock shows that the entry takes its time when the pause ends, not at the winning
  // press.
  now += 5;
  game.timer();
  EXPECT_EQ(presenter.calls, (Calls{"timerStop", "home"}));
  EXPECT_EQ(s().screen, Screen::Home);
  EXPECT_EQ(s().histories[0].entry(0), (ScoreEntry{now, Easy, 10}));
}

TEST_F(MovesTest, WithoutATimerTheRoundAdvancesAtOnce) {
  // startRoundTimer now reports failure, so no tick will come to end the pause.
  presenter.timerStarts = false;
  toPlay();
  retrace(16);
  EXPECT_EQ(Calls(presenter.calls.end() - 4, presenter.calls.end()),
            (Calls{"count", "sync(103)", "timerStart", "play(0,1)"}));
  EXPECT_EQ(s().roundNumber, 2);
  EXPECT_EQ(s().timerPending, 0);
  EXPECT_EQ(s().roundOutcome, NoOutcome);  // left as it was
  EXPECT_EQ(s().gamePoints, 10);

  for (int round = 2; round < 6; ++round) game.keyDown(vk::End);
  presenter.clear();
  retrace(15);
  game.keyDown(missKey());  // a lost sixth round ends the game at once
  EXPECT_EQ(Calls(presenter.calls.end() - 3, presenter.calls.end()), (Calls{"sync(104)", "timerStart", "home"}));
  EXPECT_EQ(s().screen, Screen::Home);
  EXPECT_EQ(s().histories[0].entry(0), (ScoreEntry{now, Easy, 10}));
}

}  // namespace
}  // namespace retrax::test
