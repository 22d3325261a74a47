// The main window's title as Qt takes it, and the shown player names as QStrings.
#pragma once

#include <QString>
#include <ctime>
#include <string>

#include "game/game_state.h"

namespace retrax {

// titleText, as a QString.
QString buildTitle(const GameState& state, std::time_t now);
// The same text prepared for QWidget::setWindowTitle, which would otherwise treat "[*]" specially.
QString windowTitleText(const QString& title);
// shownName, as a QString.
QString displayName(const std::string& name);

}  // namespace retrax
