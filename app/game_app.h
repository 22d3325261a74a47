// CGameApp: the application object; it starts the program with its one main window.
#pragma once

#include <QApplication>
#include <memory>

#include "game_frame.h"
#include "sound/sound_player.h"

namespace retrax {

class CGameApp : public QApplication {
  Q_OBJECT

 public:
  CGameApp(int& argc, char** argv);
  ~CGameApp() override;

  // Makes and shows the main window with the game view.
  void initInstance();

  CGameFrame* frame() const { return frame_.get(); }

 private:
  // The view plays through the player, so the frame goes first.
  std::unique_ptr<SoundPlayer> sounds_;
  std::unique_ptr<CGameFrame> frame_;
};

}  // namespace retrax
