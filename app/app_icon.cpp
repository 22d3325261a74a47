// The program's icon, from the embedded PNGs.
#include "app_icon.h"

#include <QString>

// The resources live in a static library; nothing else would pull them into the program.
static void initAppResources() { Q_INIT_RESOURCE(app); }

namespace retrax {

QIcon appIcon() {
  // Decoded once and shared by every window (its sizes together take a third of a megabyte). Never
  // destroyed: pixmaps must not outlive the application object.
  static const QIcon* const icon = [] {
    initAppResources();
    auto* made = new QIcon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) made->addFile(QStringLiteral(":/icons/%1.png").arg(size));
    return made;
  }();
  return *icon;
}

}  // namespace retrax
