// The main window's title as Qt takes it, and the shown player names as QStrings: the Qt forms of the
// texts of draw/title.h, named as they are with a "qt" prefix.
#pragma once

#include <QString>
#include <ctime>
#include <string>

#include "game/game_state.h"

namespace retrax {

// titleText, as a QString.
QString qtTitleText(const GameState& state, std::time_t now);
// A title text prepared for QWidget::setWindowTitle, which would otherwise treat "[*]" specially.
QString qtWindowTitleText(const QString& title);
// shownName, as a QString.
QString qtShownName(const std::string& name);

}  // namespace retrax
