// Starts RETRAX: the application object, then its event loop until the main window closes.
#include "game_app.h"

int main(int argc, char** argv) {
  retrax::CGameApp app(argc, argv);
  app.initInstance();
  return retrax::CGameApp::exec();
}
