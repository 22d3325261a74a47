// What the game asks of the screen, the speaker, the clock and the names dialog, in the order it needs.
#pragma once

#include <string>

#include "types.h"

namespace retrax {

class Presenter {
 public:
  virtual ~Presenter() = default;

  virtual void refreshTitle() = 0;
  // Called by the paint handler after the layout was recomputed: the layout fonts follow the new height.
  virtual void recreateLayoutFonts() = 0;

  virtual void paintHomePage() = 0;
  // partial: clear only figureRect; strokeSounds: a blocking stroke sound after each of strokes 1 to N - 1.
  virtual void paintPlayScreen(bool partial, bool strokeSounds) = 0;
  virtual void paintCountBox() = 0;
  virtual void showInstructions() = 0;
  virtual void hideInstructions() = 0;
  virtual void paintScoresScreen() = 0;

  // Returns at once.
  virtual void playSoundAsync(SoundId id) = 0;
  // Returns when the sound has ended, or at once when it cannot play.
  virtual void playSoundSync(SoundId id) = 0;

  // Timer 1, kRoundPauseMs (game/tables.h); false when no timer could be created.
  virtual bool startRoundTimer() = 0;
  virtual void stopRoundTimer() = 0;

  // Modal; true for OK, with the edited names written back. The client size places the dialog.
  virtual bool runNamesDialog(std::string& nameA, std::string& nameB, int32_t clientWidth,
                              int32_t clientHeight) = 0;
};

}  // namespace retrax
