// The title text and the shown names handed to Qt.
#include "window_title.h"

#include <QLatin1StringView>

#include "draw/title.h"

namespace retrax {

QString qtShownName(const std::string& name) { return QString::fromStdU16String(shownName(name)); }

QString qtTitleText(const GameState& state, std::time_t now) {
  return QString::fromStdU16String(titleText(state, now));
}

QString qtWindowTitleText(const QString& title) {
  // Qt removes or replaces a lone "[*]" and turns "[*][*]" into one literal "[*]": doubling every
  // occurrence makes each run even, so nothing is removed and each pair comes back as typed.
  QString escaped = title;
  escaped.replace(QLatin1StringView("[*]"), QLatin1StringView("[*][*]"));
  return escaped;
}

}  // namespace retrax
