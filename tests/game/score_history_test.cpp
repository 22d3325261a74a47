// Score histories: recording, the 33-slot window, the derived sums and the rounded percentages.
#include "game_fixture.h"
#include "game/score_history.h"

namespace retrax::test {
namespace {

// One history line: the game's maximum, the sums from that slot through the older shown games, and
// both percentages.
struct Row {
  int32_t max, cumActual, cumMax, gamePercent, cumPercent;
};

Row rowOf(const ScoreHistory& h, int32_t slot) {
  const ScoreEntry e = h.entry(slot);
  const CumulativeScore c = cumulativeFrom(h, slot);
  return {maxPoints(e), c.actual, c.maximum, performancePercent(e.points, maxPoints(e)),
          performancePercent(c.actual, c.maximum)};
}

void expectRow(const ScoreHistory& h, int32_t slot, Row want) {
  const Row got = rowOf(h, slot);
  EXPECT_EQ(got.max, want.max) << slot;
  EXPECT_EQ(got.cumActual, want.cumActual) << slot;
  EXPECT_EQ(got.cumMax, want.cumMax) << slot;
  EXPECT_EQ(got.gamePercent, want.gamePercent) << slot;
  EXPECT_EQ(got.cumPercent, want.cumPercent) << slot;
}

TEST(ScoreHistory, WorkedExampleHardThenEasy) {
  ScoreHistory h;
  EXPECT_EQ(shownCount(h), 0);
  // Slot 0 holds the newest game, so after these two calls the Hard game is slot 0 and the Easy
  // game is slot 1.
  recordGame(h, 100, Easy, 30);
  recordGame(h, 200, Hard, 160);
  EXPECT_EQ(shownCount(h), 2);
  // Hard is worth at most 240 and Easy 60. Then 160+30 = 190 of 240+60 = 300, so 160/240 rounds to
  // 67 and 190/300 to 63.
  expectRow(h, 0, {240, 190, 300, 67, 63});
  expectRow(h, 1, {60, 30, 60, 50, 50});  // the last row's sums are its own numbers
  EXPECT_EQ(h.entry(2), ScoreEntry{});
}

TEST(ScoreHistory, The33rdGameIsKeptButNeitherShownNorCountedAndThe34thDropsIt) {
  ScoreHistory h;
  // Game i is recorded at time i with difficulty i % 4 and 10*i points, so the slots end up
  // holding times 33 down to 1.
  for (int32_t i = 1; i <= 33; ++i) recordGame(h, i, i % 4, 10 * i);
  for (int32_t slot = 0; slot < kHistorySlots; ++slot) EXPECT_EQ(h.entry(slot).recordedAt, 33 - slot);
  EXPECT_EQ(shownCount(h), 32);
  int32_t sum = 0;
  // Only games 2 to 33 count, because game 1, in the last slot, is stored but not summed.
  for (int32_t i = 2; i <= 33; ++i) sum += 10 * i;
  EXPECT_EQ(cumulativeFrom(h, 0).actual, sum);
  EXPECT_EQ(cumulativeFrom(h, 31).actual, 20);
  EXPECT_EQ(cumulativeFrom(h, 31).maximum, maxPoints(h.entry(31)));

  // A new game pushes every entry one slot back, so slot 32 now holds game 2 and game 1 is gone.
  recordGame(h, 34, Easy, 0);
  EXPECT_EQ(h.entry(32).recordedAt, 2);
  EXPECT_EQ(h.entry(0), (ScoreEntry{34, Easy, 0}));
  EXPECT_EQ(h.recordedAt[33], -1);  // nothing spills past the last slot
}

TEST(ScoreHistory, KWonRoundsGiveTheSameRoundedPercentAtEveryDifficulty) {
  // k of 6 rounds gives 100*k/6 rounded to the nearest whole percent: 16.7 becomes 17 and 83.3
  // becomes 83.
  const int32_t percent[] = {0, 17, 33, 50, 67, 83, 100};
  for (int32_t d = Easy; d <= Hardest; ++d) {
    const int32_t max = maxPoints({0, d, 0});
    EXPECT_EQ(max, 6 * kDifficultyTable[kPointsEntry + d]);
    for (int32_t k = 0; k <= 6; ++k) {
      EXPECT_EQ(performancePercent(k * kDifficultyTable[kPointsEntry + d], max), percent[k]) << d << " " << k;
    }
  }
}

TEST(ScoreHistory, NoMaximumGivesNoPercentInsteadOfADivisionByZero) {
  EXPECT_EQ(performancePercent(0, 0), 0);
  EXPECT_EQ(performancePercent(50, -60), 0);
  EXPECT_EQ(maxPoints(ScoreEntry{}), 0);
  EXPECT_EQ(cumulativeFrom(ScoreHistory{}, 0).maximum, 0);
  EXPECT_EQ(cumulativeFrom(ScoreHistory{}, -1).maximum, 0);
}

class RecordedGames : public GameFixture {};

TEST_F(RecordedGames, EveryWayAGameEndsIsRecordedForTheActivePlayerOnly) {
  showAt(1000, 640);
  game.keyDown(vk::Tab);  // player B
  // A game of k won rounds, the others aborted with End, is worth k times the round points.
  for (int32_t k = 0; k <= 6; ++k) {
    // A distinct time per game shows which entry each k wrote.
    now = 1000 + k;
    game.keyDown(vk::End);
    for (int32_t round = 0; round < 6; ++round) {
      if (round < k) {
        // Erasing all 16 strokes wins the round, and the timer then ends the pause.
        retrace(16);
        game.timer();
      } else {
        presenter.clear();
        // Clearing before each End leaves only the last End's calls for the check below.
        game.keyDown(vk::End);
      }
    }
    EXPECT_EQ(s().screen, Screen::Home);
    EXPECT_EQ(s().histories[1].entry(0), (ScoreEntry{now, Easy, 10 * k}));
    if (k < 6) {
      EXPECT_EQ(presenter.calls, (Calls{"title", "home"}));  // End in round 6: no pause, no sound
    }
  }
  // Newest first: slot 0 is the game with k = 6, all rounds won, and slot 6 is k = 0.
  EXPECT_EQ(shownCount(s().histories[1]), 7);
  EXPECT_EQ(rowOf(s().histories[1], 0).gamePercent, 100);
  EXPECT_EQ(rowOf(s().histories[1], 6).gamePercent, 0);
  // Player A played no game, so every one of A's entries stays empty.
  for (int32_t slot = 0; slot < kHistoryCapacity; ++slot) EXPECT_EQ(s().histories[0].entry(slot), ScoreEntry{});
}

TEST_F(RecordedGames, HomeInTheFirstRoundRecordsZeroPointsAtTheFullMaximum) {
  showAt(1000, 640);
  game.command(cmd::DifficultyHard);
  game.keyDown(vk::End);
  game.keyDown(vk::Home);
  // Leaving after one round still counts a maximum of six Hard rounds, 240, against 0 points.
  expectRow(s().histories[0], 0, {240, 0, 240, 0, 0});
  EXPECT_EQ(s().histories[0].entry(0), (ScoreEntry{now, Hard, 0}));
  EXPECT_EQ(s().histories[0].entry(1), ScoreEntry{});
}

}  // namespace
}  // namespace retrax::test
