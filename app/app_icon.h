// The program's icon, from the embedded PNGs.
#pragma once

#include <QIcon>

namespace retrax {

QIcon appIcon();

}  // namespace retrax
