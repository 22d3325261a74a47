// Matching a move against the figure's strokes, and deciding whether the round is won or lost.
#include "game.h"
#include "tables.h"

namespace retrax {

void Game::matchMove() {
  GameState& s = state_;
  const int32_t ax = s.startX[MOVE_SLOT];
  const int32_t ay = s.startY[MOVE_SLOT];
  const int32_t bx = s.endX[MOVE_SLOT];
  const int32_t by = s.endY[MOVE_SLOT];
  auto runsBackwards = [&](int32_t i) {
    return s.endX[i] == ax && s.endY[i] == ay && s.startX[i] == bx && s.startY[i] == by;
  };
  auto runsForwards = [&](int32_t i) {
    return s.startX[i] == ax && s.startY[i] == ay && s.endX[i] == bx && s.endY[i] == by;
  };

  s.moveMatched = 0;
  // The stroke that leads to the dot wins every tie.
  if (s.currentVertex > 0) {
    const int32_t k = s.currentVertex - 1;
    if (s.present[k] == 1 && runsBackwards(k)) {
      s.present[k] = 0;
      s.currentVertex = k;
      s.moveMatched = 1;
      return;
    }
  }
  for (int32_t i = s.segmentCount - 1; i >= 0; --i) {
    if (s.present[i] == 0) continue;
    if (runsBackwards(i)) {
      s.present[i] = 0;
      s.currentVertex = i;
      s.moveMatched = 1;
      return;
    }
    if (runsForwards(i)) {
      s.present[i] = 0;
      s.currentVertex = i + 1;
      s.moveMatched = 1;
      return;
    }
  }
  presenter_.playSoundAsync(SoundId::Miss);
}

void Game::checkRoundEnd() {
  GameState& s = state_;
  bool strokesLeft = false;
  for (int32_t i = 0; i < s.segmentCount; ++i) {
    if (s.present[i] != 0) {
      strokesLeft = true;
      break;
    }
  }

  int32_t outcome = NoOutcome;
  if (!strokesLeft && s.traceCount >= 0) {
    s.gamePoints += difficultyInfo(s.difficulty).points;
    presenter_.paintCountBox();
    presenter_.playSoundSync(SoundId::Win);
    outcome = Won;
  } else if (strokesLeft && s.traceCount <= 0) {
    presenter_.playSoundSync(SoundId::Loss);
    outcome = Lost;
  } else {
    return;
  }

  if (presenter_.startRoundTimer()) {
    s.timerPending = 1;
    s.roundOutcome = outcome;
  } else {
    // No pause without a timer: on to the next round at once.
    s.timerPending = 0;
    advanceRound();
  }
}

}  // namespace retrax
