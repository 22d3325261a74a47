// Each player's recorded games, newest first, and the figures the Scores screen derives from them.
#include "score_history.h"

#include "tables.h"
#include "types.h"

namespace retrax {

void clearHistories(std::array<ScoreHistory, 2>& histories) {
  for (ScoreHistory& h : histories) h.clear();
}

void recordGame(ScoreHistory& history, int64_t recordedAt, int32_t difficulty, int32_t points) {
  for (int32_t i = kHistorySlots - 1; i >= 1; --i) {
    history.recordedAt[i] = history.recordedAt[i - 1];
    history.difficulty[i] = history.difficulty[i - 1];
    history.points[i] = history.points[i - 1];
  }
  history.recordedAt[0] = recordedAt;
  history.difficulty[0] = difficulty;
  history.points[0] = points;
}

int32_t shownCount(const ScoreHistory& history) {
  int32_t n = 0;
  while (n < kShownEntries && history.difficulty[n] >= 0) ++n;
  return n;
}

int32_t maxPoints(const ScoreEntry& entry) {
  if (!isDifficulty(entry.difficulty)) return 0;
  return difficultyInfo(entry.difficulty).points * kRoundsPerGame;
}

CumulativeScore cumulativeFrom(const ScoreHistory& history, int32_t slot) {
  CumulativeScore sum;
  if (slot < 0) return sum;
  for (int32_t j = slot; j < kShownEntries && history.difficulty[j] >= 0; ++j) {
    sum.actual += history.points[j];
    sum.maximum += maxPoints(history.entry(j));
  }
  return sum;
}

int32_t performancePercent(int32_t actual, int32_t maximum) {
  // A filled slot always has a maximum of at least 60; anything else has no percentage to show.
  if (maximum <= 0) return 0;
  return (maximum / 2 + actual * 100) / maximum;
}

}  // namespace retrax
