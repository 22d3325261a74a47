// Test doubles for the game core: a Presenter that logs every call in order, and scripted random sources.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "game/presenter.h"
#include "game/random.h"

namespace retrax::test {

// Each call is logged as a short string: "title", "fonts", "home", "play(partial,sounds)" e.g. "play(1,0)",
// "count", "showInstr", "hideInstr", "scores", "async(102)", "sync(103)", "timerStart", "timerStop",
// "dialog(A,B,1000,640)".
class RecordingPresenter : public Presenter {
 public:
  std::vector<std::string> calls;
  bool timerStarts = true;
  bool dialogAccepts = false;
  std::string dialogNameA = "A";
  std::string dialogNameB = "B";
  // Runs after each call is logged, to look at the game as the painter would see it.
  std::function<void(const std::string&)> onCall;

  void clear() { calls.clear(); }

  void refreshTitle() override { log("title"); }
  void recreateLayoutFonts() override { log("fonts"); }
  void paintHomePage() override { log("home"); }
  void paintPlayScreen(bool partial, bool strokeSounds) override {
    log("play(" + std::to_string(int(partial)) + "," + std::to_string(int(strokeSounds)) + ")");
  }
  void paintCountBox() override { log("count"); }
  void showInstructions() override { log("showInstr"); }
  void hideInstructions() override { log("hideInstr"); }
  void paintScoresScreen() override { log("scores"); }
  void playSoundAsync(SoundId id) override { log("async(" + std::to_string(int(id)) + ")"); }
  void playSoundSync(SoundId id) override { log("sync(" + std::to_string(int(id)) + ")"); }
  bool startRoundTimer() override {
    log("timerStart");
    return timerStarts;
  }
  void stopRoundTimer() override { log("timerStop"); }
  bool runNamesDialog(std::string& nameA, std::string& nameB, int32_t clientWidth,
                      int32_t clientHeight) override {
    log("dialog(" + nameA + "," + nameB + "," + std::to_string(clientWidth) + "," +
        std::to_string(clientHeight) + ")");
    if (dialogAccepts) {
      nameA = dialogNameA;
      nameB = dialogNameB;
    }
    return dialogAccepts;
  }

 private:
  void log(std::string call) {
    calls.push_back(std::move(call));
    if (onCall) onCall(calls.back());
  }
};

// Returns the scripted values in order, then falls back to a seeded rand() sequence; counts every draw.
class ScriptedRandom : public RandomSource {
 public:
  std::vector<int32_t> script;
  std::size_t draws = 0;

  explicit ScriptedRandom(std::vector<int32_t> values = {}) : script(std::move(values)) {}
  int32_t next() override {
    const std::size_t i = draws++;
    return i < script.size() ? script[i] : fallback_.next();
  }

 private:
  CRand fallback_{7};
};

// Always the same value: a walk that never turns, for example.
class ConstantRandom : public RandomSource {
 public:
  explicit ConstantRandom(int32_t v) : value(v) {}
  int32_t value;
  std::size_t draws = 0;
  int32_t next() override {
    ++draws;
    return value;
  }
};

}  // namespace retrax::test
