// Starts RETRAX: the application object, then its event loop until the main window closes.
#include <malloc.h>

#include "command_line.h"
#include "game_app.h"
#include "sound/audio_module_loader.h"

int main(int argc, char** argv) {
  // Framebuffers are large and change with the window size. glibc would otherwise raise its mmap threshold
  // after freeing one and keep every later framebuffer in a heap that never shrinks.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Before the application object, which would need a display for --help and open a window after a typo.
  if (const auto status = retrax::handleCommandLine(argc, argv, stdout, stderr)) return *status;
  int status = 0;
  {
    retrax::CGameApp app(argc, argv);
    app.initInstance();
    status = retrax::CGameApp::exec();
  }
  // The window, the game and the sounds are gone by now; nothing is left to save.
  retrax::exitSkippingAudioTeardown(status);
  return status;
}
