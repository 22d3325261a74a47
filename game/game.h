// The game's event table: keys, clicks, the round timer, paints and the difficulty menu move the game along.
#pragma once

#include <cstdint>
#include <functional>

#include "game_state.h"
#include "presenter.h"
#include "random.h"

namespace retrax {

enum class PlaceMode : int32_t { NewFigure = 0, Reposition = 1 };

// A new figure gives up after drawing this many strokes in rejected walks and places the last walk drawn,
// so that a window too narrow for the difficulty still gets a figure, in a few milliseconds. Whenever two
// fifths of the inner width hold four units (a window wider than about 0.37 of its height) a fitting walk is
// expected within a sixteenth of this budget, so the bound is practically never met there (bench/figure_bench).
inline constexpr int32_t kMaxWalkStrokes = 1 << 20;
// 65536 walks on Easy down to 16384 on Hardest.
constexpr int32_t maxWalkAttempts(int32_t strokes) { return kMaxWalkStrokes / strokes; }

class Game {
 public:
  // clock gives the current time in seconds since the epoch, for recorded games.
  Game(Presenter& presenter, RandomSource& random, std::function<int64_t()> clock);

  // Events, one at a time. vk is a virtual-key code; anything the game does not act on may be passed.
  void keyDown(int32_t vk);
  void leftButtonDown(int32_t x, int32_t y);
  void timer();
  // The paint handler: title, layout when the client area changed, then the current screen.
  void paint(const Rect& clientRect);
  // Game Difficulty commands; other ids are ignored.
  void command(int32_t id);
  // Enable query for a menu item: the difficulty items and the print items; other ids answer true.
  bool commandEnabled(int32_t id) const;

  const GameState& state() const { return state_; }
  const ScreenLayout& layout() const { return layout_; }
  // Tests and the fuzzer set up positions directly.
  GameState& mutableState() { return state_; }
  ScreenLayout& mutableLayout() { return layout_; }

  // The steps the event table is made of.
  void startGame();
  void advanceRound();
  void endGame();
  void makeMove(int32_t direction);
  void placeFigure(PlaceMode mode);
  void matchMove();
  void checkRoundEnd();

  // Walks drawn by the last NewFigure, the accepted or last one included.
  int32_t walkAttempts() const { return walkAttempts_; }

 private:
  void keyOnHome(int32_t vk);
  void keyOnPlay(int32_t vk);
  void keyOnScores(int32_t vk);
  void paintCurrentScreen();

  Presenter& presenter_;
  RandomSource& random_;
  std::function<int64_t()> clock_;
  GameState state_;
  ScreenLayout layout_;
  int32_t walkAttempts_ = 0;
};

}  // namespace retrax
