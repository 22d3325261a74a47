// Each player's recorded games, newest first, and the figures the Scores screen shows for them.
#pragma once

#include <array>
#include <cstdint>

namespace retrax {

inline constexpr int32_t kHistorySlots = 33;
inline constexpr int32_t kShownEntries = 32;
inline constexpr int32_t kHistoryCapacity = 61;

struct ScoreEntry {
  int64_t recordedAt = -1;  // seconds since the epoch; 64-bit so that it survives 2038
  int32_t difficulty = -1;
  int32_t points = -1;
  friend bool operator==(const ScoreEntry&, const ScoreEntry&) = default;
};

// One player's list as three parallel arrays; only slots 0 to kHistorySlots - 1 are used.
struct ScoreHistory {
  std::array<int64_t, kHistoryCapacity> recordedAt;
  std::array<int32_t, kHistoryCapacity> difficulty;
  std::array<int32_t, kHistoryCapacity> points;
  ScoreHistory() { clear(); }
  void clear() {
    recordedAt.fill(-1);
    difficulty.fill(-1);
    points.fill(-1);
  }
  ScoreEntry entry(int32_t slot) const { return {recordedAt[slot], difficulty[slot], points[slot]}; }
};

struct CumulativeScore {
  int32_t actual = 0;
  int32_t maximum = 0;
};

// Empties both lists.
void clearHistories(std::array<ScoreHistory, 2>& histories);
// Pushes (recordedAt, difficulty, points) into slot 0; what slot 32 held is dropped.
void recordGame(ScoreHistory& history, int64_t recordedAt, int32_t difficulty, int32_t points);
// Leading filled slots, at most kShownEntries.
int32_t shownCount(const ScoreHistory& history);
// Six times the round points of the entry's difficulty.
int32_t maxPoints(const ScoreEntry& entry);
// Sums over slot i and every older shown slot.
CumulativeScore cumulativeFrom(const ScoreHistory& history, int32_t slot);
// Rounded to the nearest whole per cent, halves up.
int32_t performancePercent(int32_t actual, int32_t maximum);

}  // namespace retrax
