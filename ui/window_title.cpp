// The main window's title text and the player names as all screens show them.
#include "window_title.h"

#include <QLatin1StringView>

namespace retrax {

const QString productBanner = QStringLiteral("RETRAX, the Retracing Challenge -- ");

QString displayName(const std::string& name) {
  QString shown = QString::fromStdString(name);  // invalid UTF-8 becomes U+FFFD too
  for (QChar& c : shown) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029) c = QChar(char16_t(0xFFFD));
  }
  return shown;
}

QString buildTitle(const GameState& state, std::time_t now) {
  // The classic locale's "%c" of the platform the game was written for, spelled out: glibc's own "%c"
  // differs, and the user's locale must not change it.
  QString when;
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%m/%d/%y %H:%M:%S", &local);
    when = QString::fromLatin1(buffer, static_cast<qsizetype>(n));
  }
  const int32_t player = state.activePlayer == 1 ? 1 : 0;
  QString title = productBanner;
  title += when;
  title += QLatin1StringView(" -- Version ");
  title += QLatin1StringView(kVersionLabel.data(), static_cast<qsizetype>(kVersionLabel.size()));
  title += QLatin1StringView("  ~~~~~  Active Player:  ");
  title += displayName(state.playerNames[player]);
  return title;
}

QString windowTitleText(const QString& title) {
  // Qt removes or replaces a lone "[*]" and turns "[*][*]" into one literal "[*]": doubling every
  // occurrence makes each run even, so nothing is removed and each pair comes back as typed.
  QString escaped = title;
  escaped.replace(QLatin1StringView("[*]"), QLatin1StringView("[*][*]"));
  return escaped;
}

}  // namespace retrax
