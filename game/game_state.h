// The game record and the screen geometry that the rules and the painters share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "score_history.h"
#include "types.h"

namespace retrax {

inline constexpr int32_t kStrokeSlots = 301;
// One more than the largest stroke count, so the attempted move never overlaps a vertex.
inline constexpr int32_t MOVE_SLOT = 65;
// Names no screen; always overwritten before it is read.
inline constexpr Screen kNoScreen = static_cast<Screen>(123);

enum RoundOutcome : int32_t { NoOutcome = 0, Won = 1, Lost = 9 };

struct GameState {
  Screen screen = Screen::Home;
  Screen returnScreen = kNoScreen;
  int32_t layoutReady = 0;
  int32_t activePlayer = 0;
  std::array<std::string, 2> playerNames{"A", "B"};  // UTF-8, shown as typed
  int32_t difficulty = Easy;
  int32_t instructionsShown = 1;
  int32_t timerPending = 0;
  int32_t roundOutcome = NoOutcome;
  int32_t roundNumber = 0;
  int32_t gamePoints = 0;
  int32_t segmentCount = 0;
  int32_t currentVertex = 0;
  int32_t traceCount = 0;
  int32_t moveMatched = 0;
  // Stroke i joins vertex i (startX/Y[i]) to vertex i + 1 (endX/Y[i]).
  std::array<int32_t, kStrokeSlots> startX{};
  std::array<int32_t, kStrokeSlots> startY{};
  std::array<int32_t, kStrokeSlots> endX{};
  std::array<int32_t, kStrokeSlots> endY{};
  std::array<int32_t, kStrokeSlots> direction{};
  std::array<int32_t, kStrokeSlots> present{};
  std::array<ScoreHistory, 2> histories{};
};

// Index 0 and 5 of keypadRect are unused: keys are the keypad digits.
struct ScreenLayout {
  Rect clientRect;
  Rect lastClientRect;
  int32_t unit = 0;
  Rect innerRect;
  Point centre;
  Rect nameRect;
  std::array<Rect, 10> keypadRect{};
  Rect figureRect;
  Rect instructionLeftRect;
  Rect instructionRightRect;
  Rect countLabelRect;
  Rect countValueRect;
  Rect roundRect;
  Rect pointsRect;
};

// The keypad keys in the order of their Direction codes 0 to 7.
inline constexpr std::array<int32_t, 8> kKeyOfDirection{6, 3, 2, 1, 4, 7, 8, 9};

}  // namespace retrax
