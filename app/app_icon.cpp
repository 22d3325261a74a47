// The program's icon, from the embedded PNGs.
#include "app_icon.h"

#include <QString>

// The resources live in a static library; nothing else would pull them into the program.
static void initAppResources() { Q_INIT_RESOURCE(app); }

namespace retrax {

QIcon appIcon() {
  initAppResources();
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size));
  return icon;
}

}  // namespace retrax
