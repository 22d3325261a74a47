// CGameApp: the application object; it starts the program with its one main window.
#include "game_app.h"

#include "app_icon.h"

namespace retrax {

CGameApp::CGameApp(int& argc, char** argv) : QApplication(argc, argv) {
  setOrganizationName(QStringLiteral("RETRAX"));
  setOrganizationDomain(QStringLiteral("retrax.github.io"));
  setApplicationName(QStringLiteral("RETRAX"));
  setApplicationVersion(QStringLiteral(RETRAX_VERSION));
  // Wayland compositors find the icon through the desktop file named by the application id.
  setDesktopFileName(QStringLiteral(RETRAX_APP_ID));
  setWindowIcon(appIcon());
}

CGameApp::~CGameApp() = default;

void CGameApp::initInstance() {
  sounds_ = makeAudioSoundPlayer();
  if (!sounds_) sounds_ = makeSilentSoundPlayer();
  frame_ = std::make_unique<CGameFrame>(*sounds_);
  frame_->showOnScreen();
}

}  // namespace retrax
