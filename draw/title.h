// The main window's title text and the player names as every screen shows them.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "game/game_state.h"

namespace retrax {

// The fixed start of every title.
inline constexpr std::u16string_view kProductBanner = u"RETRAX, the Retracing Challenge -- ";

// Banner, local date and time, version and the active player's name, for the given moment.
std::u16string titleText(const GameState& state, std::time_t now);

// A player's name (UTF-8) as every screen and the title show it: as typed, except that invalid UTF-8,
// control characters and line or paragraph separators, which would break a one-line text, show as
// U+FFFD, a visible mark that the installed fonts can draw (none has the control pictures).
std::u16string shownName(const std::string& name);

}  // namespace retrax
