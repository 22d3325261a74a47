// The event table: what each key, click, timer tick, paint and menu command does on each screen.
#include "game.h"

#include <ctime>
#include <optional>
#include <utility>

#include "layout.h"
#include "score_history.h"
#include "tables.h"

namespace retrax {

namespace {

// Keypad digit key code -> Direction, or -1 for keypad 5 and every other key.
int32_t directionOfKey(int32_t vk) {
  // Direction d belongs to keypad digit kKeyOfDirection[d], and Numpad1 - 1 + digit is taken as
  // that digit's key code. This relies on the keypad digit codes being consecutive. For example, d
  // = 0 gives digit 6, which is Numpad1 + 5.
  for (int32_t d = 0; d < 8; ++d) {
    if (vk == vk::Numpad1 - 1 + kKeyOfDirection[static_cast<size_t>(d)]) return d;
  }
  return -1;
}

// Both the right and the bottom edge belong to a square: one pixel more than its filled area.
bool hits(const Rect& r, int32_t x, int32_t y) {
  // Inclusive on all four sides, so a click on a square's right or bottom edge still counts.
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

}  // namespace

Game::Game(Presenter& presenter, RandomSource& random, std::function<int64_t()> clock)
    : presenter_(presenter), random_(random), clock_(std::move(clock)) {
  // Without a clock, games are stamped with the wall-clock time in seconds.
  if (!clock_) clock_ = [] { return static_cast<int64_t>(std::time(nullptr)); };
  clearHistories(state_.histories);
}

// ---- keys

void Game::keyDown(int32_t vk) {
  // While a round pause is pending, keys are dropped, so a won or lost round cannot be played on
  // or advanced twice before the timer advances it.
  if (state_.timerPending == 1) return;
  presenter_.refreshTitle();
  switch (state_.screen) {
    case Screen::Home:
      keyOnHome(vk);
      break;
    case Screen::Play:
      keyOnPlay(vk);
      break;
    case Screen::Scores:
      keyOnScores(vk);
      break;
  }
}

void Game::keyOnHome(int32_t vk) {
  GameState& s = state_;
  if (vk == vk::Tab) {
    // Toggles between 0 and 1, which relies on activePlayer being one of those two values.
    s.activePlayer = 1 - s.activePlayer;
    presenter_.refreshTitle();
    presenter_.paintHomePage();
  } else if (vk == vk::F1) {
    // returnScreen records where F1 came from. The Scores screen's F1 goes back there, and its Tab
    // works only when it came from Home.
    s.returnScreen = Screen::Home;
    s.screen = Screen::Scores;
    presenter_.paintScoresScreen();
  } else if (vk == vk::End) {
    startGame();
  }
}

void Game::keyOnScores(int32_t vk) {
  GameState& s = state_;
  if (vk == vk::Tab) {
    // Players cannot be switched in the middle of a game.
    if (s.returnScreen != Screen::Home) return;
    s.activePlayer = 1 - s.activePlayer;
    presenter_.refreshTitle();
    presenter_.paintScoresScreen();
  } else if (vk == vk::F1) {
    if (s.returnScreen == Screen::Play) {
      s.screen = Screen::Play;
      // Returning to Play lays the kept figure out again for the current layout and paints it,
      // rather than drawing a new one.
      placeFigure(PlaceMode::Reposition);
    } else {
      s.screen = Screen::Home;
      presenter_.paintHomePage();
    }
  }
}

void Game::keyOnPlay(int32_t vk) {
  GameState& s = state_;
  if (vk == vk::F1) {
    s.returnScreen = Screen::Play;
    s.screen = Screen::Scores;
    presenter_.paintScoresScreen();
  } else if (vk == vk::End) {
    advanceRound();
  } else if (vk == vk::Home) {
    endGame();
  } else if (vk == vk::Delete) {
    s.instructionsShown = 0;
    presenter_.hideInstructions();
  } else if (vk == vk::Insert) {
    presenter_.showInstructions();
    s.instructionsShown = 1;
  } else if (const int32_t d = directionOfKey(vk); d >= 0) {
    makeMove(d);
  }
}

// ---- clicks

void Game::leftButtonDown(int32_t x, int32_t y) {
  GameState& s = state_;
  if (s.timerPending == 1) return;
  if (s.screen == Screen::Play) {
    presenter_.refreshTitle();
    // Each direction's keypad square is tested in turn, and the first hit makes that move. A click
    // outside every square does nothing on Play.
    for (int32_t d = 0; d < 8; ++d) {
      if (hits(layout_.keypadRect[static_cast<size_t>(kKeyOfDirection[static_cast<size_t>(d)])], x, y)) {
        makeMove(d);
        return;
      }
    }
    return;
  }
  // On Home and Scores any left click opens the names dialog. Names are edited in copies and
  // written back only on OK, so Cancel leaves them unchanged.
  std::string nameA = s.playerNames[0];
  std::string nameB = s.playerNames[1];
  if (!presenter_.runNamesDialog(nameA, nameB, layout_.clientRect.right, layout_.clientRect.bottom)) return;
  s.playerNames[0] = std::move(nameA);
  s.playerNames[1] = std::move(nameB);
  if (s.screen == Screen::Home) {
    presenter_.paintHomePage();
  } else {
    presenter_.paintScoresScreen();
  }
  presenter_.refreshTitle();
}

// ---- timer

void Game::timer() {
  // The timer is stopped first, so each pause yields at most one tick.
  presenter_.stopRoundTimer();
  // A tick that no round started (a stray one after the stop) must not advance anything.
  if (state_.timerPending != 1) return;
  state_.timerPending = 0;
  if (state_.roundOutcome == Won || state_.roundOutcome == Lost) advanceRound();
}

// ---- paint

void Game::paint(const Rect& clientRect) {
  presenter_.refreshTitle();
  layout_.clientRect = clientRect;
  // The layout is recomputed on the first paint or when the client area changed. On Play,
  // placeFigure moves the figure and paints the screen itself, so returning here avoids a second
  // paint.
  if (state_.layoutReady == 0 || clientRect != layout_.lastClientRect) {
    computeLayout(layout_, clientRect);
    presenter_.recreateLayoutFonts();
    state_.layoutReady = 1;
    if (state_.screen == Screen::Play) {
      placeFigure(PlaceMode::Reposition);
      return;
    }
  }
  paintCurrentScreen();
}

void Game::paintCurrentScreen() {
  switch (state_.screen) {
    case Screen::Home:
      presenter_.paintHomePage();
      break;
    case Screen::Play:
      presenter_.paintPlayScreen(true, false);
      break;
    case Screen::Scores:
      presenter_.paintScoresScreen();
      break;
  }
}

// ---- menu

void Game::command(int32_t id) {
  // A disabled item does nothing, also when its shortcut reaches us: the difficulty is fixed during a game.
  const std::optional<Difficulty> difficulty = difficultyOfCommand(id);
  // Ids that name no difficulty are ignored before commandEnabled is asked, since it answers true
  // for ids without a menu item.
  if (!difficulty || !commandEnabled(id)) return;
  state_.difficulty = *difficulty;
}

bool Game::commandEnabled(int32_t id) const {
  const MenuItem* item = menuItem(id);
  if (!item) return true;
  switch (item->rule) {
    case EnableRule::Always: return true;
    case EnableRule::Never: return false;
    case EnableRule::OtherDifficulty: {
      const std::optional<Difficulty> difficulty = difficultyOfCommand(id);
      // Enabled only on Home and only for a difficulty other than the current one. During a game,
      // on Scores, and for the item already chosen, the command is disabled.
      return state_.screen == Screen::Home && difficulty && state_.difficulty != *difficulty;
    }
  }
  return true;
}

// ---- game and round flow

void Game::startGame() {
  state_.roundNumber = 1;
  state_.gamePoints = 0;
  state_.screen = Screen::Play;
  placeFigure(PlaceMode::NewFigure);
}

void Game::advanceRound() {
  state_.roundNumber += 1;
  // Rounds run from 1 to kRoundsPerGame. Advancing past the last round ends and records the game.
  if (state_.roundNumber > kRoundsPerGame) {
    endGame();
  } else {
    placeFigure(PlaceMode::NewFigure);
  }
}

void Game::endGame() {
  state_.screen = Screen::Home;
  // The & 1 keeps the history index at 0 or 1.
  recordGame(state_.histories[static_cast<size_t>(state_.activePlayer & 1)], clock_(), state_.difficulty,
             state_.gamePoints);
  presenter_.paintHomePage();
}

// Builds the attempted stroke in MOVE_SLOT, from the dot's vertex one unit in the given direction,
// then spends one trace, matches it, repaints and checks for the round's end.
void Game::makeMove(int32_t direction) {
  GameState& s = state_;
  // Only a placed figure with the dot on one of its vertices can be played.
  if (direction < 0 || direction > 7 || s.segmentCount < 1 || s.segmentCount >= MOVE_SLOT ||
      s.currentVertex < 0 || s.currentVertex > s.segmentCount) {
    return;
  }
  const Step step = kDirectionStep[static_cast<size_t>(direction)];
  s.startX[MOVE_SLOT] = s.startX[static_cast<size_t>(s.currentVertex)];
  s.startY[MOVE_SLOT] = s.startY[static_cast<size_t>(s.currentVertex)];
  s.endX[MOVE_SLOT] = s.startX[MOVE_SLOT] + step.dx * layout_.unit;
  s.endY[MOVE_SLOT] = s.startY[MOVE_SLOT] + step.dy * layout_.unit;
  // Every attempt, matched or not, costs a trace. checkRoundEnd counts a win once every stroke is
  // erased with traceCount still at 0 or above, and a loss when strokes remain and traceCount has
  // reached 0.
  s.traceCount -= 1;
  matchMove();
  // A match erases a stroke and moves the dot, so the figure is repainted. A miss changes only the
  // count.
  if (s.moveMatched == 1) {
    presenter_.paintPlayScreen(true, false);
  } else {
    presenter_.paintCountBox();
  }
  checkRoundEnd();
}

}  // namespace retrax
