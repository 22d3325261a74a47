// The title text and the shown names.
#include "draw/title.h"

#include "draw/utf.h"

namespace retrax {

std::u16string shownName(const std::string& name) {
  std::u16string shown = utf8ToUtf16(name);
  for (char16_t& u : shown) {
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029) u = u'\uFFFD';
  }
  return shown;
}

std::u16string titleText(const GameState& state, std::time_t now) {
  // The classic locale's "%c" of the platform the game was written for, spelled out: glibc's own "%c"
  // differs, and the user's locale must not change it.
  std::string when;
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%m/%d/%y %H:%M:%S", &local);
    when.assign(buffer, n);
  }
  const int32_t player = state.activePlayer == 1 ? 1 : 0;
  std::u16string title(kProductBanner);
  title += utf8ToUtf16(when + " -- Version " + std::string(kVersionLabel) + "  ~~~~~  Active Player:  ");
  title += shownName(state.playerNames[player]);
  return title;
}

}  // namespace retrax
