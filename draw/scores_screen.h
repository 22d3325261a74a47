// The Scores screen painter: both players' histories side by side with the framed help text.
#pragma once

#include <string>
#include <array>
#include <vector>

#include "draw/paint_context.h"

namespace retrax {

extern const std::u16string scoresHelpText;

void paintScoresScreen(PaintContext& ctx);

// The texts of the entry rows the screen shows for one history, newest first, eight cells each:
// time, difficulty, then the three pairs (the left cell of each ends in "/").
std::vector<std::array<std::string, 8>> scoreRows(const ScoreHistory& history);

}  // namespace retrax
