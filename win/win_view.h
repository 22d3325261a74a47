// The game view on Windows: the game and the painters over the GDI backend, the sounds, the round timer
// and the names dialog.
#pragma once

#include "win/windows_headers.h"

#include <ctime>
#include <string>

#include "draw/painting_presenter.h"
#include "draw/title.h"
#include "game/game.h"
#include "game/random.h"
#include "game/tables.h"
#include "win/gdi_backend.h"
#include "win/names_dialog.h"
#include "win/sound_player.h"

namespace retrax {

class WinView : public PaintingPresenter {
 public:
  WinView(HWND window, uint64_t seed)
      : window_(window), random_(seed), game_(*this, random_, [] { return static_cast<int64_t>(std::time(nullptr)); }) {
    backend_.setWindow(window);
  }

  Game& game() { return game_; }
  const Game& game() const override { return game_; }
  GdiBackend& backend() override { return backend_; }

  void refreshTitle() override {
    const std::u16string title = titleText(game_.state(), std::time(nullptr));
    SetWindowTextW(window_, reinterpret_cast<const wchar_t*>(title.c_str()));
  }
  // What was drawn is on screen before the sound starts.
  void playSoundAsync(SoundId id) override {
    backend_.flush();
    sound_.playAsync(id);
  }
  void playSoundSync(SoundId id) override {
    backend_.flush();
    sound_.playSync(id);
  }
  bool startRoundTimer() override { return SetTimer(window_, 1, kRoundPauseMs, nullptr) != 0; }
  void stopRoundTimer() override { KillTimer(window_, 1); }
  bool runNamesDialog(std::string& nameA, std::string& nameB, int32_t clientWidth, int32_t clientHeight) override {
    backend_.flush();
    return runPlayerNamesDialog(window_, nameA, nameB, clientWidth, clientHeight);
  }

 private:
  HWND window_;
  PcgRandom random_;
  GdiBackend backend_;
  SoundPlayer sound_;
  Game game_;
};

}  // namespace retrax
