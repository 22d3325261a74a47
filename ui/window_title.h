// The main window's title: banner, local date and time, version and the active player's name.
#pragma once

#include <QString>
#include <ctime>
#include <string>

#include "game/game_state.h"

namespace retrax {

// The fixed start of every title.
extern const QString productBanner;

// The text as the player should see it, for the given moment.
QString buildTitle(const GameState& state, std::time_t now);
// The same text prepared for QWidget::setWindowTitle, which would otherwise treat "[*]" specially.
QString windowTitleText(const QString& title);

// A player's name (UTF-8) as every screen and the title show it: as typed, except that control characters
// and line or paragraph separators, which would break a one-line text, show as U+FFFD, a visible mark
// that the installed fonts can draw (none has the control pictures).
QString displayName(const std::string& name);

}  // namespace retrax
