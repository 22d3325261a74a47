// What a painter reads: the backend it draws on, the game record, the layout and the drawing resources.
#pragma once

#include <functional>

#include "draw/canvas.h"
#include "game/game_state.h"
#include "draw/resources.h"

namespace retrax {

struct PaintContext {
  Backend& backend;
  const GameState& state;
  const ScreenLayout& layout;
  GdiResources& res;
  // Plays a sound and returns when it has ended; used for the stroke sounds of a new figure.
  std::function<void(SoundId)> playSoundSync;
};

}  // namespace retrax
