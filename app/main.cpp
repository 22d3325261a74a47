// Starts RETRAX: the application, the main window and the game view.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>

#include "sound/sound_player.h"
#include "ui/game_view.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  auto sounds = retrax::makeAudioSoundPlayer();
  QMainWindow window;
  auto* view = new retrax::CRETRAXView(*sounds, &window);
  window.setCentralWidget(view);
  window.setGeometry(window.screen()->availableGeometry());
  window.showMaximized();
  view->setFocus();
  return app.exec();
}
