// The main window's title: banner, local date and time, version and the active player's name.
#pragma once

#include <QString>
#include <ctime>

#include "game/game_state.h"

namespace retrax {

// The text as the player should see it, for the given moment.
QString buildTitle(const GameState& state, std::time_t now);
// The same text prepared for QWidget::setWindowTitle, which would otherwise treat "[*]" specially.
QString windowTitleText(const QString& title);

}  // namespace retrax
