// A Presenter that shows nothing, for driving the game where only its state matters.
#pragma once

#include <string>

#include "game/presenter.h"

namespace retrax {

class NullPresenter : public Presenter {
 public:
  void refreshTitle() override {}
  void recreateLayoutFonts() override {}
  void paintHomePage() override {}
  void paintPlayScreen(bool, bool) override {}
  void paintCountBox() override {}
  void showInstructions() override {}
  void hideInstructions() override {}
  void paintScoresScreen() override {}
  void playSoundAsync(SoundId) override {}
  void playSoundSync(SoundId) override {}
  bool startRoundTimer() override { return true; }
  void stopRoundTimer() override {}
  bool runNamesDialog(std::string&, std::string&, int32_t, int32_t) override { return false; }
};

}  // namespace retrax
