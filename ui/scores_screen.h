// The Scores screen painter: both players' histories side by side with the framed help text.
#pragma once

#include <QString>

#include "paint_context.h"

namespace retrax {

extern const QString scoresHelpText;

void paintScoresScreen(PaintContext& ctx);

}  // namespace retrax
