// A game wired to the recording presenter, a scripted random source and a fixed clock, with helpers to reach
// each screen through real events.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "recording_presenter.h"

namespace retrax::test {

using Calls = std::vector<std::string>;

inline int32_t keyOfDirection(int32_t d) { return vk::Numpad1 - 1 + kKeyOfDirection[static_cast<size_t>(d)]; }

// Everything the rules read or write, as one comparable string.
inline std::string summary(const GameState& s) {
  std::ostringstream o;
  o << "screen " << int(s.screen) << " ret " << int(s.returnScreen) << " ready " << s.layoutReady << " player "
    << s.activePlayer << " names " << s.playerNames[0] << "|" << s.playerNames[1] << " diff " << s.difficulty
    << " instr " << s.instructionsShown << " pending " << s.timerPending << " outcome " << s.roundOutcome
    << " round " << s.roundNumber << " points " << s.gamePoints << " n " << s.segmentCount << " dot "
    << s.currentVertex << " count " << s.traceCount << " matched " << s.moveMatched << "\n";
  for (int i = 0; i <= MOVE_SLOT; ++i) {
    o << s.startX[i] << "," << s.startY[i] << "," << s.endX[i] << "," << s.endY[i] << "," << s.direction[i] << ","
      << s.present[i] << " ";
  }
  for (const ScoreHistory& h : s.histories) {
    o << "\n";
    for (int i = 0; i < kHistorySlots; ++i) o << h.recordedAt[i] << "/" << h.difficulty[i] << "/" << h.points[i] << " ";
  }
  return o.str();
}

class GameFixture : public ::testing::Test {
 protected:
  RecordingPresenter presenter;
  ScriptedRandom random;
  int64_t now = 1'700'000'000;
  Game game{presenter, random, [this] { return now; }};

  const GameState& s() const { return game.state(); }

  void showAt(int32_t w, int32_t h) {
    game.paint({0, 0, w, h});
    presenter.clear();
  }
  void toPlay(int32_t w = 1000, int32_t h = 640) {
    showAt(w, h);
    game.keyDown(vk::End);
    presenter.clear();
  }
  void toScoresFromHome() {
    showAt(1000, 640);
    game.keyDown(vk::F1);
    presenter.clear();
  }
  void toScoresFromPlay() {
    toPlay();
    game.keyDown(vk::F1);
    presenter.clear();
  }
  // The key that retraces the stroke leading to the dot.
  int32_t retraceKey() const {
    return keyOfDirection((s().direction[static_cast<size_t>(s().currentVertex - 1)] + 4) % 8);
  }
  // A key whose move joins the dot to no present stroke.
  int32_t missKey() const {
    for (int32_t d = 0; d < 8; ++d) {
      GameState probe = s();
      const Point a{probe.startX[probe.currentVertex], probe.startY[probe.currentVertex]};
      const Point b{a.x + kDirectionStep[d].dx * game.layout().unit, a.y + kDirectionStep[d].dy * game.layout().unit};
      bool joins = false;
      for (int32_t i = 0; i < probe.segmentCount; ++i) {
        if (probe.present[i] == 0) continue;
        const Point p{probe.startX[i], probe.startY[i]};
        const Point q{probe.endX[i], probe.endY[i]};
        joins = joins || (p == a && q == b) || (p == b && q == a);
      }
      if (!joins) return keyOfDirection(d);
    }
    ADD_FAILURE() << "every direction joins a stroke";
    return vk::None;
  }
  // Erases strokes from the dot backwards, one press each.
  void retrace(int32_t presses) {
    for (int32_t i = 0; i < presses; ++i) game.keyDown(retraceKey());
  }
};

}  // namespace retrax::test
