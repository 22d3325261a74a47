// Starts RETRAX: the application object, then its event loop until the main window closes.
#include <malloc.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "game_app.h"

namespace {

// Qt's messages while the application object connects to the display: kept back, since a display that
// cannot be opened makes Qt say so over several lines and abort; we say it in one and exit with 1.
std::vector<std::string>* startupMessages = nullptr;

void duringStartup(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    const bool wayland = qgetenv("QT_QPA_PLATFORM").startsWith("wayland") ||
                         (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    const QByteArray name = qgetenv(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    std::fprintf(stderr, "retrax: cannot open display %s\n",
                 name.isEmpty() ? (wayland ? "(WAYLAND_DISPLAY is not set)" : "(DISPLAY is not set)")
                                : name.constData());
    std::_Exit(1);
  }
  startupMessages->push_back(message.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  // Framebuffers are large and change with the window size. glibc would otherwise raise its mmap threshold
  // after freeing one and keep every later framebuffer in a heap that never shrinks.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Before the application object, which would need a display for --help and open a window after a typo.
  if (const auto status = retrax::handleCommandLine(argc, argv, stdout, stderr)) return *status;
  int status = 0;
  {
    std::vector<std::string> held;
    startupMessages = &held;
    const QtMessageHandler previous = qInstallMessageHandler(&duringStartup);
    retrax::CGameApp app(argc, argv);
    qInstallMessageHandler(previous);
    startupMessages = nullptr;
    for (const std::string& message : held) std::fprintf(stderr, "%s\n", message.c_str());
    app.initInstance();
    status = retrax::CGameApp::exec();
  }
  return status;
}
